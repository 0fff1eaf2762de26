#pragma once

// Whole pictures pinned by hashes computed once, in strict IEEE double
// arithmetic (x86-64, SSE2, no contraction), by the straightforward loop of
// Reference.h; PinnedPicturesTest.cpp prints the table again with
// --gtest_also_run_disabled_tests --gtest_filter='*PrintTable'.  Checking
// against numbers, rather than against code built by the same compiler,
// catches a build whose arithmetic drifts: fused multiply-add, x87
// intermediates, fast-math.  Positions found sensitive to these were found
// by searching the pointer grid with such builds.

#include <climits>
#include <cstdint>

namespace pinned {

// FNV-1a, 64 bits.
class Hash {
 public:
  void Add(std::uint8_t byte) {
    value_ ^= byte;
    value_ *= 1099511628211ull;
  }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 14695981039346656037ull;
};

struct Picture {
  int x, y;              // the pointer position that gives c
  std::uint64_t counts;  // each pixel's escape count, 2 bytes little-endian, row by row
  std::uint64_t rgb;     // each pixel's red, green and blue bytes, row by row
  const char* why;
};

// clang-format off
constexpr Picture kPictures[] = {
#include "PinnedPictures.inc"
};
// clang-format on

// Dense pictures (the window's plane sampled `scale` times finer), pinned
// the same way; the web page's test saves them and checks these numbers.
struct DensePicture {
  int x, y;  // the pointer position that gives c
  int scale;
  std::uint64_t rgb;  // each pixel's red, green and blue bytes, row by row
  const char* why;
};

// clang-format off
constexpr DensePicture kDensePictures[] = {
#include "PinnedDensePictures.inc"
};
// clang-format on

// Deep views: the window's frame of the plane sampled 2^level times
// finer, its top left pixel at (ox, oy) of that grid, for the c of window
// pixel (x, y); the native tests, the Windows build under wine and the web
// page check these numbers.
struct ViewPicture {
  int x, y;  // the window pixel whose c it is
  int level;
  long long ox, oy;
  std::uint64_t counts;  // as Picture's
  std::uint64_t rgb;
  const char* why;
};

// clang-format off
constexpr ViewPicture kViewPictures[] = {
#include "PinnedViewPictures.inc"
};
// clang-format on

// A deep view saved larger, as the dense pictures are pinned: the web
// page's test saves it and checks the number.
struct ViewDensePicture {
  int x, y;  // the window pixel whose c it is
  int level;
  long long ox, oy;
  int scale;
  std::uint64_t rgb;
  const char* why;
};

// clang-format off
constexpr ViewDensePicture kViewDensePictures[] = {
#include "PinnedViewDensePictures.inc"
};
// clang-format on

}  // namespace pinned
