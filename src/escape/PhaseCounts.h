#pragma once

// The counts of one phase of the picture for c, from the fastest kernel,
// with half of the picture copied from the other half, its exact point
// mirror.  The counts of the current cycle's c are kept (phase 0 starts
// afresh), so any order of calls gives what computing each phase anew would.

#include <cstdint>

#include "escape/Complex.h"

namespace escape {

// counts[column + 80 * row] of phase (px, py), px and py 0..7; valid until
// the next call.
const std::uint16_t* PhaseCounts(int px, int py, CComplex c);

}  // namespace escape
