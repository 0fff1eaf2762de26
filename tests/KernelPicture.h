#pragma once

// A whole picture's counts from a kernel, phase after phase as the render
// pass computes them (with c's trap), row by row.

#include <cstdint>
#include <vector>

#include "Reference.h"
#include "escape/EscapeCounts.h"
#include "escape/View.h"

inline std::vector<int> KernelCounts(escape::Isa isa, reference::Point c,
                                     const escape::View& view = escape::View::Whole()) {
  std::vector<int> picture(640 * 480);
  double re[escape::kColumns], im[escape::kRows];
  std::uint16_t counts[escape::kPixels];
  const escape::Trap trap = escape::FindTrap(c.re, c.im);
  for (int p = 0; p < 64; ++p) {
    escape::PhasePoints(view, p % 8, p / 8, re, im);
    escape::Count(isa, re, im, c.re, c.im, counts, escape::kRows, &trap);
    for (int j = 0; j < escape::kPixels; ++j)
      picture[p % 8 + 8 * (j % escape::kColumns) + 640 * (p / 8 + 8 * (j / escape::kColumns))] =
          counts[j];
  }
  return picture;
}
