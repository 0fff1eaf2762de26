// Takes a screenshot of the real program in a virtual X server: moves the
// pointer to a window position, lets the picture complete, and writes what
// the window shows as a PNG.
//
//   tessal2_screenshot <tessal2> <out.png> <x> <y>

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
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <tessal2> <out.png> <x> <y>\n", argv[0]);
    return 2;
  }
  XServer server;
  XDisplay x(server.Name());
  Process::Options options;
  options.env = {"DISPLAY=" + server.Name()};
  Process program({argv[1]}, options);
  const Window window = x.WaitForWindowOf(program.Pid(), std::chrono::seconds(30));
  if (window == None) {
    std::fprintf(stderr, "no window appeared\n");
    return 1;
  }
  x.MovePointer(window, std::atoi(argv[3]), std::atoi(argv[4]));
  std::this_thread::sleep_for(std::chrono::seconds(2));  // many complete cycles
  const std::vector<std::uint32_t> picture = x.Capture(window, 640, 480);
  x.RequestClose(window);
  if (picture.empty() || !WritePng(argv[2], picture, 640, 480)) {
    std::fprintf(stderr, "cannot capture the window into %s\n", argv[2]);
    return 1;
  }
  return program.Wait(std::chrono::seconds(10)) ? 0 : 1;
}
