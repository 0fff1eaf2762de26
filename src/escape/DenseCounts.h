#pragma once

// Escape counts of a dense picture: the window's plane sampled k times
// finer (k = 1 to 8), 640 k x 480 k pixels, by the render pass's kernels.
// Pixel (X, Y) starts at ((X - 320 k) * 4 / (640 k), (Y - 240 k) * 4 / (640 k)),
// one rounding of an exact ratio, so pixel (k x, k y) starts where window
// pixel (x, y) does and has its count, at every scale.

#include <cstdint>
#include <vector>

#include "escape/Complex.h"
#include "escape/EscapeCounts.h"
#include "escape/Trap.h"

namespace escape {

constexpr int kMaxDenseScale = 8;

// The plane coordinate of dense column (or row) n at scale k, whose centre
// is column (or row) `centre` of the window: 320 across, 240 down.
double DenseCoordinate(int n, int centre, int scale);

// A dense picture's counts, computed band by band from the top, so that a
// picture of any size needs only a band in memory.
class DenseCounts {
 public:
  // The kernel may be any of Kernels() that the CPU runs; the fastest by
  // default.
  DenseCounts(int scale, CComplex c, Isa isa = Best());

  int Width() const { return 640 * scale_; }
  int Height() const { return 480 * scale_; }
  // Rows [first, first + rows) into counts, row by row, Width() counts each;
  // rows at most kRows (a kernel's call).
  void Rows(int first, int rows, std::uint16_t* counts) const;

 private:
  int scale_;
  CComplex c_;
  Isa isa_;
  Trap trap_;
  std::vector<double> re_;  // every column's plane coordinate
};

}  // namespace escape
