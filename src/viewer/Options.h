#pragma once

// The command line: with no option the viewer; --save writes a picture and
// opens no window; --help and --version say what there is.

#include <string>

struct Options {
  enum class Action { kView, kSave, kHelp, kVersion };
  Action action = Action::kView;
  // The viewer waits for the next event once its picture is complete.
  bool rest = false;
  // What --save writes: the picture of window pixel (x, y) at a scale.
  std::string file;
  int x = 192;
  int y = 265;
  int scale = 1;
};

// Parses the arguments (getopt_long); false with one line saying which
// option and what was wrong in *error, for status 2.
bool ParseOptions(int argc, char* argv[], Options* options, std::string* error);

// The usage, for --help, and the version, for --version.
const char* Usage();
const char* Version();
