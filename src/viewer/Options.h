#pragma once

// The command line: with no option the viewer; --save writes a picture and
// opens no window; --help and --version say what there is.

#include <string>

struct Options {
  enum class Action { kView, kSave, kHelp, kVersion };
  Action action = Action::kView;
  // The viewer waits for the next event once its picture is complete.
  bool rest = false;
  // What --save writes: the picture of c at a scale, in a view.  c is
  // pixel (x, y) of the window's plane sampled 2^atLevel times finer (at
  // level 0, window pixel (x, y)); the view is at level `zoom` with its top
  // left pixel at (cornerX, cornerY) of its grid.
  std::string file;
  long long x = 192;
  long long y = 265;
  int atLevel = 0;
  int scale = 1;
  int zoom = 0;
  long long cornerX = 0;
  long long cornerY = 0;
};

// Parses the arguments (getopt_long); false with one line saying which
// option and what was wrong in *error, for status 2.
bool ParseOptions(int argc, char* argv[], Options* options, std::string* error);

// The usage, for --help, and the version, for --version.
const char* Usage();
const char* Version();
