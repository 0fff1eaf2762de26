// The real program's command line and the window's keys: --save without a
// display, its errors, --rest; the arrows and S under the real SDL 2 in an
// X server of the test's own, the saves read back by libpng.

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Png.h"
#include "Reference.h"
#include "window/Process.h"
#include "window/XDisplay.h"

namespace fs = std::filesystem;
using std::chrono::seconds;

namespace {

const std::string kProgram = TESSAL2_EXE;

bool ExitedWith(std::optional<int> status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of the test's own, emptied at the start and removed at the end.
struct Scratch {
  Scratch() {
    path = fs::path(::testing::TempDir()) /
           ("tessal2-saves-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

// The program with arguments; its standard error captured, its standard
// output into a file.
struct ProgramRun {
  ProgramRun(const std::vector<std::string>& args, const fs::path& stdoutFile,
             Process::Options options = {}) {
    std::vector<std::string> argv = {"/bin/sh", "-c", R"(exec "$0" "$@" 2>&1 >"$OUT")", kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    options.env.push_back("OUT=" + stdoutFile.string());
    options.captureStdout = true;
    process = std::make_unique<Process>(argv, options);
  }
  std::unique_ptr<Process> process;
};

// Whether a PNG holds the dense picture of window pixel (x, y) at scale k.
std::string CheckPicture(const fs::path& file, int x, int y, int k) {
  std::vector<std::uint32_t> shown;
  int width = 0, height = 0;
  if (!ReadPng(file.string(), shown, width, height)) return "libpng refuses " + file.string();
  if (width != 640 * k || height != 480 * k)
    return "it is " + std::to_string(width) + " x " + std::to_string(height);
  const std::vector<std::uint32_t> want = reference::DensePicture(reference::Plane(x, y), k);
  int wrong = 0;
  for (std::size_t i = 0; i < want.size(); ++i) wrong += shown[i] != want[i];
  return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ";
}

// No SDL video at all: with no display, and with SDL told to use one that
// would fail.
TEST(CommandLine, SaveWritesTheExactPictureWithoutADisplayAndPrintsNothing) {
  const Scratch scratch;
  const struct {
    std::vector<std::string> args;
    int x, y, k;
  } cases[] = {
      {{"--save", "first.png"}, 192, 265, 1},
      {{"--save", "rabbit.png", "--at", "300,359", "--scale", "2"}, 300, 359, 2},
      {{"--scale", "3", "--at", "-100,900", "--save", "outside.png"}, -100, 900, 3},
  };
  for (const auto& c : cases) {
    const fs::path file = scratch.path / c.args[c.args[0] == "--save" ? 1 : 5];
    SCOPED_TRACE(file.string());
    std::vector<std::string> args = c.args;
    for (auto& a : args)
      if (a.size() > 4 && a.compare(a.size() - 4, 4, ".png") == 0) a = (scratch.path / a).string();
    Process::Options options;
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.env = {"SDL_VIDEODRIVER=x11"};
    ProgramRun run(args, scratch.path / "stdout", options);
    const auto status = run.process->Wait(seconds(120));
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
    EXPECT_EQ(run.process->Stdout(), "") << "on standard error";
    EXPECT_EQ(ReadFile(scratch.path / "stdout"), "") << "on standard output";
    EXPECT_EQ(CheckPicture(file, c.x, c.y, c.k), "");
  }
}

// Deep views, at the window's size and twice it, against the loop.
TEST(CommandLine, SaveWritesTheExactPictureOfADeepView) {
  const Scratch scratch;
  const struct {
    std::vector<std::string> args;
    reference::Frame frame;
    reference::Point c;
    int k;
  } cases[] = {
      {{"--zoom", "40", "--corner", "375858119359114,343930785569714", "--c-zoom", "0", "--at",
        "160,240"},
       {40, 375858119359114, 343930785569714},
       reference::Plane(160, 240),
       1},
      {{"--zoom", "12", "--at", "1228800,1466368", "--scale", "2"},
       {12, 320 * 4095, 240 * 4095},
       reference::Plane(300, 358),
       2},
  };
  for (const auto& c : cases) {
    const fs::path file = scratch.path / "deep.png";
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--save", file.string()});
    ProgramRun run(args, scratch.path / "stdout");
    const auto status = run.process->Wait(seconds(120));
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << run.process->Stdout();
    std::vector<std::uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPng(file.string(), shown, width, height));
    EXPECT_EQ(width, 640 * c.k);
    EXPECT_TRUE(shown == reference::FramePicture(c.frame, c.c, c.k)) << "level " << c.frame.level;
  }
}

TEST(CommandLine, BadInputGetsOneLineStatus2AndNoFile) {
  const Scratch scratch;
  const std::string file = (scratch.path / "picture.png").string();
  const struct {
    std::vector<std::string> args;
    std::string line;  // the start of the one line on standard error
    int status;
  } cases[] = {
      {{"--save", file, "--at", "1,2,3"}, "tessal2: --at: '1,2,3' is not two whole numbers", 2},
      {{"--save", file, "--at", "a,b"}, "tessal2: --at: 'a,b' is not two whole numbers", 2},
      {{"--save", file, "--at", "99999999999,0"}, "tessal2: --at: '99999999999,0' is not", 2},
      {{"--save", file, "--at", "5"}, "tessal2: --at: '5' is not two whole numbers", 2},
      {{"--save", file, "--scale", "0"}, "tessal2: --scale: '0' is not a whole number", 2},
      {{"--save", file, "--scale", "9"}, "tessal2: --scale: '9' is not a whole number", 2},
      {{"--save", file, "--scale", "2.5"}, "tessal2: --scale: '2.5' is not a whole number", 2},
      {{"--save", file, "--frobnicate"}, "tessal2: unknown option '--frobnicate'", 2},
      {{"--save", file, "--scale"}, "tessal2: --scale: a value is missing", 2},
      {{"--save"}, "tessal2: --save: a value is missing", 2},
      {{"--save", (scratch.path / "no" / "such" / "folder.png").string()},
       "tessal2: cannot write " + (scratch.path / "no" / "such" / "folder.png").string() +
           ": No such file or directory",
       1},
      {{"--s", file}, "tessal2: option '--s' is ambiguous: it could be --save, --scale", 2},
      {{"--save", file, "--at", "1\n,2"}, "tessal2: --at: '1\\n,2' is not two whole numbers", 2},
      {{"-\xc3\xa9"}, "tessal2: unknown option '-\\xC3'", 2},
      // A folder, however named, at once: before the picture is computed.
      {{"--save", scratch.path.string(), "--scale", "8"},
       "tessal2: cannot write " + scratch.path.string() + ": it is a folder",
       1},
      {{"--save", scratch.path.string() + "/", "--scale", "8"},
       "tessal2: cannot write " + scratch.path.string() + "/: it is a folder",
       1},
      {{"--save", scratch.path.string() + "/.", "--scale", "8"},
       "tessal2: cannot write " + scratch.path.string() + "/.: it is a folder",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramRun run(c.args, scratch.path / "stdout");
    const auto status = run.process->Wait(seconds(30));
    EXPECT_TRUE(ExitedWith(status, c.status)) << DescribeStatus(status);
    const std::string err = run.process->Stdout();
    EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(ReadFile(scratch.path / "stdout"), "");
    fs::remove(scratch.path / "stdout");
    EXPECT_TRUE(fs::is_empty(scratch.path)) << "a file is left";
  }
}

// The program under a shell script, as a user's shell runs it: its
// standard error and the shell's $? in one text.
std::string Shell(const std::string& script, std::vector<std::string> env = {}) {
  env.push_back("TESSAL2=" + kProgram);
  Process::Options options;
  options.env = env;
  options.captureStdout = true;
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  Process shell({"/bin/sh", "-c", script}, options);
  const auto status = shell.Wait(seconds(120));
  EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
  return shell.Stdout();
}

// Ctrl+C, SIGTERM or SIGHUP while a large picture is written: the partial
// file goes, and the program ends by the signal, which the shell reports
// as 130, 143 and 129.
TEST(CommandLine, ASignalMidSaveLeavesNothingAndEndsByTheSignal) {
  const Scratch scratch;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    Process::Options options;
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    Process program({kProgram, "--save", (scratch.path / "big.png").string(), "--scale", "8"},
                    options);
    // Once its temporary file is there, it is writing.
    const auto end = std::chrono::steady_clock::now() + seconds(60);
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < end) {
      for (const auto& entry : fs::directory_iterator(scratch.path))
        writing = writing || fs::file_size(entry.path()) > 0;
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(writing) << "no file was begun";
    program.Signal(signal);
    const auto status = program.Wait(seconds(60));
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << DescribeStatus(status);
    EXPECT_TRUE(fs::is_empty(scratch.path)) << fs::directory_iterator(scratch.path)->path();
  }
  // The shell's words for it.
  EXPECT_EQ(
      Shell("exec bash -c 'set -m; cd \"$DIR\" && { \"$TESSAL2\" --save big.png --scale 8 & p=$!; "
            "while [ -z \"$(ls -A)\" ]; do :; done; kill -INT $p; wait $p; echo $?; ls -A; }'",
            {"DIR=" + scratch.path.string()}),
      "130\n");
}

// Where a picture goes when it is no plain file: a pipe through "-", a
// terminal refused, a full disk said in the system's words.
TEST(CommandLine, StandardOutputAFullDiskAndATerminal) {
  const Scratch scratch;
  // Into a pipe, read by another program.
  EXPECT_EQ(Shell("\"$TESSAL2\" --save - --at 300,359 | cat >\"$DIR/piped.png\"; echo $?",
                  {"DIR=" + scratch.path.string()}),
            "0\n");
  EXPECT_EQ(CheckPicture(scratch.path / "piped.png", 300, 359, 1), "");
  // Not into a terminal (script(1) gives it one).
  if (std::system("command -v script >/dev/null 2>&1") == 0) {
    const std::string out =
        Shell(R"(script -qec '"$TESSAL2" --save -' /dev/null | tr -d '\r'; echo "status $?")");
    EXPECT_EQ(out,
              "tessal2: --save -: the standard output is a terminal; redirect it to a file or a "
              "pipe\nstatus 0\n");
  }
  // A disk of 100 KB, in a mount namespace of the test's own.
  if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces";
  const std::string out = Shell(
      "unshare -rm sh -c 'mount -t tmpfs -o size=100k tmpfs \"$DIR\" && "
      "\"$TESSAL2\" --save \"$DIR/full.png\" --at 300,359 --scale 4; echo \"status $?\"; "
      "ls -A \"$DIR\"' 2>&1",
      {"DIR=" + scratch.path.string()});
  EXPECT_EQ(out, "tessal2: cannot write " + (scratch.path / "full.png").string() +
                     ": No space left on device\nstatus 1\n");
}

TEST(CommandLine, HelpOrVersionThatCannotBeWrittenExits1WithALine) {
  for (const std::string option : {"--help", "-V"}) {
    SCOPED_TRACE(option);
    std::string script = "\"$TESSAL2\" " + option + " >/dev/full 2>&1; echo $?; ";
    script += "\"$TESSAL2\" " + option + " 2>&1 >/dev/full; echo $?";
    EXPECT_EQ(Shell(script),
              "1\ntessal2: cannot write the standard output: No space left on device\n1\n");
  }
}

TEST(CommandLine, HelpAndVersionPrintOnStandardOutputWithStatus0) {
  for (const std::string option : {"--help", "--version", "-h", "-V"}) {
    SCOPED_TRACE(option);
    Process::Options options;
    options.captureStdout = true;
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    Process program({kProgram, option}, options);
    const auto status = program.Wait(seconds(30));
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
    const std::string out = program.Stdout();
    if (option == "--help" || option == "-h") {
      EXPECT_EQ(out.rfind("Usage: tessal2", 0), 0u) << out;
      for (const char* word : {"--save FILE", "--at X,Y", "--scale K", "--rest", "--version"})
        EXPECT_NE(out.find(word), std::string::npos) << word;
    } else {
      EXPECT_EQ(out.rfind("tessal2 2.", 0), 0u) << out;
    }
  }
}

// The window's keys, in an X server of the test's own, with a home whose
// user-dirs.dirs names the pictures folder.
class KeysTest : public ::testing::Test {
 protected:
  KeysTest() {
    home = scratch.path / "home";
    pictures = home / "Bilder";
    fs::create_directories(home / ".config");
    fs::create_directories(pictures);
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  }

  void Start(const std::vector<std::string>& args = {}, Process::Options options = {}) {
    options.env.insert(options.env.end(), {"DISPLAY=" + server.Name(), "HOME=" + home.string()});
    options.unsetEnv.insert(options.unsetEnv.end(),
                            {"XDG_CONFIG_HOME", "XDG_PICTURES_DIR", "WAYLAND_DISPLAY"});
    run = std::make_unique<ProgramRun>(args, scratch.path / "stdout", options);
    window = x.WaitForWindowOf(run->process->Pid(), seconds(60));
  }

  // Starts it, with the window at the screen's corner, focused, and the
  // pointer on picture pixel (px, py), whose picture it then shows.
  ::testing::AssertionResult StartOn(int px, int py, const std::vector<std::string>& args = {},
                                     Process::Options options = {}) {
    Start(args, std::move(options));
    if (window == None) return ::testing::AssertionFailure() << "no window";
    x.MoveWindow(window, 0, 0);
    x.Focus(window);
    x.MovePointer(window, px, py);
    if (!Shows(px, py)) return ::testing::AssertionFailure() << "not the pointer's picture";
    return ::testing::AssertionSuccess();
  }

  // Waits until the window shows the picture of (px, py).
  bool Shows(int px, int py) {
    const std::vector<std::uint32_t> want = reference::WindowPicture(px, py);
    const auto end = std::chrono::steady_clock::now() + seconds(60);
    do {
      if (x.Capture(window, 640, 480) == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  // Waits until the window shows c's picture in a view.
  bool ShowsView(const reference::Frame& view, int px, int py, seconds timeout = seconds(60)) {
    const std::vector<std::uint32_t> want = reference::FramePicture(view, reference::Plane(px, py));
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
      if (x.Capture(window, 640, 480) == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  // Waits until the pictures folder holds these files (by name).
  bool Holds(std::vector<std::string> names, seconds timeout = seconds(120)) {
    std::sort(names.begin(), names.end());
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
      std::vector<std::string> have;
      std::error_code missing;
      for (const auto& entry : fs::directory_iterator(pictures, missing))
        have.push_back(entry.path().filename().string());
      std::sort(have.begin(), have.end());
      if (have == names) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  // Waits until the program is at rest: its CPU time stops growing.
  void WaitUntilResting() {
    const auto cpu = [&] {
      std::ifstream stat("/proc/" + std::to_string(run->process->Pid()) + "/stat");
      std::string field;
      long ticks = 0;
      for (int i = 1; stat >> field && i <= 15; ++i)
        if (i == 14 || i == 15) ticks += std::stol(field);
      return ticks;
    };
    long before = cpu();
    bool resting = false;
    for (int i = 0; i < 600 && !resting; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const long now = cpu();
      resting = now == before;
      before = now;
    }
    EXPECT_TRUE(resting) << "the program kept computing for a minute";
  }

  // Closes the window; the program's standard error.
  std::string Close() {
    x.RequestClose(window);
    const auto status = run->process->Wait(seconds(60));
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
    EXPECT_EQ(ReadFile(scratch.path / "stdout"), "") << "on standard output";
    return run->process->Stdout();
  }

  Scratch scratch;
  fs::path home, pictures;
  XServer server;
  XDisplay x{server.Name()};
  std::unique_ptr<ProgramRun> run;
  Window window = None;
};

TEST_F(KeysTest, ArrowsMoveCAndSSavesTheShownPictureIntoThePicturesFolder) {
  ASSERT_TRUE(StartOn(300, 359));
  // A pixel a press, eight with Shift: Right, then Shift+Up.
  x.PressKey(XK_Right);
  ASSERT_TRUE(Shows(301, 359)) << "Right did not move c by one pixel";
  x.PressKey(XK_Up, true);
  ASSERT_TRUE(Shows(301, 351)) << "Shift+Up did not move c by eight pixels";
  x.PressKey(XK_Left);
  ASSERT_TRUE(Shows(300, 351)) << "after Shift, Left moved c by other than one pixel";
  // S saves the shown picture; a second S never overwrites the first;
  // Shift+S saves it at four times the size.
  x.PressKey(XK_s);
  ASSERT_TRUE(Holds({"tessal2-x300-y351.png"}));
  x.PressKey(XK_s);
  ASSERT_TRUE(Holds({"tessal2-x300-y351.png", "tessal2-x300-y351-2.png"}));
  x.PressKey(XK_s, true);
  ASSERT_TRUE(Holds(
      {"tessal2-x300-y351.png", "tessal2-x300-y351-2.png", "tessal2-x300-y351-2560x1920.png"}));
  // The next motion picks c from the pointer again.
  x.MovePointer(window, 192, 265);
  EXPECT_TRUE(Shows(192, 265));
  const std::string err = Close();
  EXPECT_EQ(err, "Saved " + (pictures / "tessal2-x300-y351.png").string() + "\nSaved " +
                     (pictures / "tessal2-x300-y351-2.png").string() + "\nSaved " +
                     (pictures / "tessal2-x300-y351-2560x1920.png").string() + "\n");
  EXPECT_EQ(CheckPicture(pictures / "tessal2-x300-y351.png", 300, 351, 1), "");
  EXPECT_EQ(CheckPicture(pictures / "tessal2-x300-y351-2.png", 300, 351, 1), "");
  EXPECT_EQ(CheckPicture(pictures / "tessal2-x300-y351-2560x1920.png", 300, 351, 4), "");
}

// n times twice as fine around frame pixel (px, py), whose point stays.
reference::Frame In(reference::Frame f, int n, int px, int py) {
  for (int i = 0; i < n; ++i) f = {f.level + 1, 2 * f.ox + px, 2 * f.oy + py};
  return f;
}

// The wheel, a flick of 300 notches (the last 260 beyond the deepest
// level), + - Home, Space then a move, a right-button drag: each ends on the
// exact picture of its view; S saves the view shown, and says how to make
// it again.
TEST_F(KeysTest, TheWheelTheZoomKeysSpaceAndADragShowTheirViewsExactly) {
  ASSERT_TRUE(StartOn(300, 359));
  x.Wheel(1);
  ASSERT_TRUE(ShowsView(In({0, 0, 0}, 1, 300, 359), 300, 359)) << "a notch in";
  x.Wheel(-1);
  ASSERT_TRUE(Shows(300, 359)) << "a notch out";
  x.Wheel(300);
  ASSERT_TRUE(ShowsView(In({0, 0, 0}, 40, 300, 359), 300, 359)) << "a flick of 300 notches";
  x.PressKey(XK_Home);
  ASSERT_TRUE(Shows(300, 359)) << "Home";
  x.PressKey(XK_equal);
  x.PressKey(XK_plus, true);
  ASSERT_TRUE(ShowsView(In({0, 0, 0}, 2, 300, 359), 300, 359)) << "= and +";
  x.PressKey(XK_minus);
  ASSERT_TRUE(ShowsView({1, 300, 359}, 300, 359)) << "-";
  // Space holds c while the pointer moves; a right-button drag moves the
  // view with the pointer: right and down by (50, 20) here.
  x.PressKey(XK_space);
  x.MovePointer(window, 100, 100);
  x.Button(true, 3);
  x.MovePointer(window, 150, 120);
  x.Button(false, 3);
  const reference::Frame dragged{1, 250, 339};
  ASSERT_TRUE(ShowsView(dragged, 300, 359)) << "Space, a move and a drag";
  x.PressKey(XK_s);
  // c in the view's grid: (600, 718) at level 1.
  const std::string name = "tessal2-x600-y718-z1-vx250-vy339.png";
  ASSERT_TRUE(Holds({name}));
  // Space again: the next move picks c in the view's grid, pixel
  // (250 + 201, 339 + 100) of level 1: (225.5, 219.5) of the window's.
  x.PressKey(XK_space);
  x.MovePointer(window, 201, 100);
  const std::vector<std::uint32_t> want =
      reference::FramePicture(dragged, reference::Plane(225.5, 219.5));
  bool shown = false;
  for (int i = 0; i < 3000 && !shown; ++i) {
    shown = x.Capture(window, 640, 480) == want;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(shown) << "c from the pointer in the finer grid";
  const std::string err = Close();
  EXPECT_EQ(err, "Saved " + (pictures / name).string() +
                     " (tessal2 --save FILE --at 600,718 --zoom 1 --corner 250,339)\n");
  std::vector<std::uint32_t> saved;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadPng((pictures / name).string(), saved, width, height));
  EXPECT_TRUE(saved == reference::FramePicture(dragged, reference::Plane(300, 359)))
      << "the saved picture is not the view's";
}

// Held keys: S saves once however long it is held, an arrow goes on moving
// c with the key's repeats; and after Super+S (which saves nothing, as Ctrl+S
// and Alt+S), S saves again.
TEST_F(KeysTest, AHeldSSavesOnceAHeldArrowMovesOnAndSuperLeavesNothingBehind) {
  ASSERT_TRUE(StartOn(300, 359));
  x.HoldKey(XK_s, std::chrono::milliseconds(1500));
  ASSERT_TRUE(Holds({"tessal2-x300-y359.png"}));
  x.PressKeyWith(XK_Super_L, XK_s);
  x.PressKeyWith(XK_Control_L, XK_s);
  x.PressKeyWith(XK_Alt_L, XK_s);
  x.HoldKey(XK_Right, std::chrono::milliseconds(1500));
  x.PressKey(XK_s);
  // The held arrow moved c by its repeats, as far as the name of the save
  // after it says; nothing else was saved.
  const auto end = std::chrono::steady_clock::now() + seconds(120);
  std::vector<std::string> have;
  do {
    have.clear();
    for (const auto& entry : fs::directory_iterator(pictures))
      have.push_back(entry.path().filename().string());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (have.size() < 2 && std::chrono::steady_clock::now() < end);
  const std::string err = Close();
  ASSERT_EQ(have.size(), 2u) << err;
  ASSERT_EQ(std::count(have.begin(), have.end(), "tessal2-x300-y359.png"), 1) << err;
  const std::string after = have[have[0] == "tessal2-x300-y359.png" ? 1 : 0];
  int moved = 0;
  ASSERT_EQ(std::sscanf(after.c_str(), "tessal2-x%d-y359.png", &moved), 1) << after;
  EXPECT_GT(moved, 301) << "the held arrow's repeats did not move c";
  EXPECT_EQ(CheckPicture(pictures / after, moved, 359, 1), "");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

// Keys behind a storm of motions that the program cannot take as they come
// (it is stopped while they reach the X server): the arrows and S are all
// taken, in their order, after the motions.
TEST_F(KeysTest, KeysBehindAStormOfMotionsAreTakenInOrder) {
  ASSERT_TRUE(StartOn(300, 359));
  run->process->Signal(SIGSTOP);
  std::vector<std::pair<int, int>> path;
  path.reserve(1001);
  for (int i = 0; i < 1000; ++i) path.emplace_back(100 + i % 400, 50 + i % 300);
  path.emplace_back(200, 100);
  x.MovePointer(window, path);
  x.PressKey(XK_Right);
  x.PressKey(XK_Right);
  x.PressKey(XK_s);
  x.PressKey(XK_Down, true);
  x.PressKey(XK_s);
  XSync(x.Get(), False);
  run->process->Signal(SIGCONT);
  const bool both = Holds({"tessal2-x202-y100.png", "tessal2-x202-y108.png"}, seconds(20));
  const std::string err = Close();
  ASSERT_TRUE(both) << err;
  EXPECT_EQ(CheckPicture(pictures / "tessal2-x202-y100.png", 202, 100, 1), "");
  EXPECT_EQ(CheckPicture(pictures / "tessal2-x202-y108.png", 202, 108, 1), "");
}

// On a fresh system there is no pictures folder: it is made, as the
// desktop's own tools make it, and the line names the file absolutely.
TEST_F(KeysTest, AMissingPicturesFolderIsMadeAndTheLineSaysWhere) {
  fs::remove_all(home / ".config");
  fs::remove_all(pictures);
  pictures = home / "Pictures";
  ASSERT_TRUE(StartOn(300, 359));
  x.PressKey(XK_s);
  ASSERT_TRUE(Holds({"tessal2-x300-y359.png"}));
  EXPECT_EQ(Close(), "Saved " + (pictures / "tessal2-x300-y359.png").string() + "\n");
  EXPECT_EQ(pictures.string().front(), '/');
}

#if defined(TESSAL2_LISTENER)
// Each key's save, and its failure, as a desktop notification on a session
// bus of the test's own; a bus without a notification server changes
// nothing but that.
TEST_F(KeysTest, EachSaveIsANotificationOnTheSessionBus) {
  if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "dbus-daemon is not installed";
  const fs::path socket = scratch.path / "bus";
  const std::string address = "DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket.string();
  Process bus({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket.string()},
              {});
  const auto until = [](const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + seconds(60);
    while (!condition() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
  };
  ASSERT_TRUE(until([&] { return fs::exists(socket); })) << "no bus";
  const fs::path record = scratch.path / "notifications";
  const fs::path ready = scratch.path / "ready";
  const fs::path gaps = scratch.path / "gaps";
  Process::Options options;
  options.env = {address, std::string("LD_PRELOAD=") + TESSAL2_SDL_TRACE_LIB,
                 "TESSAL2_SDL_GAPS=" + gaps.string()};
  // The longest time between two presents in a run with one save: the
  // save's own, and the notification's if it made the loop wait.
  const auto longestGap = [&] { return std::stol(ReadFile(gaps)) / 1000.0; };
  // First without a notification server: the save and its line only.
  ASSERT_TRUE(StartOn(300, 359, {}, options));
  x.PressKey(XK_s);
  ASSERT_TRUE(Holds({"tessal2-x300-y359.png"}));
  EXPECT_EQ(Close(), "Saved " + (pictures / "tessal2-x300-y359.png").string() + "\n");
  const double withoutServer = longestGap();
  Process::Options onBus;
  onBus.env = {address};
  Process listener({TESSAL2_LISTENER, record.string(), ready.string()}, onBus);
  ASSERT_TRUE(until([&] { return fs::exists(ready); })) << "the listener did not start";
  ASSERT_TRUE(StartOn(300, 359, {}, options));
  x.PressKey(XK_s);
  ASSERT_TRUE(Holds({"tessal2-x300-y359.png", "tessal2-x300-y359-2.png"}));
  ASSERT_TRUE(until([&] { return !ReadFile(record).empty(); })) << "no notification";
  Close();
  const double withServer = longestGap();
  std::printf(
      "the longest time between two presents in a run with one save: %.1f ms with a "
      "notification server, %.1f ms without one\n",
      withServer, withoutServer);
  RecordProperty("longest_present_gap_us_with_notification", static_cast<int>(withServer * 1000));
  ASSERT_TRUE(StartOn(300, 359, {}, options));
  // Then a save that fails: a file where the folder should be.
  fs::rename(pictures, scratch.path / "moved");
  std::ofstream(pictures) << "";
  x.PressKey(XK_s);
  ASSERT_TRUE(until([&] {
    const std::string text = ReadFile(record);
    return std::count(text.begin(), text.end(), '\n') >= 2;
  })) << ReadFile(record);
  Close();
  EXPECT_EQ(ReadFile(record),
            "Tessal 2\ttessal2\tSaved tessal2-x300-y359-2.png\tin " + pictures.string() +
                "\nTessal 2\ttessal2\tThe picture was not saved\tcannot write " +
                (pictures / "tessal2-x300-y359.png").string() + ": Not a directory\n");
}
#endif

// With --rest, S at rest saves the shown picture at once.
TEST_F(KeysTest, WithRestSAtRestSavesAtOnce) {
  ASSERT_TRUE(StartOn(300, 359, {"--rest"}));
  WaitUntilResting();
  x.PressKey(XK_s);
  EXPECT_TRUE(Holds({"tessal2-x300-y359.png"}));
  Close();
  EXPECT_EQ(CheckPicture(pictures / "tessal2-x300-y359.png", 300, 359, 1), "");
}

// A save that fails says why, and the viewer goes on.
TEST_F(KeysTest, ASaveThatFailsSaysWhyAndTheViewerGoesOn) {
  fs::remove_all(pictures);
  std::ofstream(pictures) << "a file where the folder should be";
  ASSERT_TRUE(StartOn(440, 160));
  x.PressKey(XK_s);
  x.MovePointer(window, 200, 100);
  EXPECT_TRUE(Shows(200, 100)) << "the viewer did not go on";
  const std::string err = Close();
  EXPECT_EQ(err.rfind("tessal2: cannot write " + (pictures / "tessal2-x440-y160.png").string() +
                          ": Not a directory\n",
                      0),
            0u)
      << err;
}

// With --rest the complete picture is not computed again: once it shows,
// the program presents only when an event comes, so that however long it
// is left, its presents stay few (the trace counts them).
TEST_F(KeysTest, WithRestTheCompletePictureIsNotComputedAgain) {
  const std::string trace = (scratch.path / "trace.txt").string();
  Process::Options options;
  options.env = {std::string("LD_PRELOAD=") + TESSAL2_SDL_TRACE_LIB, "TESSAL2_SDL_TRACE=" + trace};
  ASSERT_TRUE(StartOn(440, 160, {"--rest"}, options));
  x.MovePointer(window, 192, 265);
  ASSERT_TRUE(Shows(192, 265));
  WaitUntilResting();
  Close();
  const std::string presents = ReadFile(trace);
  const auto n = std::count(presents.begin(), presents.end(), 'P');
  // Two cycles and one present an event after each (the motions, the
  // window's own events): far fewer than a busy loop's thousands a second.
  EXPECT_LT(n, 64 * 4 + 200) << "presents at rest";
}

}  // namespace
