#pragma once

// The counts of one phase of the picture for c in a view, from the fastest
// kernel, with half of the picture copied from the other half where the
// view is centred on 0, its exact point mirror.  The counts of the current
// cycle's c and view are kept (phase 0 starts afresh), so any order of
// calls gives what computing each phase anew would.

#include <cstdint>

#include "escape/Complex.h"
#include "escape/View.h"

namespace escape {

// The counts of phase (px, py), px and py 0..7, valid until the next call:
// the count of column i, row j is counts[i + 80 j], or where reversed is
// set, counts[kPixels - 1 - (i + 80 j)].  Reversed counts are the mirror
// phase's own, which every pixel of the phase shares with its partner.
struct Counts {
  const std::uint16_t* counts;
  bool reversed;
};
Counts PhaseCounts(int px, int py, CComplex c, const View& view = View::Whole());

}  // namespace escape
