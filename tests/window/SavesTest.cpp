// The real program's command line and the window's keys: --save without a
// display, its errors, --rest; the arrows and S under the real SDL 2 in an
// X server of the test's own, the saves read back by libpng.

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

TEST(CommandLine, HelpAndVersionPrintOnStandardOutputWithStatus0) {
  for (const std::string option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    Process::Options options;
    options.captureStdout = true;
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    Process program({kProgram, option}, options);
    const auto status = program.Wait(seconds(30));
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
    const std::string out = program.Stdout();
    if (option == "--help") {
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

  // Waits until the pictures folder holds these files (by name).
  bool Holds(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    const auto end = std::chrono::steady_clock::now() + seconds(120);
    do {
      std::vector<std::string> have;
      for (const auto& entry : fs::directory_iterator(pictures))
        have.push_back(entry.path().filename().string());
      std::sort(have.begin(), have.end());
      if (have == names) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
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
  // At rest: its CPU time stops growing, which the wait for it shows.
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
  Close();
  const std::string presents = ReadFile(trace);
  const auto n = std::count(presents.begin(), presents.end(), 'P');
  // Two cycles and one present an event after each (the motions, the
  // window's own events): far fewer than a busy loop's thousands a second.
  EXPECT_LT(n, 64 * 4 + 200) << "presents at rest";
}

}  // namespace
