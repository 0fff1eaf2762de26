#pragma once

// Escape counts of a dense picture: a view's frame sampled k times finer
// (k = 1 to 8), 640 k x 480 k pixels, by the render pass's kernels.  Of the
// whole window's view, pixel (X, Y) starts at
// ((X - 320 k) * 4 / (640 k), (Y - 240 k) * 4 / (640 k)), one rounding of an
// exact ratio, so pixel (k x, k y) starts where window pixel (x, y) does and
// has its count, at every scale; of a view at level n with (ox, oy), the
// same at scale k 2^n from pixel (k ox, k oy).

#include <cstdint>
#include <vector>

#include "escape/Complex.h"
#include "escape/EscapeCounts.h"
#include "escape/Trap.h"
#include "escape/View.h"

namespace escape {

constexpr int kMaxDenseScale = 8;

// A dense picture's counts, computed band by band from the top, so that a
// picture of any size needs only a band in memory.
class DenseCounts {
 public:
  // The kernel may be any of Kernels() that the CPU runs; the fastest by
  // default.
  DenseCounts(int scale, CComplex c, Isa isa = Best())
      : DenseCounts(View::Whole(), scale, c, isa) {}
  DenseCounts(const View& view, int scale, CComplex c, Isa isa = Best());

  int Width() const { return 640 * scale_; }
  int Height() const { return 480 * scale_; }
  // Rows [first, first + rows) into counts, row by row, Width() counts each;
  // rows at most kRows (a kernel's call).
  void Rows(int first, int rows, std::uint16_t* counts) const;

 private:
  int scale_;
  std::int64_t top_;   // row 0's in the grid of scale_ 2^level
  std::int64_t fine_;  // scale_ 2^level
  CComplex c_;
  Isa isa_;
  Trap trap_;
  std::vector<double> re_;  // every column's plane coordinate
};

}  // namespace escape
