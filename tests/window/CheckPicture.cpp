// Compares a PNG of the window with the exact picture for a pointer
// position, as written in the tests; exit status 0 if every pixel matches.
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
  if (!ReadPng(argv[1], shown, width, height) || width != 640 || height != 480) {
    std::fprintf(stderr, "%s is no 640 x 480 PNG\n", argv[1]);
    return 1;
  }
  const auto palette = reference::Palette();
  const std::vector<std::uint32_t> want =
      reference::Picture(reference::Plane(std::atoi(argv[2]), std::atoi(argv[3])), palette.data());
  int wrong = 0;
  for (std::size_t i = 0; i < want.size(); ++i) wrong += shown[i] != (want[i] & 0xFFFFFF);
  std::printf("%s: %d of %zu pixels differ from the picture for the pointer at (%s, %s)\n", argv[1],
              wrong, want.size(), argv[2], argv[3]);
  return wrong == 0 ? 0 : 1;
}
