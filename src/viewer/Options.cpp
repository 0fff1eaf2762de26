/*
 * Turns the command line into an Options, or into one line of error text. ParseOptions lets
 * getopt_long split the arguments and checks each value by itself as it comes, with the small
 * parsers above it. What depends on several options waits until the loop has ended, because they
 * may come in any order: the range of --at depends on the level, that of --corner on the zoom, and
 * most options need --save. The code returned for each option is also the key by which error
 * messages find its name in kOptions.
 */
#include "viewer/Options.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "escape/DenseCounts.h"
#include "escape/View.h"
#include "viewer/Printable.h"

namespace {

// The codes of long-only options start at 1000, above every character, so none can be mistaken for
// 'h', 'V' or an unknown letter that getopt leaves in optopt.
enum Code { kSave = 1000, kAt, kScale, kZoom, kCorner, kCZoom, kRest, kHelp = 'h', kVersion = 'V' };

// The entry of nulls ends the table for getopt_long and must stay last: OptionOf also returns it
// for a code that no option has.
const option kOptions[] = {
    {"save", required_argument, nullptr, kSave},     {"at", required_argument, nullptr, kAt},
    {"scale", required_argument, nullptr, kScale},   {"zoom", required_argument, nullptr, kZoom},
    {"corner", required_argument, nullptr, kCorner}, {"c-zoom", required_argument, nullptr, kCZoom},
    {"rest", no_argument, nullptr, kRest},           {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},     {nullptr, 0, nullptr, 0},
};

// The long options that an abbreviation could stand for, ", "-separated,
// when it stands for more than one; empty otherwise.
std::string Candidates(const std::string& argument) {
  // Without an '=', find gives npos, and npos - 2 is still longer than any argument, so the whole
  // rest is taken. "--s=3" gives 3 - 2 = 1 character, "s", which fits --save and --scale.
  if (argument.rfind("--", 0) != 0) return "";
  const std::string name = argument.substr(2, argument.find('=') - 2);
  std::string found;
  int n = 0;
  for (const option& o : kOptions) {
    // rfind from position 0 can match only at the start, so this is a test for a prefix.
    if (o.name == nullptr || std::string(o.name).rfind(name, 0) != 0) continue;
    if (name == o.name) return "";  // exact
    found += std::string(n++ == 0 ? "" : ", ") + "--" + o.name;
  }
  // A single match is no ambiguity, so it yields nothing, like no match at all.
  return n > 1 ? found : "";
}

// The option of a code; getopt_long reports every error by it.
const option& OptionOf(int code) {
  for (const option& o : kOptions)
    if (o.val == code) return o;
  // Its has_arg is 0 as well, so TakesValue is false for an unknown code.
  return kOptions[sizeof kOptions / sizeof kOptions[0] - 1];  // the end: no name
}

std::string NameOf(int code) {
  const option& o = OptionOf(code);
  return o.name != nullptr ? std::string("--") + o.name : "an option";
}

bool TakesValue(int code) { return OptionOf(code).has_arg == required_argument; }

// A value as it is echoed: in quotes, in one line.
std::string Quoted(const char* text) { return "'" + Printable(text) + "'"; }

// A whole number from low to high, written as such: an optional sign and
// digits, nothing else.
bool WholeNumber(const char* text, const char* end, long long* value, long long low = INT_MIN,
                 long long high = INT_MAX) {
  // The text runs from `text` up to `end`, which need not be its terminator: Pair passes the
  // comma.
  if (text == end) return false;
  for (const char* p = (*text == '-' || *text == '+') ? text + 1 : text; p != end; ++p)
    if (*p < '0' || *p > '9') return false;
  if (end - text == 1 && (*text == '-' || *text == '+')) return false;
  // strtoll reports an overflow through errno but does not clear it on success, so an old ERANGE
  // would refuse a good number.
  errno = 0;
  char* stop = nullptr;
  // The copy ends the string at `end`, and base 10 keeps a leading zero from meaning octal: "010"
  // is ten.
  const long long n = std::strtoll(std::string(text, end).c_str(), &stop, 10);
  if (errno == ERANGE || n < low || n > high) return false;
  *value = n;
  return true;
}

// The limits are ints, so a value that passes them fits the cast below.
bool WholeNumber(const char* text, const char* end, int* value, int low, int high) {
  long long n = 0;
  if (!WholeNumber(text, end, &n, low, high)) return false;
  *value = static_cast<int>(n);
  return true;
}

// Two whole numbers A,B from low to high.
bool Pair(const char* text, long long* a, long long* b, long long low, long long high) {
  // Splits at the first comma. A second one falls into B, where WholeNumber refuses it. *a may
  // already be set when B fails.
  const char* comma = text;
  while (*comma != '\0' && *comma != ',') ++comma;
  const char* end = comma;
  while (*end != '\0') ++end;
  return *comma == ',' && WholeNumber(text, comma, a, low, high) &&
         WholeNumber(comma + 1, end, b, low, high);
}

// Two numbers A,B written as whole numbers, whatever their size.
bool WrittenAsPair(const char* text) {
  // `digits` says whether the current part has a digit yet. In "192,-265" the comma starts part 2
  // and clears it, the sign is allowed right after the comma, and 265 sets it again. "192," ends
  // with it false, and "1,2,3" fails at its second comma.
  int parts = 1;
  bool digits = false;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') {
      digits = true;
    } else if ((*p == '-' || *p == '+') && (p == text || p[-1] == ',')) {
    } else if (*p == ',' && digits && parts == 1) {
      ++parts;
      digits = false;
    } else {
      return false;
    }
  }
  return parts == 2 && digits;
}

std::string Number(long long n) { return std::to_string(n); }

}  // namespace

const char* Version() { return TESSAL2_VERSION; }

// The limits and defaults are written out here and in ParseOptions' messages, while the checks use
// escape's constants: a change to one needs the other. The default 192,265 is c = (-128 / 160, 25
// / 160) = (-0.8, 0.15625).
const char* Usage() {
  return "Usage: tessal2 [--rest]\n"
         "       tessal2 --save FILE [--at X,Y] [--scale K]\n"
         "                           [--zoom N [--corner OX,OY] [--c-zoom L]]\n"
         "       tessal2 -h | --help | -V | --version\n"
         "\n"
         "Without --save, opens the viewer: the Julia set of z -> z^2 + c for the c\n"
         "under the mouse pointer, in a 640 x 480 window.  Arrow keys move c by a\n"
         "pixel (Shift: eight); S saves the picture into the pictures folder,\n"
         "Shift+S at four times the size.  The wheel, + and - zoom in and out by two\n"
         "around the pointer, down to 2^40 times (a trillion: deeper, neighbouring\n"
         "pixels would come too close to the spacing of doubles); Home shows the\n"
         "whole picture again; a right-button drag moves the view; Space holds c, so\n"
         "that the pointer no longer changes it, until Space is pressed again.\n"
         "\n"
         "  --rest           once the picture is complete and nothing moves, wait for\n"
         "                   the next event (without it the viewer computes the same\n"
         "                   picture again and keeps a core busy)\n"
         "  --save FILE      write the picture to FILE as a PNG and open no window; an\n"
         "                   existing FILE is replaced whole (a link: the file it\n"
         "                   points to), - is the standard output\n"
         "  --at X,Y         the picture of window pixel (X, Y): c = ((X - 320) / 160,\n"
         "                   (Y - 240) / 160); default 192,265\n"
         "  --scale K        K times the window's size, 1 to 8, each pixel the exact\n"
         "                   picture of its own point (default 1: 640 x 480)\n"
         "  --zoom N         the view 2^N times closer, N from 0 to 40 (default 0: the\n"
         "                   whole window's view); its pixels are those of the window's\n"
         "                   plane sampled 2^N times finer\n"
         "  --corner OX,OY   the view's top left pixel in that finer grid (default: the\n"
         "                   view centred where the whole view is, 320 (2^N - 1),\n"
         "                   240 (2^N - 1)); the view may go as far as its points stay\n"
         "                   within -4 and 4\n"
         "  --c-zoom L       --at is a pixel of the plane sampled 2^L times finer, L\n"
         "                   from 0 to 40 (default: the --zoom given, else 0)\n"
         "  -h, --help       print this and exit\n"
         "  -V, --version    print the version and exit\n"
         "\n"
         "Exit status: 0 on success, 1 when the file or the display fails, 2 for a\n"
         "wrong command line.\n";
}

// On false, *error is set and *options may be half filled. getopt's globals make this unfit for
// two threads at once.
bool ParseOptions(int argc, char* argv[], Options* options, std::string* error) {
  *options = Options();
  // Whether each option was given, which its value cannot tell: --zoom 0 equals the default, yet
  // still needs --save.
  bool at = false, scale = false, save = false, zoom = false, corner = false, cZoom = false;
  // The values as typed, kept for errors found after the loop, when optarg has moved on.
  const char* atText = nullptr;
  const char* cornerText = nullptr;
  // getopt_long keeps its place in globals: start afresh, and let it print
  // nothing (":" first), so that every error is the program's own line.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv, ":hV", kOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case kSave:
        save = true;
        options->file = optarg;
        if (options->file.empty()) {
          *error = "--save: the file name is empty";
          return false;
        }
        break;
      case kAt:
        // Only the form is judged here, so if Pair then fails, a number did not fit long long.
        // Setting x to LLONG_MAX is enough to make the range check after the loop refuse the pair,
        // whichever half was too large.
        if (!WrittenAsPair(optarg)) {
          *error = "--at: " + Quoted(optarg) +
                   " is not two whole numbers X,Y from -2147483648 to 2147483647 (such as "
                   "192,265)";
          return false;
        }
        // Its range depends on the grid, known at the end: numbers beyond
        // long long are beyond every grid's.
        if (!Pair(optarg, &options->x, &options->y, LLONG_MIN, LLONG_MAX)) options->x = LLONG_MAX;
        atText = optarg;
        at = true;
        break;
      case kScale:
        if (!WholeNumber(optarg, optarg + std::string(optarg).size(), &options->scale, 1,
                         escape::kMaxDenseScale)) {
          *error = "--scale: " + Quoted(optarg) + " is not a whole number from 1 to 8";
          return false;
        }
        scale = true;
        break;
      case kZoom:
      case kCZoom:
        // Both levels share one range, and the code picks the field to fill.
        if (!WholeNumber(optarg, optarg + std::string(optarg).size(),
                         code == kZoom ? &options->zoom : &options->atLevel, 0,
                         escape::kMaxLevel)) {
          *error = NameOf(code) + ": " + Quoted(optarg) + " is not a whole number from 0 to 40";
          return false;
        }
        (code == kZoom ? zoom : cZoom) = true;
        break;
      case kCorner:
        // A first, coarse limit: the exact one needs the zoom, which may come later on the line.
        if (!Pair(optarg, &options->cornerX, &options->cornerY, -escape::kMaxGridCoordinate,
                  escape::kMaxGridCoordinate)) {
          *error = "--corner: " + Quoted(optarg) + " is not two whole numbers OX,OY (such as 0,0)";
          return false;
        }
        cornerText = optarg;
        corner = true;
        break;
      case kRest:
        options->rest = true;
        break;
      // Help and version return at once, so later arguments and the checks after the loop are
      // skipped: "--scale 3 --help" prints the help though --save is absent. An error earlier on
      // the line still comes first.
      case kHelp:
        options->action = Options::Action::kHelp;
        return true;
      case kVersion:
        options->action = Options::Action::kVersion;
        return true;
      // The leading ':' in the option string makes a missing value arrive as ':' instead of '?',
      // with the option's code in optopt.
      case ':':
        // (mingw's getopt_long says so, too, of a value given to an option
        // that takes none.)
        *error =
            NameOf(optopt) + (TakesValue(optopt) ? ": a value is missing" : ": takes no value");
        return false;
      // optopt tells the cases apart: a code from the table, 0, or an unknown letter, such as 'x'
      // for -x. A letter is echoed from optopt because in a cluster such as -xh optind has not yet
      // moved past the argument.
      default:
        // A value given to an option that takes none.
        if (OptionOf(optopt).name != nullptr) {
          *error = NameOf(optopt) + ": takes no value";
          return false;
        }
        // optopt is 0 for an unknown or ambiguous long option, whose text
        // getopt leaves at argv[optind - 1].
        if (optopt == 0) {
          const std::string argument = argv[optind - 1];
          const std::string candidates = Candidates(argument);
          if (!candidates.empty()) {
            *error = "option " + Quoted(argument.c_str()) + " is ambiguous: it could be " +
                     candidates + " (see tessal2 --help)";
            return false;
          }
        }
        *error = "unknown option " +
                 Quoted(optopt != 0 ? (std::string("-") + static_cast<char>(optopt)).c_str()
                                    : argv[optind - 1]) +
                 " (see tessal2 --help)";
        return false;
    }
  }
  // Whatever getopt_long leaves from optind on is no option, and the program takes no such
  // arguments.
  if (optind < argc) {
    *error = "unexpected argument " + Quoted(argv[optind]) + " (see tessal2 --help)";
    return false;
  }
  // The message names the first in this fixed order, not the first typed.
  if ((at || scale || zoom || corner || cZoom) && !save) {
    *error = std::string(at       ? "--at"
                         : scale  ? "--scale"
                         : zoom   ? "--zoom"
                         : corner ? "--corner"
                                  : "--c-zoom") +
             ": only with --save FILE";
    return false;
  }
  // Done after the loop so that --zoom counts wherever it stands: with --zoom 3 alone, --at is
  // read at level 3.
  if (!cZoom) options->atLevel = options->zoom;
  // c's pixel: window pixels as before, finer grids as far as int's range
  // at level 0 reaches (and every coordinate stays exact).
  const bool capped = options->atLevel > 21;
  // Widened before the 1 is added, as INT_MAX + 1 would overflow an int. Level 0 gives 2^31, level
  // 1 gives 2^32 and level 21, the last one uncapped, 2^52.
  const long long reach = capped ? escape::kMaxGridCoordinate
                                 : (static_cast<long long>(INT_MAX) + 1) << options->atLevel;
  const long long low = -reach;
  // Uncapped, the range is lopsided like int's, -2147483648 to 2147483647 at level 0; capped, it
  // is symmetric.
  const long long high = capped ? reach : reach - 1;
  if (at && (options->x < low || options->x > high || options->y < low || options->y > high)) {
    *error = "--at: " + Quoted(atText) + " is not two whole numbers X,Y from " + Number(low) +
             " to " + Number(high) +
             (options->atLevel == 0 ? std::string(" (such as 192,265)")
                                    : " at level " + Number(options->atLevel));
    return false;
  }
  // The view: centred unless its corner is given, and within the plane.
  const escape::View centred = escape::View::Centred(options->zoom);
  // By the usage's formula, --zoom 3 centres at 320 * 7 = 2240 and 240 * 7 = 1680.
  if (!corner) {
    options->cornerX = centred.ox;
    options->cornerY = centred.oy;
  }
  const escape::View view{options->zoom, options->cornerX, options->cornerY};
  // Limited is the one place that knows the plane's bounds: a view it would change lies outside
  // them, and is refused here, not moved.
  if (view.Limited() != view) {
    // Limiting corners far out on either side yields the extreme corners allowed, for the message.
    // A quarter of the 64-bit range leaves room for sums with them.
    const escape::View low = escape::View{options->zoom, INT64_MIN / 4, INT64_MIN / 4}.Limited();
    const escape::View high = escape::View{options->zoom, INT64_MAX / 4, INT64_MAX / 4}.Limited();
    *error = "--corner: " + Quoted(cornerText != nullptr ? cornerText : "") +
             " puts points of the view beyond -4 or 4: at --zoom " + Number(options->zoom) +
             ", OX is from " + Number(low.ox) + " to " + Number(high.ox) + " and OY from " +
             Number(low.oy) + " to " + Number(high.oy);
    return false;
  }
  if (save && options->rest) {
    *error = "--rest: only for the viewer, not with --save";
    return false;
  }
  // Otherwise the action stays kView, its default.
  if (save) options->action = Options::Action::kSave;
  return true;
}
