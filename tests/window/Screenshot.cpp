// Takes a screenshot of the real program in a virtual X server: moves the
// pointer onto a picture pixel, lets the picture complete, and writes what
// the window shows as a PNG.  With a scale, the window is expected at that
// multiple (a Windows program on a display at 200 %, say), and the pointer
// goes onto the last device pixel of the picture pixel's block.
//
//   tessal2_screenshot <tessal2> <out.png> <x> <y> [scale]

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Png.h"
#include "window/Process.h"
#include "window/XDisplay.h"

int main(int argc, char* argv[]) {
  const int scale = argc == 6 ? std::atoi(argv[5]) : 1;
  if ((argc != 5 && argc != 6) || scale < 1 || scale > 3) {
    std::fprintf(stderr, "usage: %s <tessal2> <out.png> <x> <y> [scale: 1 to 3]\n", argv[0]);
    return 2;
  }
  const int width = 640 * scale;
  const int height = 480 * scale;
  XServer server({}, "2560x1920x24");
  XDisplay x(server.Name());
  Process::Options options;
  options.env = {"DISPLAY=" + server.Name()};
  Process program({argv[1]}, options);
  const Window window = x.WaitForWindowOf(program.Pid(), std::chrono::seconds(30));
  if (window == None) {
    std::fprintf(stderr, "no window appeared\n");
    return 1;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x.Get(), window, &attributes) || attributes.width != width ||
      attributes.height != height) {
    std::fprintf(stderr, "the window is %d x %d, not %d x %d\n", attributes.width,
                 attributes.height, width, height);
    x.RequestClose(window);
    program.Wait(std::chrono::seconds(10));
    return 1;
  }
  x.MovePointer(window, std::atoi(argv[3]) * scale + scale - 1,
                std::atoi(argv[4]) * scale + scale - 1);
  std::this_thread::sleep_for(std::chrono::seconds(2));  // many complete cycles
  const std::vector<std::uint32_t> picture = x.Capture(window, width, height);
  x.RequestClose(window);
  if (picture.empty() || !WritePng(argv[2], picture, width, height)) {
    std::fprintf(stderr, "cannot capture the window into %s\n", argv[2]);
    return 1;
  }
  return program.Wait(std::chrono::seconds(10)) ? 0 : 1;
}
