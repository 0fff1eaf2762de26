// Compares a PNG of the window with the exact picture for a pointer
// position, as written in the tests; exit status 0 if every pixel matches.
// A PNG of 1280 x 960 or 1920 x 1440 shows the picture at 2x or 3x, each
// picture pixel a block of device pixels.
//
//   tessal2_check_picture <picture.png> <x> <y>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Png.h"
#include "Reference.h"

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <picture.png> <x> <y>\n", argv[0]);
    return 2;
  }
  std::vector<std::uint32_t> shown;
  int width = 0, height = 0;
  if (!ReadPng(argv[1], shown, width, height) || width % 640 != 0 || width == 0 ||
      width * 3 != height * 4) {
    std::fprintf(stderr, "%s is no PNG of 640 x 480 or a whole multiple\n", argv[1]);
    return 1;
  }
  const int scale = width / 640;
  const auto palette = reference::Palette();
  const std::vector<std::uint32_t> want =
      reference::Picture(reference::Plane(std::atoi(argv[2]), std::atoi(argv[3])), palette.data());
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      wrong += shown[static_cast<std::size_t>(y) * width + x] !=
               (want[static_cast<std::size_t>(y / scale) * 640 + x / scale] & 0xFFFFFF);
  std::printf("%s: %d of %zu pixels differ from the picture for the pointer at (%s, %s), at %dx\n",
              argv[1], wrong, shown.size(), argv[2], argv[3], scale);
  return wrong == 0 ? 0 : 1;
}
