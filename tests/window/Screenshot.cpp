// Takes a screenshot of the real program in a virtual X server: moves the
// pointer onto a picture pixel, waits until the window shows that pixel's
// exact picture (complete, every pixel of this c: the computation as
// written in the tests), and writes what the window shows as a PNG.  If it
// never does within two minutes, it writes the last capture all the same,
// says how many pixels differ and exits 1.  With a scale, the window is expected at that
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
#include "Reference.h"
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
  const int px = std::atoi(argv[3]);
  const int py = std::atoi(argv[4]);
  x.MovePointer(window, px * scale + scale - 1, py * scale + scale - 1);
  // Each picture pixel a block of scale x scale device pixels.
  const std::vector<std::uint32_t> exact = reference::WindowPicture(px, py);
  std::vector<std::uint32_t> want(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      want[static_cast<std::size_t>(y) * width + x] = exact[(y / scale) * 640 + x / scale];
  // Under wine at 3x on a busy machine a cycle can take seconds: wait for
  // the picture itself, never for a time.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::vector<std::uint32_t> picture;
  long wrong = -1;
  do {
    picture = x.Capture(window, width, height);
    if (picture.size() == want.size()) {
      wrong = 0;
      for (std::size_t i = 0; i < want.size(); ++i) wrong += picture[i] != want[i];
      if (wrong == 0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  x.RequestClose(window);
  if (picture.empty() || !WritePng(argv[2], picture, width, height)) {
    std::fprintf(stderr, "cannot capture the window into %s\n", argv[2]);
    return 1;
  }
  if (wrong != 0) {
    std::fprintf(stderr,
                 "after 120 s the window still showed %ld of %zu pixels other than the picture "
                 "of (%d, %d); the last capture is in %s\n",
                 wrong, want.size(), px, py, argv[2]);
    program.Wait(std::chrono::seconds(10));
    return 1;
  }
  return program.Wait(std::chrono::seconds(10)) ? 0 : 1;
}
