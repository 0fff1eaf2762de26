#pragma once

// Where the window's saves go, and a name there that no file has yet.

#include <string>

// The user's pictures folder: $XDG_PICTURES_DIR when set, else the
// XDG_PICTURES_DIR line of ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs
// ($HOME expanded), else ~/Pictures where it exists, else the current
// folder ("."); on Windows the Pictures known folder.
std::string PicturesFolder();

// folder/name if no file has that name, else the first free one of
// folder/stem-2.ext, folder/stem-3.ext, ...
std::string FreePath(const std::string& folder, const std::string& name);
