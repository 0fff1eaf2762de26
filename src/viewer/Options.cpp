#include "viewer/Options.h"

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "escape/DenseCounts.h"
#include "viewer/Printable.h"

namespace {

enum Code { kSave = 1000, kAt, kScale, kRest, kHelp = 'h', kVersion = 'V' };

const option kOptions[] = {
    {"save", required_argument, nullptr, kSave},
    {"at", required_argument, nullptr, kAt},
    {"scale", required_argument, nullptr, kScale},
    {"rest", no_argument, nullptr, kRest},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The long options that an abbreviation could stand for, ", "-separated,
// when it stands for more than one; empty otherwise.
std::string Candidates(const std::string& argument) {
  if (argument.rfind("--", 0) != 0) return "";
  const std::string name = argument.substr(2, argument.find('=') - 2);
  std::string found;
  int n = 0;
  for (const option& o : kOptions) {
    if (o.name == nullptr || std::string(o.name).rfind(name, 0) != 0) continue;
    if (name == o.name) return "";  // exact
    found += std::string(n++ == 0 ? "" : ", ") + "--" + o.name;
  }
  return n > 1 ? found : "";
}

// The option of a code; getopt_long reports every error by it.
const option& OptionOf(int code) {
  for (const option& o : kOptions)
    if (o.val == code) return o;
  return kOptions[sizeof kOptions / sizeof kOptions[0] - 1];  // the end: no name
}

std::string NameOf(int code) {
  const option& o = OptionOf(code);
  return o.name != nullptr ? std::string("--") + o.name : "an option";
}

bool TakesValue(int code) { return OptionOf(code).has_arg == required_argument; }

// A value as it is echoed: in quotes, in one line.
std::string Quoted(const char* text) { return "'" + Printable(text) + "'"; }

// A whole number from INT_MIN to INT_MAX, written as such: an optional sign
// and digits, nothing else.
bool WholeNumber(const char* text, const char* end, int* value) {
  if (text == end) return false;
  for (const char* p = (*text == '-' || *text == '+') ? text + 1 : text; p != end; ++p)
    if (*p < '0' || *p > '9') return false;
  if (end - text == 1 && (*text == '-' || *text == '+')) return false;
  errno = 0;
  char* stop = nullptr;
  const long long n = std::strtoll(std::string(text, end).c_str(), &stop, 10);
  if (errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
  *value = static_cast<int>(n);
  return true;
}

}  // namespace

const char* Version() { return TESSAL2_VERSION; }

const char* Usage() {
  return "Usage: tessal2 [--rest]\n"
         "       tessal2 --save FILE [--at X,Y] [--scale K]\n"
         "       tessal2 -h | --help | -V | --version\n"
         "\n"
         "Without --save, opens the viewer: the Julia set of z -> z^2 + c for the c\n"
         "under the mouse pointer, in a 640 x 480 window.  Arrow keys move c by a\n"
         "pixel (Shift: eight); S saves the picture into the pictures folder,\n"
         "Shift+S at four times the size.\n"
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
         "  -h, --help       print this and exit\n"
         "  -V, --version    print the version and exit\n"
         "\n"
         "Exit status: 0 on success, 1 when the file or the display fails, 2 for a\n"
         "wrong command line.\n";
}

bool ParseOptions(int argc, char* argv[], Options* options, std::string* error) {
  *options = Options();
  bool at = false, scale = false, save = false;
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
      case kAt: {
        const char* text = optarg;
        const char* comma = text;
        while (*comma != '\0' && *comma != ',') ++comma;
        const char* end = comma;
        while (*end != '\0') ++end;
        if (*comma != ',' || !WholeNumber(text, comma, &options->x) ||
            !WholeNumber(comma + 1, end, &options->y)) {
          *error = "--at: " + Quoted(text) +
                   " is not two whole numbers X,Y from -2147483648 to 2147483647 (such as "
                   "192,265)";
          return false;
        }
        at = true;
        break;
      }
      case kScale:
        if (!WholeNumber(optarg, optarg + std::string(optarg).size(), &options->scale) ||
            options->scale < 1 || options->scale > escape::kMaxDenseScale) {
          *error = "--scale: " + Quoted(optarg) + " is not a whole number from 1 to 8";
          return false;
        }
        scale = true;
        break;
      case kRest:
        options->rest = true;
        break;
      case kHelp:
        options->action = Options::Action::kHelp;
        return true;
      case kVersion:
        options->action = Options::Action::kVersion;
        return true;
      case ':':
        // (mingw's getopt_long says so, too, of a value given to an option
        // that takes none.)
        *error =
            NameOf(optopt) + (TakesValue(optopt) ? ": a value is missing" : ": takes no value");
        return false;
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
  if (optind < argc) {
    *error = "unexpected argument " + Quoted(argv[optind]) + " (see tessal2 --help)";
    return false;
  }
  if ((at || scale) && !save) {
    *error = std::string(at ? "--at" : "--scale") + ": only with --save FILE";
    return false;
  }
  if (save && options->rest) {
    *error = "--rest: only for the viewer, not with --save";
    return false;
  }
  if (save) options->action = Options::Action::kSave;
  return true;
}
