// The real program with the real SDL 2: in an X window under a virtual X
// server of the test's own, and with SDL's dummy video driver, which has no
// accelerated renderer.

// GoogleTest comes before Xlib, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Reference.h"

#include "window/Process.h"
#include "window/XDisplay.h"

namespace {

using std::chrono::seconds;

const std::string kProgram = TESSAL2_EXE;

bool ExitedWith(std::optional<int> status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// "" if text is one line that starts with prefix, else what is wrong.
std::string OneLineStartingWith(const std::string& text, const std::string& prefix) {
  if (text.size() > prefix.size() + 1 && text.compare(0, prefix.size(), prefix) == 0 &&
      text.find('\n') == text.size() - 1)
    return "";
  return "standard output was: \"" + text + "\"";
}

// SDL_VIDEODRIVER=dummy is used as asked, and it has no accelerated
// renderer; the status stays 1 when the line cannot be written.
TEST(RealSdl, WithoutAnAcceleratedRendererPrintsTheErrorAndExits1) {
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "standard output a pipe nobody reads" : "standard output captured");
    Process::Options options;
    options.env = {"SDL_VIDEODRIVER=dummy"};
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.captureStdout = !broken;
    options.brokenStdout = broken;
    Process program({kProgram}, options);
    const auto status = program.Wait(seconds(30));
    EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
    if (!broken) {
      EXPECT_EQ(OneLineStartingWith(program.Stdout(), "Error in CSDL::CreateRenderer : "), "");
    }
  }
}

// A display number no X server of this machine listens on.
std::string UnusedDisplay() {
  for (int n = 999;; --n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (access(socket.c_str(), F_OK) != 0) return ":" + std::to_string(n);
  }
}

TEST(RealSdl, WithoutADisplayPrintsTheInitErrorAndExits1) {
  struct Case {
    const char* what;
    std::vector<std::string> env;
  };
  const Case cases[] = {{"DISPLAY unset", {}},
                        {"no X server there", {"DISPLAY=" + UnusedDisplay()}}};
  for (const Case& c : cases) {
    for (const bool runtimeDir : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (runtimeDir ? "" : ", XDG_RUNTIME_DIR unset (su, cron)"));
      Process::Options options;
      options.env = c.env;
      options.unsetEnv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
      if (c.env.empty()) options.unsetEnv.emplace_back("DISPLAY");
      if (runtimeDir) {
        options.env.push_back("XDG_RUNTIME_DIR=" + ::testing::TempDir());
      } else {
        options.unsetEnv.emplace_back("XDG_RUNTIME_DIR");
      }
      options.captureStdout = true;
      // Standard error too: the line is the only one, libwayland's words
      // included.
      Process program({"/bin/sh", "-c", "exec \"$0\" 2>&1", kProgram}, options);
      const auto status = program.Wait(seconds(30));
      EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
      EXPECT_EQ(
          OneLineStartingWith(program.Stdout(), "Error in CSDL::Init : no display could be opened"),
          "");
    }
  }
}

// An X server that accepts the connection and never answers: SDL_Init
// waits for ever.  SIGINT and SIGTERM end the program all the same, as
// their default action does.
TEST(RealSdl, ASignalEndsItWhileSdlInitWaitsForADisplay) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  int display = 0;
  for (int n = 150; n < 1000 && display == 0; ++n) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) display = n;
  }
  ASSERT_NE(display, 0) << "no free port for a silent X server";
  ASSERT_EQ(listen(listener, 8), 0);
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    Process::Options options;
    options.env = {"DISPLAY=127.0.0.1:" + std::to_string(display)};
    options.unsetEnv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.captureStdout = true;
    Process program({kProgram}, options);
    EXPECT_FALSE(program.Wait(std::chrono::milliseconds(1500))) << "SDL_Init did not wait";
    const auto start = std::chrono::steady_clock::now();
    program.Signal(signal);
    const auto status = program.Wait(seconds(5));
    const double secondsTaken =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == signal)
        << DescribeStatus(status);
    EXPECT_LT(secondsTaken, 1.0);
  }
  close(listener);
}

int Differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// Resident memory of a process in KiB, from /proc.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kLeft = 300, kTop = 200;  // where the window is moved to

  XServer server;
  XDisplay x{server.Name()};

  std::unique_ptr<Process> Start(const std::vector<std::string>& argv = {kProgram},
                                 Process::Options options = {}) {
    options.env.push_back("DISPLAY=" + server.Name());
    return std::make_unique<Process>(argv, options);
  }

  // Options that record the program's presents and polls (SdlTrace.cpp).
  Process::Options Traced() const {
    Process::Options options;
    options.env = {std::string("LD_PRELOAD=") + TESSAL2_SDL_TRACE_LIB,
                   "TESSAL2_SDL_TRACE=" + tracePath};
    return options;
  }
  // The trace, once the program has ended.
  std::string ReadTrace() const {
    std::ifstream in(tracePath);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  const std::string tracePath =
      ::testing::TempDir() + "tessal2-trace-" + std::to_string(getpid()) + ".txt";

  // Starts the program and waits for its window, moved to (kLeft, kTop) so
  // that the pointer can be taken beyond each of its edges.
  Window StartAndPlace(std::unique_ptr<Process>& program, Process::Options options = {},
                       std::chrono::seconds timeout = seconds(30)) {
    program = Start({kProgram}, std::move(options));
    const Window window = x.WaitForWindowOf(program->Pid(), timeout);
    if (window != None) x.MoveWindow(window, kLeft, kTop);
    return window;
  }

  // Waits until the window shows want; the number of differing pixels then
  // (0), or at the timeout.
  int WaitForPicture(Window window, const std::vector<std::uint32_t>& want,
                     std::chrono::milliseconds timeout = seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int wrong;
    do {
      wrong = Differences(x.Capture(window, 640, 480), want);
      if (wrong == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return wrong;
  }

  void CloseAndExpectExit0(Window window, Process& program) {
    x.RequestClose(window);
    const auto status = program.Wait(seconds(60));
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
  }
};

TEST_F(WindowTest, OpensTessal2WindowOfFixedSize640x480AndCloseExits0) {
  auto program = Start();
  const Window window = x.WaitForWindowOf(program->Pid(), seconds(30));
  ASSERT_NE(window, None) << "no window appeared; the program "
                          << DescribeStatus(program->Wait(seconds(0)));

  EXPECT_EQ(x.Title(window), "Tessal 2");
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(x.Get(), window, &attributes));
  EXPECT_EQ(attributes.width, 640);
  EXPECT_EQ(attributes.height, 480);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(x.Get(), window, &hints, &supplied));
  EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize)) << "not a fixed size";
  EXPECT_EQ(hints.min_width, 640);
  EXPECT_EQ(hints.max_width, 640);
  EXPECT_EQ(hints.min_height, 480);
  EXPECT_EQ(hints.max_height, 480);

  x.RequestClose(window);
  const auto status = program->Wait(seconds(30));
  EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
}

// An X server without GLX: SDL's accelerated renderer comes through EGL,
// and the picture is as exact as through GLX.
TEST(RealSdl, WithoutGlxItDrawsThroughEglAndShowsTheExactPicture) {
  XServer server({"-extension", "GLX"});
  XDisplay x(server.Name());
  Process::Options options;
  options.env = {"DISPLAY=" + server.Name()};
  options.unsetEnv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_VIDEO_X11_FORCE_EGL"};
  options.captureStdout = true;
  Process program({kProgram}, options);
  const Window window = x.WaitForWindowOf(program.Pid(), seconds(30));
  ASSERT_NE(window, None) << "no window; the program " << DescribeStatus(program.Wait(seconds(1)))
                          << ", printing \"" << program.Stdout() << "\"";
  x.MovePointer(window, 440, 160);
  const auto want = reference::WindowPicture(440, 160);
  int wrong = -1;
  for (int attempt = 0; attempt < 1500 && wrong != 0; ++attempt) {
    const auto shown = x.Capture(window, 640, 480);
    wrong = 0;
    for (std::size_t i = 0; i < want.size(); ++i) wrong += shown[i] != want[i];
    if (wrong != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(wrong, 0) << "pixels differing from the picture for the pointer at (440, 160)";
  x.RequestClose(window);
  const auto status = program.Wait(seconds(30));
  EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
}

// Indirect GLX (as over ssh -X) on a server that does not allow it: the
// server refuses the context, and the program says so in its one line.
TEST(RealSdl, AnXErrorPrintsTheErrorLineAndExits1) {
  XServer server;
  Process::Options options;
  options.env = {"DISPLAY=" + server.Name(), "LIBGL_ALWAYS_INDIRECT=1"};
  options.unsetEnv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_VIDEO_X11_FORCE_EGL"};
  options.captureStdout = true;
  Process program({kProgram}, options);
  const auto status = program.Wait(seconds(30));
  EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
  const std::string out = program.Stdout();
  EXPECT_EQ(OneLineStartingWith(out, "Error in CSDL::"), "");
  EXPECT_NE(out.find("the X server refused request"), std::string::npos) << out;
}

// The X server goes away under the running program: status 1 and the one
// line, not Xlib's message.
TEST(RealSdl, ALostXServerPrintsTheErrorLineAndExits1) {
  XServer server;
  Process::Options options;
  options.env = {"DISPLAY=" + server.Name()};
  options.unsetEnv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.captureStdout = true;
  Process program({kProgram}, options);
  {
    // The test's own connection is closed before the server goes.
    XDisplay x(server.Name());
    ASSERT_NE(x.WaitForWindowOf(program.Pid(), seconds(30)), None);
  }
  server.Kill();
  const auto status = program.Wait(seconds(30));
  EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
  const std::string out = program.Stdout();
  EXPECT_EQ(OneLineStartingWith(out, "Error in CSDL::"), "");
  EXPECT_NE(out.find("the connection to the X server \"" + server.Name() + "\" was lost"),
            std::string::npos)
      << out;
}

// A weston compositor of the test's own, on a socket in a private runtime
// folder: headless (no input seat), or in a window of an X server (with the
// X server's pointer and keyboard as its seat), with extra arguments.
class Weston {
 public:
  explicit Weston(const std::string& xDisplay = "", const std::vector<std::string>& extra = {}) {
    char folder[] = "/tmp/tessal2-wayland-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    runtime_ = folder;
    Process::Options options;
    options.env = {"XDG_RUNTIME_DIR=" + runtime_};
    if (xDisplay.empty()) {
      options.unsetEnv = {"DISPLAY"};
    } else {
      options.env.push_back("DISPLAY=" + xDisplay);
    }
    std::vector<std::string> argv = {
        "weston", xDisplay.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so",
        "--socket=tessal2", "--idle-time=0"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    server_ = std::make_unique<Process>(argv, options);
    const std::string socket = runtime_ + "/tessal2";
    for (int i = 0; i < 500 && access(socket.c_str(), F_OK) != 0 && server_->Running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ready_ = access(socket.c_str(), F_OK) == 0;
  }
  ~Weston() {
    server_.reset();
    std::error_code ignored;
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_, ignored);
  }
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  bool Ready() const { return ready_; }
  void Kill() {
    server_->Signal(SIGKILL);
    server_->Wait(seconds(10));
  }
  // The program's options for showing its window here and nowhere else.
  Process::Options ForProgram() const {
    Process::Options options;
    options.env = {"XDG_RUNTIME_DIR=" + runtime_, "WAYLAND_DISPLAY=tessal2"};
    options.unsetEnv = {"DISPLAY", "SDL_VIDEODRIVER"};
    options.captureStdout = true;
    return options;
  }

 private:
  std::string runtime_;
  std::unique_ptr<Process> server_;
  bool ready_ = false;
};

bool HaveWeston() { return std::system("command -v weston >/dev/null 2>&1") == 0; }

// Waits until the program's trace (SdlTrace.cpp) holds its first present,
// while it runs.
bool WaitForFirstPresent(const std::string& trace, Process& program,
                         std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    std::ifstream in(trace);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.find('P') != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end && program.Running());
  return false;
}

// SDL 2.26 would crash in SDL_Init under a compositor without a seat.  An
// empty DISPLAY is no X display.
TEST(RealSdl, UnderAWaylandCompositorWithoutASeatPrintsTheErrorLineAndExits1) {
  if (!HaveWeston()) GTEST_SKIP() << "weston is not installed";
  Weston weston;
  ASSERT_TRUE(weston.Ready()) << "weston did not start";
  for (const bool emptyDisplay : {false, true}) {
    SCOPED_TRACE(emptyDisplay ? "DISPLAY empty" : "DISPLAY unset");
    Process::Options options = weston.ForProgram();
    if (emptyDisplay) {
      options.unsetEnv.erase(
          std::find(options.unsetEnv.begin(), options.unsetEnv.end(), "DISPLAY"));
      options.env.emplace_back("DISPLAY=");
    }
    Process program({kProgram}, options);
    const auto status = program.Wait(seconds(30));
    EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
    EXPECT_EQ(
        OneLineStartingWith(program.Stdout(),
                            "Error in CSDL::Init : the Wayland compositor offers no input seat"),
        "");
  }
}

// A compositor that hangs up at once, as one dying during its start does:
// SDL 2.26 would crash in SDL_Init.
TEST(RealSdl, AWaylandCompositorThatHangsUpAtOncePrintsTheErrorLineAndExits1) {
  char folder[] = "/tmp/tessal2-hangup-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string socketPath = std::string(folder) + "/wayland-hangup";
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  // Accepts and closes every connection until the listener is shut down.
  std::thread hangUp([listener] {
    for (int client; (client = accept(listener, nullptr, nullptr)) >= 0;) close(client);
  });
  for (const bool emptyDisplay : {false, true}) {
    SCOPED_TRACE(emptyDisplay ? "DISPLAY empty" : "DISPLAY unset");
    Process::Options options;
    options.env = {std::string("XDG_RUNTIME_DIR=") + folder, "WAYLAND_DISPLAY=wayland-hangup"};
    options.unsetEnv = {"SDL_VIDEODRIVER"};
    if (emptyDisplay) {
      options.env.emplace_back("DISPLAY=");
    } else {
      options.unsetEnv.emplace_back("DISPLAY");
    }
    options.captureStdout = true;
    Process program({kProgram}, options);
    const auto status = program.Wait(seconds(30));
    EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
    EXPECT_EQ(OneLineStartingWith(program.Stdout(),
                                  "Error in CSDL::Init : the Wayland compositor closed the "
                                  "connection before it answered"),
              "");
  }
  shutdown(listener, SHUT_RDWR);
  hangUp.join();
  close(listener);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// A compositor that scales its output by 2 or 3, as on a high-density
// laptop screen: the window of 640 x 480 units has an output of a pixel per
// device pixel, every picture pixel is a whole block of them (the
// compositor would otherwise enlarge the picture with smoothing), and the
// pointer picks the picture pixel under it.  Weston runs in an X window of
// 640 x 480 units whose output the window fills (its kiosk shell), so that
// the X window's pixels are the window's.  Weston draws the cursor into
// them: each pointer's check leaves out the cursor's box, and the two
// pointers' boxes lie apart, so that every device pixel is checked.
TEST(RealSdl, OnADisplayScaledBy2Or3EveryDevicePixelShowsItsPicturePixel) {
  if (!HaveWeston()) GTEST_SKIP() << "weston is not installed";
  for (const int scale : {2, 3}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    // Larger than weston's window at 3x, so that the pointer can wait
    // outside it (in the corner, where XDisplay puts it) until weston has
    // drawn its first frame and the test moves it in.
    XServer server({}, "2048x1536x24");
    XDisplay x(server.Name());
    Weston weston(server.Name(), {"--scale=" + std::to_string(scale), "--width=640", "--height=480",
                                  "--shell=kiosk-shell.so"});
    ASSERT_TRUE(weston.Ready()) << "weston did not start";
    Process::Options options = weston.ForProgram();
    // The same window whether libdecor's plugins are installed or not: none.
    options.env.emplace_back("LIBDECOR_PLUGIN_DIR=/nonexistent");
    const std::string trace = ::testing::TempDir() + "tessal2-scaled-trace-" +
                              std::to_string(getpid()) + "-" + std::to_string(scale) + ".txt";
    std::remove(trace.c_str());
    options.env.push_back(std::string("LD_PRELOAD=") + TESSAL2_SDL_TRACE_LIB);
    options.env.push_back("TESSAL2_SDL_TRACE=" + trace);
    Process program({kProgram}, options);
    const Window root = DefaultRootWindow(x.Get());
    const int width = 640 * scale;
    const int height = 480 * scale;
    // Device pixels that differ from the picture's blocks, leaving out those
    // for which `skip` holds; -1 for no capture.
    const auto wrongPixels = [&](const std::vector<std::uint32_t>& picture, const auto& skip) {
      const auto shown = x.Capture(root, width, height);
      if (shown.empty()) return -1;
      int wrong = 0;
      for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < width; ++dx)
          wrong += !skip(dx, dy) && shown[static_cast<std::size_t>(dy) * width + dx] !=
                                        picture[(dy / scale) * 640 + dx / scale];
      return wrong;
    };
    // The program's own frame, not just weston's first: its first present
    // is done, and then weston shows something.  (The program's output is
    // read only once it has ended: reading waits for the end.)
    ASSERT_TRUE(WaitForFirstPresent(trace, program, seconds(60)))
        << "no present; the program "
        << (program.Running() ? "runs"
                              : DescribeStatus(program.Wait(seconds(0))) + ", printing \"" +
                                    program.Stdout() + "\"");
    const auto shows = [&] {
      const auto shown = x.Capture(root, width, height);
      return std::any_of(shown.begin(), shown.end(), [](std::uint32_t p) { return p != 0; });
    };
    const auto shownBy = std::chrono::steady_clock::now() + seconds(60);
    while (!shows() && std::chrono::steady_clock::now() < shownBy)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const auto& [px, py] : {std::pair{192, 265}, std::pair{440, 160}}) {
      SCOPED_TRACE("pointer on picture pixel (" + std::to_string(px) + ", " + std::to_string(py) +
                   ")");
      // The last device pixel of the unit: every pixel of it is the unit's.
      const int hotX = px * scale + scale - 1;
      const int hotY = py * scale + scale - 1;
      x.MovePointer(root, hotX, hotY);
      const std::vector<std::uint32_t> picture = reference::WindowPicture(px, py);
      // Each device pixel shows the picture pixel whose block it is in, but
      // for the cursor's box: 4 units above and left of its tip to 18 right
      // and 26 below (weston's cursor here is 14 x 22 units).
      const auto cursor = [&](int dx, int dy) {
        return dx >= hotX - 4 * scale && dx < hotX + 18 * scale && dy >= hotY - 4 * scale &&
               dy < hotY + 26 * scale;
      };
      const auto end = std::chrono::steady_clock::now() + seconds(60);
      int wrong;
      while ((wrong = wrongPixels(picture, cursor)) != 0 &&
             std::chrono::steady_clock::now() < end && program.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_EQ(wrong, 0) << "device pixels differing from the picture, each pixel a block of "
                          << scale << " x " << scale;
    }
    program.Signal(SIGTERM);
    const auto status = program.Wait(seconds(30));
    EXPECT_TRUE(ExitedWith(status, 0))
        << DescribeStatus(status) << ", printing \"" << program.Stdout() << "\"";
  }
}

// Under Wayland, SDL reports a lost compositor as a quit: the program tells
// it from a quit request, which still ends it with status 0.
TEST(RealSdl, ALostWaylandCompositorPrintsTheErrorLineAndExits1) {
  if (!HaveWeston()) GTEST_SKIP() << "weston is not installed";
  XServer server;
  for (const bool lost : {true, false}) {
    SCOPED_TRACE(lost ? "the compositor killed" : "SIGTERM");
    Weston weston(server.Name());
    ASSERT_TRUE(weston.Ready()) << "weston did not start";
    const std::string trace = ::testing::TempDir() + "tessal2-wayland-trace-" +
                              std::to_string(getpid()) + (lost ? "-lost" : "-term") + ".txt";
    std::remove(trace.c_str());
    Process::Options options = weston.ForProgram();
    options.env.push_back(std::string("LD_PRELOAD=") + TESSAL2_SDL_TRACE_LIB);
    options.env.push_back("TESSAL2_SDL_TRACE=" + trace);
    // Without libdecor: on a busy machine, libdecor 0.1.1 (Debian 12) can
    // deadlock on libwayland's lock inside SDL_PollEvent once the compositor
    // is gone (2 runs in 6, six at once on two busy cores, with or without
    // its plugins), and the program never learns of the loss.  This test is
    // of the program's own handling.
    options.env.emplace_back("SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=0");
    Process program({kProgram}, options);
    // Drawing: its first present is done, so the window is up.
    // (Its output is read only once it has ended: reading waits for the end.)
    ASSERT_TRUE(WaitForFirstPresent(trace, program, seconds(120)))
        << "no present; the program "
        << (program.Running() ? "runs"
                              : DescribeStatus(program.Wait(seconds(0))) + ", printing \"" +
                                    program.Stdout() + "\"");
    if (lost) {
      weston.Kill();
    } else {
      program.Signal(SIGTERM);
    }
    const auto status = program.Wait(seconds(30));
    const std::string out = program.Stdout();
    if (lost) {
      EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
      EXPECT_EQ(
          OneLineStartingWith(
              out, "Error in CSDL::PollEvent : the connection to the Wayland compositor was lost"),
          "");
    } else {
      EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
      EXPECT_EQ(out, "");
    }
  }
}

TEST_F(WindowTest, SigtermAndSigintEndItWithStatus0) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    auto program = Start();
    ASSERT_NE(x.WaitForWindowOf(program->Pid(), seconds(30)), None);
    program->Signal(signal);
    const auto status = program->Wait(seconds(30));
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
  }
}

}  // namespace

namespace {

TEST_F(WindowTest, ShowsTheExactPictureForThePointer) {
  std::unique_ptr<Process> program;
  const Window window = StartAndPlace(program);
  ASSERT_NE(window, None);
  const struct {
    int x, y;
  } pointers[] = {{320, 240}, {0, 0}, {639, 0}, {0, 479}, {639, 479}, {440, 160}, {192, 265}};
  for (const auto& p : pointers) {
    x.MovePointer(window, p.x, p.y);
    EXPECT_EQ(WaitForPicture(window, reference::WindowPicture(p.x, p.y)), 0)
        << "pixels differing from the picture for the pointer at (" << p.x << ", " << p.y << ")";
  }
  CloseAndExpectExit0(window, *program);
}

// A window manager can give the fixed-size window another size (fullscreen
// and tiling do): the picture is shown at the largest whole multiple that
// fits, centred on black, or as large as fits in a smaller window, and the
// pointer picks the c of the picture pixel under it.
TEST_F(WindowTest, AResizedWindowShowsThePictureOfThePixelUnderThePointer) {
  std::unique_ptr<Process> program;
  const Window window = StartAndPlace(program);
  ASSERT_NE(window, None);
  x.MoveWindow(window, 0, 0);  // room for 1280 x 960 on the server's screen
  const struct {
    int width, height;  // the window
    struct {
      int x, y, w, h;
    } view;                  // where the picture shows
    int pointerX, pointerY;  // in the window
    int x, y;                // the picture pixel under the pointer
  } cases[] = {
      {1280, 960, {0, 0, 1280, 960}, 881, 321, 440, 160},
      {1000, 700, {180, 110, 640, 480}, 372, 375, 192, 265},
      // Scaled by 0.6: no window pixel's centre is on a picture pixel's edge.
      {384, 300, {0, 6, 384, 288}, 192, 150, 320, 240},
      {640, 480, {0, 0, 640, 480}, 100, 400, 100, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    x.ResizeWindow(window, c.width, c.height);
    x.MovePointer(window, c.pointerX, c.pointerY);
    const std::vector<std::uint32_t> picture = reference::WindowPicture(c.x, c.y);
    // Each window pixel shows the picture pixel at its centre, or black.
    std::vector<std::uint32_t> want(static_cast<std::size_t>(c.width) * c.height, 0);
    for (int wy = c.view.y; wy < c.view.y + c.view.h; ++wy)
      for (int wx = c.view.x; wx < c.view.x + c.view.w; ++wx) {
        const int px = static_cast<int>((wx - c.view.x + 0.5) * 640 / c.view.w);
        const int py = static_cast<int>((wy - c.view.y + 0.5) * 480 / c.view.h);
        want[static_cast<std::size_t>(wy) * c.width + wx] = picture[py * 640 + px];
      }
    const auto end = std::chrono::steady_clock::now() + seconds(30);
    int wrong;
    do {
      wrong = Differences(x.Capture(window, c.width, c.height), want);
      if (wrong == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    EXPECT_EQ(wrong, 0) << "window pixels differing from the picture of (" << c.x << ", " << c.y
                        << ") at its place";
  }
  CloseAndExpectExit0(window, *program);
}

TEST_F(WindowTest, ANewPictureReplacesTheOldOneInBayerOrder) {
  std::unique_ptr<Process> program;
  const Window window = StartAndPlace(program);
  ASSERT_NE(window, None);
  const auto before = reference::WindowPicture(639, 479);
  const auto after = reference::WindowPicture(200, 240);  // c = -0.75: a slow picture
  x.MovePointer(window, 639, 479);
  ASSERT_EQ(WaitForPicture(window, before), 0);

  const auto bayer = reference::Bayer8();
  int phaseOfPass[64];
  for (int phase = 0; phase < 64; ++phase) phaseOfPass[bayer[phase / 8][phase % 8]] = phase;
  x.MovePointer(window, 200, 240);
  std::vector<int> shown;  // per capture: how many passes of the new picture it shows
  for (int capture = 0; capture < 400 && (shown.empty() || shown.back() < 64); ++capture) {
    const auto picture = x.Capture(window, 640, 480);
    // Each phase must show all of the old picture or all of the new one.
    bool isNew[64] = {};
    for (int phase = 0; phase < 64; ++phase) {
      int olds = 0, news = 0, neither = 0;
      for (int py = phase / 8; py < 480; py += 8)
        for (int px = phase % 8; px < 640; px += 8) {
          const auto i = static_cast<std::size_t>(px) + 640 * static_cast<std::size_t>(py);
          if (before[i] == after[i]) continue;
          olds += picture[i] == before[i];
          news += picture[i] == after[i];
          neither += picture[i] != before[i] && picture[i] != after[i];
        }
      ASSERT_EQ(neither, 0) << "capture " << capture << ", phase " << phase;
      ASSERT_TRUE(olds == 0 || news == 0)
          << "capture " << capture << ", phase " << phase << " half drawn";
      isNew[phase] = news > 0;
    }
    // The new phases must be the first passes of the Bayer order.
    int passes = 0;
    while (passes < 64 && isNew[phaseOfPass[passes]]) ++passes;
    int newPhases = 0;
    for (const bool b : isNew) newPhases += b;
    ASSERT_EQ(newPhases, passes) << "capture " << capture << ": not a prefix of the Bayer order";
    shown.push_back(passes);
  }
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 64) << "the new picture never completed";
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int n) { return n > 0 && n < 64; }))
      << "no partial picture was seen";
  CloseAndExpectExit0(window, *program);
}

TEST_F(WindowTest, ADragOutOfTheWindowUsesThePositionAsReported) {
  std::unique_ptr<Process> program;
  const Window window = StartAndPlace(program);
  ASSERT_NE(window, None);
  x.Focus(window);
  x.MovePointer(window, 100, 100);
  // The press comes once the pointer's move is taken, inside the window.
  ASSERT_EQ(WaitForPicture(window, reference::WindowPicture(100, 100)), 0);
  x.Button(true);
  const struct { int x, y; } outside[] = {{-250, -180}, {900, 700}, {-300, 700}, {930, -200}};
  for (const auto& p : outside) {
    x.MovePointer(window, p.x, p.y);
    EXPECT_EQ(WaitForPicture(window, reference::WindowPicture(p.x, p.y)), 0)
        << "pixels differing from the picture for the pointer dragged to (" << p.x << ", " << p.y
        << ")";
  }
  x.Button(false);
  CloseAndExpectExit0(window, *program);
}

// Positions in the window's bottom right corner, where pictures are quick:
// the flood measures the handling of events, not the render.
std::vector<std::pair<int, int>> Flood(int n) {
  std::vector<std::pair<int, int>> path;
  path.reserve(n);
  for (int i = 0; i < n; ++i) path.emplace_back(560 + i % 79, 400 + (i / 79) % 79);
  return path;
}

// What a trace shows of the polls: events taken by type, polls that found
// none, and the most polls between two presents while motions were waiting
// (from the first motion taken to the last).
struct TraceCounts {
  int motions = 0, quits = 0, others = 0, empty = 0, presents = 0;
  int mostPollsPerPassDuringTheFlood = 0;
};

TraceCounts Count(const std::string& trace) {
  TraceCounts n;
  const std::size_t first = trace.find('m'), last = trace.rfind('m');
  int polls = 0;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    switch (trace[i]) {
      case 'P':
        ++n.presents;
        polls = 0;
        continue;
      case 'm':
        ++n.motions;
        break;
      case 'q':
        ++n.quits;
        break;
      case '-':
        ++n.empty;
        break;
      default:
        ++n.others;
    }
    ++polls;
    if (first != std::string::npos && i > first && i <= last)
      n.mostPollsPerPassDuringTheFlood = std::max(n.mostPollsPerPassDuringTheFlood, polls);
  }
  return n;
}

TEST_F(WindowTest, AFloodOfMotionsIsTakenOnePerPassAndEndsOnTheLastPosition) {
  std::unique_ptr<Process> program;
  const Window window = StartAndPlace(program, Traced());
  ASSERT_NE(window, None);
  const auto path = Flood(3000);
  const auto last = reference::WindowPicture(path.back().first, path.back().second);
  const auto start = std::chrono::steady_clock::now();
  x.MovePointer(window, path);
  ASSERT_EQ(WaitForPicture(window, last, seconds(120)), 0) << "not the last position's picture";
  const double secondsTaken =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("motion_events_per_second", static_cast<int>(path.size() / secondsTaken));
  std::printf("%zu motion events taken in %.2f s: %.0f per second\n", path.size(), secondsTaken,
              path.size() / secondsTaken);
  CloseAndExpectExit0(window, *program);
  // Each pass takes one event and each cycle end one more: never more than
  // two polls between presents.  What SDL reads faster than that waits in a
  // short queue, the rest is refused but for the newest position.
  const TraceCounts n = Count(ReadTrace());
  EXPECT_GE(n.motions, 2);
  EXPECT_LE(n.motions, static_cast<int>(path.size()) + 1);  // and the entering pointer's
  EXPECT_LE(n.mostPollsPerPassDuringTheFlood, 2);
  EXPECT_GE(2 * n.presents + 2, n.motions);
  EXPECT_EQ(n.quits, 1);
}

TEST_F(WindowTest, ACloseQueuedBehindAFloodStillEndsItWithStatus0) {
  std::unique_ptr<Process> program;
  const Window window = StartAndPlace(program);
  ASSERT_NE(window, None);
  x.MovePointer(window, Flood(3000));
  CloseAndExpectExit0(window, *program);
}

// A burst that the program cannot take as it comes (it is stopped while the
// burst reaches the X server, so SDL reads it all at once), then a close or
// a SIGTERM: the program keeps SDL's queue short, so the close waits for no
// backlog.  Key taps never reach the program: its window asks for no keys.
// The motions cost SDL's reading of them, 0.8 s on two idle cores.  (This
// test runs alone: beside valgrind on two cores it would measure valgrind.)
TEST_F(WindowTest, ACloseOrSigtermAfterABurstEndsItPromptly) {
  enum class Burst { kMotions, kKeys };
  const struct {
    Burst burst;
    int n;
    bool sigterm;
  } cases[] = {{Burst::kMotions, 70000, false},
               {Burst::kMotions, 70000, true},
               {Burst::kKeys, 40000, false},
               {Burst::kKeys, 40000, true}};
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.n) +
                             (c.burst == Burst::kMotions ? " motions" : " key taps") +
                             (c.sigterm ? ", then SIGTERM" : ", then a close");
    SCOPED_TRACE(what);
    std::unique_ptr<Process> program;
    const Window window = StartAndPlace(program, Traced());
    ASSERT_NE(window, None);
    x.MovePointer(window, 600, 440);
    x.Focus(window);
    program->Signal(SIGSTOP);
    if (c.burst == Burst::kMotions) {
      x.MovePointer(window, Flood(c.n));
    } else {
      x.TapKeys(c.n);
    }
    if (!c.sigterm) x.RequestClose(window);
    XSync(x.Get(), False);
    const auto start = std::chrono::steady_clock::now();
    if (c.sigterm) program->Signal(SIGTERM);
    program->Signal(SIGCONT);
    const auto status = program->Wait(seconds(60));
    const double secondsTaken =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
    EXPECT_LT(secondsTaken, 2.0);
    const TraceCounts n = Count(ReadTrace());
    std::printf("%s: ended after %.2f s, having taken %d motions, %d other events and %d quit\n",
                what.c_str(), secondsTaken, n.motions, n.others, n.quits);
    EXPECT_EQ(n.quits, c.sigterm ? 0 : 1) << "a signal's quit comes from no SDL event";
    EXPECT_LE(n.motions + n.others, 2 * 256) << "more than a short backlog was queued";
  }
}

// Far more motions than the queue admits, then one to the centre: once input
// stops, the picture is the centre's, however many motions were refused.
TEST_F(WindowTest, AfterAHugeBurstThePictureSettlesOnThePointersLastPosition) {
  std::unique_ptr<Process> program;
  const Window window = StartAndPlace(program);
  ASSERT_NE(window, None);
  x.MovePointer(window, 600, 440);
  const long before = ResidentKiB(program->Pid());
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::pair<int, int>> path = Flood(200000);
  path.emplace_back(320, 240);
  x.MovePointer(window, path);
  XSync(x.Get(), False);
  ASSERT_EQ(WaitForPicture(window, reference::WindowPicture(320, 240), seconds(60)), 0)
      << "the picture is not the centre's";
  const double secondsTaken =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // It stays there: nothing older comes back.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(WaitForPicture(window, reference::WindowPicture(320, 240), seconds(1)), 0);
  const long after = ResidentKiB(program->Pid());
  std::printf(
      "200,000 motions and one to the centre: its picture after %.2f s; resident memory "
      "%ld KiB before, %ld KiB after\n",
      secondsTaken, before, after);
  // Xlib keeps the memory of the events it read (its own queue), so this is
  // a figure, not a check.
  RecordProperty("resident_kib_after_burst", static_cast<int>(after));
  CloseAndExpectExit0(window, *program);
}

// Started with descriptors 0, 1 and 2 closed, the program has them on
// /dev/null: an error line can never land in a file SDL opened.
TEST_F(WindowTest, StartedWithoutStandardDescriptorsItHasThemOnDevNull) {
  Process::Options options;
  options.closeFds = {0, 1, 2};
  std::unique_ptr<Process> program;
  const Window window = StartAndPlace(program, options);
  ASSERT_NE(window, None);
  for (int fd = 0; fd <= 2; ++fd) {
    char target[256] = {};
    const std::string link =
        "/proc/" + std::to_string(program->Pid()) + "/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    EXPECT_EQ(std::string(target, n > 0 ? n : 0), "/dev/null") << "descriptor " << fd;
  }
  CloseAndExpectExit0(window, *program);
}

TEST_F(WindowTest, UnderValgrindNoErrorsAndNoDefiniteLeaks) {
  const std::string log =
      ::testing::TempDir() + "tessal2-valgrind-" + std::to_string(getpid()) + ".log";
  // valgrind runs one thread at a time; Mesa's software rasterizer then does
  // best on the main thread alone (LP_NUM_THREADS=0) instead of spinning one
  // helper thread per core.
  auto program =
      Start({"env", "LP_NUM_THREADS=0", "valgrind", "--error-exitcode=99", "--leak-check=full",
             std::string("--suppressions=") + TESSAL2_SOURCE_DIR + "/tests/valgrind.supp",
             "--keep-debuginfo=yes", "--errors-for-leak-kinds=definite",
             "--show-leak-kinds=definite", "--log-file=" + log, kProgram});
  const Window window = x.WaitForWindowOf(program->Pid(), seconds(180));
  ASSERT_NE(window, None) << "no window under valgrind (is valgrind installed?); "
                          << DescribeStatus(program->Wait(seconds(0)));
  // Each picture complete before the next move (under valgrind a picture
  // takes seconds, more on a busy machine).
  for (const auto& p :
       {std::make_pair(320, 240), std::make_pair(10, 10), std::make_pair(600, 50)}) {
    x.MovePointer(window, p.first, p.second);
    EXPECT_EQ(WaitForPicture(window, reference::WindowPicture(p.first, p.second), seconds(300)), 0)
        << "under valgrind, pixels differing from the picture for (" << p.first << ", " << p.second
        << ")";
  }
  x.RequestClose(window);
  const auto status = program->Wait(seconds(180));
  std::ifstream in(log);
  std::string summary, line;
  while (std::getline(in, line))
    if (line.find("ERROR SUMMARY") != std::string::npos ||
        line.find("definitely lost") != std::string::npos)
      summary += line + "\n";
  RecordProperty("valgrind", summary);
  std::printf("%s", summary.c_str());
  EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << "; valgrind log: " << log << "\n"
                                     << summary;
}

// Random pointer moves for TESSAL2_SOAK_SECONDS (60 by default), then a
// close: resident memory after the first tenth must not grow.
TEST_F(WindowTest, SoakUnderRandomMovesKeepsMemoryFlat) {
  const char* setting = std::getenv("TESSAL2_SOAK_SECONDS");
  const int duration = setting != nullptr ? std::max(10, std::atoi(setting)) : 60;
  std::unique_ptr<Process> program;
  const Window window = StartAndPlace(program);
  ASSERT_NE(window, None);
  std::mt19937 random(7);
  std::vector<long> samples;  // KiB, one per second
  const auto start = std::chrono::steady_clock::now();
  for (int second = 0; second < duration; ++second) {
    std::vector<std::pair<int, int>> moves;
    moves.reserve(50);
    for (int i = 0; i < 50; ++i)
      moves.emplace_back(static_cast<int>(random() % 640), static_cast<int>(random() % 480));
    for (const auto& m : moves) {
      x.MovePointer(window, m.first, m.second);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    samples.push_back(ResidentKiB(program->Pid()));
    ASSERT_TRUE(program->Running()) << "the program ended after " << second << " s";
  }
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::size_t warm = std::max<std::size_t>(1, samples.size() / 10);
  const long afterWarmUp = *std::max_element(samples.begin(), samples.begin() + warm);
  const long peak = *std::max_element(samples.begin() + warm, samples.end());
  std::printf("soak %.0f s: resident %ld KiB after warm-up, %ld KiB at the end, peak %ld KiB\n",
              elapsed, afterWarmUp, samples.back(), peak);
  RecordProperty("rss_kib_after_warm_up", static_cast<int>(afterWarmUp));
  RecordProperty("rss_kib_peak", static_cast<int>(peak));
  // A page or two of allocator slack, nothing that grows with time.
  EXPECT_LE(peak, afterWarmUp + 512) << "resident memory grew during the soak";
  CloseAndExpectExit0(window, *program);
}

}  // namespace
