/*
 * Counts a view's grid refined scale times: the constructor fixes the column coordinates and the
 * trap once, then Rows adds its band's row coordinates and runs the kernel.
 */
#include "escape/DenseCounts.h"

#include <algorithm>

namespace escape {

DenseCounts::DenseCounts(const View& view, int scale, CComplex c, Isa isa)
    : scale_(scale),
      top_(view.oy * scale),
      fine_(view.Scale() * scale),
      c_(c),
      isa_(isa),
      trap_(FindTrap(c.re, c.im)) {
  re_.resize(static_cast<std::size_t>(Width()));
  // With ox = 100 and scale 2, column 0 is fine column 200.
  const std::int64_t left = view.ox * scale;
  for (int x = 0; x < Width(); ++x) re_[x] = DenseCoordinate(left + x, 320, fine_);
}

void DenseCounts::Rows(int first, int rows, std::uint16_t* counts) const {
  // Rows beyond kRows would overrun im; their counts stay unwritten.
  rows = std::min(rows, kRows);
  double im[kRows];
  for (int row = 0; row < rows; ++row) im[row] = DenseCoordinate(top_ + first + row, 240, fine_);
  // A kernel takes kColumns columns at a time: the row is cut into blocks.
  std::uint16_t block[kPixels];
  const int width = Width();
  // Count reads kColumns coordinates per call, so width must be a multiple of it.
  for (int start = 0; start < width; start += kColumns) {
    Count(isa_, re_.data() + start, im, c_.re, c_.im, block, rows, &trap_);
    for (int row = 0; row < rows; ++row)
      std::copy(block + kColumns * row, block + kColumns * (row + 1),
                counts + static_cast<std::size_t>(width) * row + start);
  }
}

}  // namespace escape
