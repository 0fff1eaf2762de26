#pragma once

#include <cstdint>

#include "display/CColor.h"

// The colour of a pixel that escaped after i steps, for i in 0..255.  Built
// once by BuildPalette before the first pass, then only read.
extern CColor palette[256];

// The 8 x 8 Bayer matrix, row by row (row = y offset in a cell, column = x
// offset): the pass, 0..63, in which each offset of a cell is computed.
extern const std::uint8_t kBayerOrder[64];

// Fills the red, green and blue of every palette entry from three sine
// waves; alpha stays 255.
void BuildPalette();
