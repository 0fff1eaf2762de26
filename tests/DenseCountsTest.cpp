// Dense pictures, by every kernel the build has and this CPU runs, against
// the straightforward loop written in the tests: whole pictures at scales 2
// and 3, and at scale 8 every pixel (8 x, 8 y) equal to window pixel (x, y).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Reference.h"
#include "escape/DenseCounts.h"

namespace {

using escape::Isa;

std::vector<Isa> RunnableKernels() {
  std::vector<Isa> isas;
  for (const Isa isa : escape::Kernels())
    if (escape::Supported(isa)) isas.push_back(isa);
  return isas;
}

// Builds that run many times slower (an emulator, the sanitizers) check
// every seventh band of rows: another CPU's arithmetic shows in any.
int BandStep() { return std::getenv("TESSAL2_SLOW_BUILD") != nullptr ? 7 : 1; }

TEST(DenseCounts, WholePicturesAtScales2And3EqualTheWrittenComputation) {
  const struct {
    int x, y;  // the window pixel whose c it is
  } pointers[] = {{192, 265}, {300, 359}};
  for (const int k : {2, 3}) {
    for (const auto& p : pointers) {
      const reference::Point c = reference::Plane(p.x, p.y);
      for (const Isa isa : RunnableKernels()) {
        SCOPED_TRACE(std::string(escape::Name(isa)) + ", scale " + std::to_string(k) + ", c of (" +
                     std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
        const escape::DenseCounts dense(k, {c.re, c.im}, isa);
        ASSERT_EQ(dense.Width(), 640 * k);
        ASSERT_EQ(dense.Height(), 480 * k);
        std::vector<std::uint16_t> band(static_cast<std::size_t>(dense.Width()) * escape::kRows);
        int wrong = 0;
        std::string first;
        for (int top = 0; top < dense.Height(); top += escape::kRows * BandStep()) {
          dense.Rows(top, escape::kRows, band.data());
          for (int r = 0; r < escape::kRows; ++r)
            for (int X = 0; X < dense.Width(); ++X) {
              const int want = reference::EscapeSteps(reference::DensePlane(X, top + r, k), c);
              const int got = band[static_cast<std::size_t>(r) * dense.Width() + X];
              if (got != want && wrong++ == 0)
                first = "(" + std::to_string(X) + ", " + std::to_string(top + r) +
                        "): " + std::to_string(got) + " steps instead of " + std::to_string(want);
            }
        }
        EXPECT_EQ(wrong, 0) << "first " << first;
      }
    }
  }
}

// Pixel (k x, k y) starts where window pixel (x, y) does, at every scale:
// at 8, the 307,200 of them against the window's picture.
TEST(DenseCounts, AtScale8EveryEighthPixelIsTheWindowsPixel) {
  const reference::Point c = reference::Plane(192, 265);
  std::vector<int> window(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) window[x + 640 * y] = reference::EscapeSteps(x, y, c);
  for (const Isa isa : RunnableKernels()) {
    SCOPED_TRACE(escape::Name(isa));
    const escape::DenseCounts dense(8, {c.re, c.im}, isa);
    std::vector<std::uint16_t> row(static_cast<std::size_t>(dense.Width()));
    int wrong = 0;
    for (int y = 0; y < 480; y += BandStep()) {
      dense.Rows(8 * y, 1, row.data());
      for (int x = 0; x < 640; ++x) wrong += row[8 * x] != window[x + 640 * y];
    }
    EXPECT_EQ(wrong, 0) << "pixels (8 x, 8 y) other than the window's";
  }
}

// Dense column k x (row k y) has window column x's (row y's) coordinate to
// the last bit at every scale, beyond the window too.
TEST(DenseCounts, EveryKthCoordinateIsTheWindowsAtEveryScale) {
  for (int k = 1; k <= escape::kMaxDenseScale; ++k)
    for (int n = -700; n < 1400; ++n) {
      ASSERT_EQ(escape::DenseCoordinate(k * n, 320, k), reference::Plane(n, 0).re)
          << n << ", " << k;
      ASSERT_EQ(escape::DenseCoordinate(k * n, 240, k), reference::Plane(0, n).im)
          << n << ", " << k;
    }
  EXPECT_EQ(escape::DenseCoordinate(0, 320, 8), -2.0);
  EXPECT_EQ(escape::DenseCoordinate(0, 240, 8), -1.5);
  EXPECT_EQ(escape::DenseCoordinate(2560, 320, 8), 0.0);
}

}  // namespace
