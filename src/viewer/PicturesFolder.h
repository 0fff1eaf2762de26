#pragma once

// Where the window's saves go: the user's pictures folder, as the desktop's
// own tools find it (xdg-user-dirs), made when it is missing.

#include <string>

// The user's pictures folder, an absolute path: $XDG_PICTURES_DIR when set
// to one, else the XDG_PICTURES_DIR line of ${XDG_CONFIG_HOME:-~/.config}/
// user-dirs.dirs, else ~/Pictures; the home is $HOME, or with HOME unset the
// user's from the password database.  Without a home at all, the current
// folder.  On Windows the Pictures known folder.
std::string PicturesFolder();

// The folder of one line of user-dirs.dirs if it is the XDG_PICTURES_DIR
// line, read as xdg-user-dirs reads it: XDG_PICTURES_DIR="$HOME/..." or an
// absolute path in double quotes, \" and \\ undone, blanks around it and a
// CR at its end ignored.  Empty for any other line, a comment, or one
// written otherwise.
std::string PicturesDirOfLine(const std::string& line, const std::string& home);

// Makes the folder and its parents where missing, as the desktop's tools
// make the pictures folder; false with the system's reason in *reason.
bool MakeFolder(const std::string& folder, std::string* reason);
