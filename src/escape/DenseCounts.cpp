#include "escape/DenseCounts.h"

#include <algorithm>

namespace escape {

double DenseCoordinate(int n, int centre, int scale) {
  // (n - centre k) * 4 is an integer far below 2^53, and so is 640 k: the
  // division is the only rounding.
  const double offset = (static_cast<double>(n) - static_cast<double>(centre) * scale) * 4;
  return offset / (640.0 * scale);
}

DenseCounts::DenseCounts(int scale, CComplex c, Isa isa)
    : scale_(scale), c_(c), isa_(isa), trap_(FindTrap(c.re, c.im)) {
  re_.resize(static_cast<std::size_t>(Width()));
  for (int x = 0; x < Width(); ++x) re_[x] = DenseCoordinate(x, 320, scale_);
}

void DenseCounts::Rows(int first, int rows, std::uint16_t* counts) const {
  rows = std::min(rows, kRows);
  double im[kRows];
  for (int row = 0; row < rows; ++row) im[row] = DenseCoordinate(first + row, 240, scale_);
  // A kernel takes kColumns columns at a time: the row is cut into blocks.
  std::uint16_t block[kPixels];
  const int width = Width();
  for (int start = 0; start < width; start += kColumns) {
    Count(isa_, re_.data() + start, im, c_.re, c_.im, block, rows, &trap_);
    for (int row = 0; row < rows; ++row)
      std::copy(block + kColumns * row, block + kColumns * (row + 1),
                counts + static_cast<std::size_t>(width) * row + start);
  }
}

}  // namespace escape
