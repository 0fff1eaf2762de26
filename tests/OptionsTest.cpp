// The command line: what each form asks for, and one line naming the
// option and what was wrong for every bad one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/Options.h"

namespace {

// Turns a list of arguments into the argc and argv that main would get and passes them to
// ParseOptions; the tests below all parse through it. The list is taken by value, so the program
// name can be put in front, and its strings own the characters argv points to until the call
// returns.
bool Parse(std::vector<std::string> args, Options* options, std::string* error) {
  // Goes in before any pointer is taken, since an insertion moves the strings. {"--save", "a.png"}
  // becomes argc 3 and an argv of four entries, the last one null.
  args.insert(args.begin(), "tessal2");
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // By reference: data() of a copy would dangle as soon as the loop moved on.
  for (std::string& a : args) argv.push_back(a.data());
  // argv[argc] is null, as the C++ standard has it for main; argc itself, args.size(), does not
  // count this entry.
  argv.push_back(nullptr);
  return ParseOptions(static_cast<int>(args.size()), argv.data(), options, error);
}

// Every row checks all six fields, so an option that is given must also leave the others at their
// defaults: view, no --rest, no file, 192,265 and scale 1.
TEST(Options, EachFormAsksForWhatItSays) {
  using Action = Options::Action;
  // Besides the plain forms, the rows hold the edges: a value after a space or after '=', a file
  // name that starts with a dash, a plus sign, both ends of the 32-bit range, and names cut short.
  // "--sa" can only be --save and "--sc" only --scale, while a bare "--s" fits both and is refused
  // in the next test.
  const struct {
    std::vector<std::string> args;
    Action action;
    bool rest;
    std::string file;
    int x, y, scale;
  } cases[] = {
      {{}, Action::kView, false, "", 192, 265, 1},
      {{"--rest"}, Action::kView, true, "", 192, 265, 1},
      {{"--save", "a.png"}, Action::kSave, false, "a.png", 192, 265, 1},
      {{"--save=a.png", "--at", "300,359", "--scale", "8"},
       Action::kSave,
       false,
       "a.png",
       300,
       359,
       8},
      {{"--scale=2", "--at=-5,2147483647", "--save", "-x.png"},
       Action::kSave,
       false,
       "-x.png",
       -5,
       2147483647,
       2},
      {{"--at", "+1,-2147483648", "--save", "b.png"},
       Action::kSave,
       false,
       "b.png",
       1,
       -2147483648,
       1},
      {{"--help"}, Action::kHelp, false, "", 192, 265, 1},
      {{"--version"}, Action::kVersion, false, "", 192, 265, 1},
      {{"-h"}, Action::kHelp, false, "", 192, 265, 1},
      {{"-V"}, Action::kVersion, false, "", 192, 265, 1},
      {{"--sa", "-", "--sc=2"}, Action::kSave, false, "-", 192, 265, 2},
      {{"--he"}, Action::kHelp, false, "", 192, 265, 1},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    // Adds the command line to any failure in this pass, as the table rows have no names of their
    // own.
    SCOPED_TRACE(joined);
    // New for each row, so that a value left by one command line cannot make the next one pass.
    Options options;
    std::string error;
    // The fields are worth comparing only after a successful parse, so a refusal ends the test
    // here and shows the parser's own message.
    ASSERT_TRUE(Parse(c.args, &options, &error)) << error;
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.rest, c.rest);
    EXPECT_EQ(options.file, c.file);
    EXPECT_EQ(options.x, c.x);
    EXPECT_EQ(options.y, c.y);
    EXPECT_EQ(options.scale, c.scale);
  }
}

TEST(Options, EveryBadCommandLineGetsOneLineNamingTheOptionAndTheFault) {
  const struct {
    std::vector<std::string> args;
    // Only the start of the message has to match, so a row may stop early: the one for
    // '0,2147483648', one past the largest 32-bit value, leaves out the range that follows.
    std::string error;
  } cases[] = {
      {{"--save", "a.png", "--at", "1,2,3"}, "--at: '1,2,3' is not two whole numbers X,Y"},
      {{"--save", "a.png", "--at", "a,b"}, "--at: 'a,b' is not two whole numbers X,Y"},
      {{"--save", "a.png", "--at", "99999999999,0"},
       "--at: '99999999999,0' is not two whole numbers X,Y from -2147483648 to 2147483647"},
      {{"--save", "a.png", "--at", "0,2147483648"}, "--at: '0,2147483648' is not two whole"},
      {{"--save", "a.png", "--at", "5"}, "--at: '5' is not two whole numbers X,Y"},
      {{"--save", "a.png", "--at", "1,"}, "--at: '1,' is not two whole numbers X,Y"},
      {{"--save", "a.png", "--at", " 1,2"}, "--at: ' 1,2' is not two whole numbers X,Y"},
      {{"--save", "a.png", "--at", "-,2"}, "--at: '-,2' is not two whole numbers X,Y"},
      {{"--save", "a.png", "--scale", "0"}, "--scale: '0' is not a whole number from 1 to 8"},
      {{"--save", "a.png", "--scale", "9"}, "--scale: '9' is not a whole number from 1 to 8"},
      {{"--save", "a.png", "--scale", "2.5"}, "--scale: '2.5' is not a whole number from 1 to 8"},
      {{"--save", "a.png", "--scale", ""}, "--scale: '' is not a whole number from 1 to 8"},
      {{"--save"}, "--save: a value is missing"},
      {{"--save", "a.png", "--at"}, "--at: a value is missing"},
      {{"--save", "a.png", "--scale"}, "--scale: a value is missing"},
      {{"--save", ""}, "--save: the file name is empty"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--s", "a.png"}, "option '--s' is ambiguous: it could be --save, --scale"},
      {{"--save", "a.png", "--s=2"}, "option '--s=2' is ambiguous: it could be --save, --scale"},
      // An echoed value stays one line, and valid UTF-8 stays as it is.
      {{"--save", "a.png", "--at", "1\n,2"}, "--at: '1\\n,2' is not two whole numbers"},
      {{"--save", "a.png", "--scale", "\x1b[31m"}, "--scale: '\\x1B[31m' is not a whole"},
      {{"-\xc3\xa9"}, "unknown option '-\\xC3'"},
      {{"--\xc3\xa9t\xc3"}, "unknown option '--\xc3\xa9t\\xC3'"},
      {{"\xe2\x82\xac"}, "unexpected argument '\xe2\x82\xac'"},
      {{"-s"}, "unknown option '-s'"},
      {{"--rest=yes"}, "--rest: takes no value"},
      {{"--help=me"}, "--help: takes no value"},
      {{"picture.png"}, "unexpected argument 'picture.png'"},
      {{"--at", "1,2"}, "--at: only with --save FILE"},
      {{"--scale", "2"}, "--scale: only with --save FILE"},
      {{"--rest", "--save", "a.png"}, "--rest: only for the viewer, not with --save"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += "'" + a + "' ";
    // Quotes show where each argument begins and ends; without them the empty value of --save and
    // the leading blank of ' 1,2' would be lost in the trace.
    SCOPED_TRACE(joined);
    Options options;
    std::string error;
    // Not ASSERT: if a bad line is accepted, its message is still compared and the remaining rows
    // still run.
    EXPECT_FALSE(Parse(c.args, &options, &error));
    // rfind with position 0 can match only at the very start, and gives npos otherwise, so this is
    // a test for a prefix.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    // Matters for the row whose value holds a line feed: it must come back as a backslash and an
    // n, not as a break in the message.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// A view and a c finer than the window's: each option, its default and
// the grid of --at.
TEST(Options, ZoomedViewsAndFinerPointsAreSavedInTheirGrids) {
  const struct {
    std::vector<std::string> args;
    // Wider than int, as a fine grid needs it: the row at level 40 uses 4503599627370496, which is
    // 2^52. Without --at the numbers stay 192 and 265, even at --zoom 3.
    long long x, y;
    // atLevel is the grid --at counts in. It follows --zoom unless --c-zoom is given: --zoom 2
    // with --c-zoom 5 gives level 5 for the point and zoom 2 for the view.
    int atLevel, zoom;
    // The default corner keeps the window's centre in the middle: 320 * (2^zoom - 1) across and
    // 240 * (2^zoom - 1) down, so 2240,1680 at zoom 3 and 960,720 at zoom 2.
    long long cornerX, cornerY;
  } cases[] = {
      {{"--save", "a.png"}, 192, 265, 0, 0, 0, 0},
      {{"--save", "a.png", "--zoom", "3"}, 192, 265, 3, 3, 2240, 1680},
      {{"--save", "a.png", "--zoom=40", "--corner", "-351843720888320,0", "--at",
        "4503599627370496,-4503599627370496"},
       4503599627370496,
       -4503599627370496,
       40,
       40,
       -351843720888320,
       0},
      {{"--save", "a.png", "--zoom", "2", "--c-zoom", "5", "--at", "1,-1"}, 1, -1, 5, 2, 960, 720},
      {{"--save", "a.png", "--c-zoom", "1", "--at", "4294967295,0"}, 4294967295, 0, 1, 0, 0, 0},
      {{"--save", "a.png", "--corner", "321,-400"}, 192, 265, 0, 0, 321, -400},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    Options options;
    std::string error;
    ASSERT_TRUE(Parse(c.args, &options, &error)) << error;
    EXPECT_EQ(options.x, c.x);
    EXPECT_EQ(options.y, c.y);
    EXPECT_EQ(options.atLevel, c.atLevel);
    EXPECT_EQ(options.zoom, c.zoom);
    EXPECT_EQ(options.cornerX, c.cornerX);
    EXPECT_EQ(options.cornerY, c.cornerY);
  }
}

TEST(Options, BadViewsGetOneLineNamingTheOptionAndTheRange) {
  // Many rows lie one step outside a limit. OX 322 is one more than the 321 accepted in the test
  // above, and 17179869184 is 2^34, that is 2^31 times the 2^3 of level 3, where the largest X is
  // one less. At level 40 the message gives 2^52 as the bound instead.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--save", "a.png", "--zoom", "41"}, "--zoom: '41' is not a whole number from 0 to 40"},
      {{"--save", "a.png", "--zoom", "-1"}, "--zoom: '-1' is not a whole number from 0 to 40"},
      {{"--save", "a.png", "--c-zoom", "x"}, "--c-zoom: 'x' is not a whole number from 0 to 40"},
      {{"--save", "a.png", "--corner", "1"}, "--corner: '1' is not two whole numbers OX,OY"},
      {{"--save", "a.png", "--corner", "322,0"},
       "--corner: '322,0' puts points of the view beyond -4 or 4: at --zoom 0, OX is from -320 "
       "to 321 and OY from -400 to 401"},
      {{"--save", "a.png", "--zoom", "1", "--corner", "-641,0"}, "--corner: '-641,0' puts points"},
      {{"--save", "a.png", "--zoom", "3", "--at", "17179869184,0"},
       "--at: '17179869184,0' is not two whole numbers X,Y from -17179869184 to 17179869183 at "
       "level 3"},
      {{"--save", "a.png", "--zoom", "40", "--at", "99999999999999999999,0"},
       "--at: '99999999999999999999,0' is not two whole numbers X,Y from -4503599627370496 to "
       "4503599627370496 at level 40"},
      {{"--zoom", "2"}, "--zoom: only with --save FILE"},
      {{"--corner", "0,0"}, "--corner: only with --save FILE"},
      {{"--c-zoom", "1"}, "--c-zoom: only with --save FILE"},
      {{"--save", "a.png", "--c", "1"},
       "option '--c' is ambiguous: it could be --corner, --c-zoom"},
  };
  for (const auto& c : cases) {
    // The expected message tells the rows apart here, as it quotes the option and mostly the value
    // too.
    SCOPED_TRACE(c.error);
    Options options;
    std::string error;
    EXPECT_FALSE(Parse(c.args, &options, &error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// One Options and one error string go through three parses in a row: a refused one, one that sets
// the scale, and an empty one.
TEST(Options, ParsingAgainStartsAfresh) {
  Options options;
  std::string error;
  EXPECT_FALSE(Parse({"--bogus"}, &options, &error));
  ASSERT_TRUE(Parse({"--save", "a.png", "--scale", "3"}, &options, &error)) << error;
  EXPECT_EQ(options.scale, 3);
  // The file and scale 3 from the call before must not survive: with no arguments the parser has
  // to put the defaults back, not just write what it was given.
  ASSERT_TRUE(Parse({}, &options, &error)) << error;
  EXPECT_EQ(options.action, Options::Action::kView);
  EXPECT_EQ(options.scale, 1);
}

}  // namespace
