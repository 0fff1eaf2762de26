// The real program with the real SDL 2: in an X window under a virtual X
// server of the test's own, and with SDL's dummy video driver, which has no
// accelerated renderer.

// GoogleTest comes before Xlib, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "window/Process.h"
#include "window/XDisplay.h"

namespace {

using std::chrono::seconds;

const std::string kProgram = TESSAL2_EXE;

bool ExitedWith(std::optional<int> status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

TEST(RealSdl, WithoutAnAcceleratedRendererPrintsTheErrorAndExits1) {
  Process::Options options;
  options.env = {"SDL_VIDEODRIVER=dummy"};
  options.captureStdout = true;
  Process program({kProgram}, options);
  const auto status = program.Wait(seconds(30));
  const std::string out = program.Stdout();
  EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
  // One line: the method's name, then SDL's reason.
  const std::string prefix = "Error in CSDL::CreateRenderer : ";
  EXPECT_TRUE(out.size() > prefix.size() + 1 && out.compare(0, prefix.size(), prefix) == 0 &&
              out.find('\n') == out.size() - 1)
      << "standard output was: \"" << out << "\"";
}

class WindowTest : public ::testing::Test {
 protected:
  XServer server;
  XDisplay x{server.Name()};

  std::unique_ptr<Process> Start() {
    Process::Options options;
    options.env = {"DISPLAY=" + server.Name()};
    return std::make_unique<Process>(std::vector<std::string>{kProgram}, options);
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
