#pragma once

#include "display/CColor.h"
#include "escape/Complex.h"
#include "escape/View.h"

// The colour of a pixel whose point took `steps` steps: palette[steps], or
// opaque black for one that never escaped (256).
inline CColor CountColour(int steps, const CColor* palette) {
  return steps == escape::kMaxSteps ? CColor(0, 0, 0, 255) : palette[steps];
}

// Computes the escape-time colour of the pixel at (phaseX, phaseY) in every
// 8 x 8 cell of the 640 x 480 picture, 4800 pixels, for z -> z * z + c, and
// stores each in screen.  palette[i] colours a pixel that escaped after i
// steps; one that stays within radius 4 for 256 steps is opaque black.
// phaseX and phaseY are 0..7.  The counts come from escape::PhaseCounts
// (the vector kernels and the picture's mirror symmetry), each
// bit-identical to RenderPassReference's; the pass turns them into colours.
// The pixels are those of a view (the whole window's by default).
void RenderPass(int phaseX, int phaseY, CComplex c, const CColor* palette,
                const escape::View& view = escape::View::Whole());

// The same pass as the straightforward loop over the pixels, one at a time.
void RenderPassReference(int phaseX, int phaseY, CComplex c, const CColor* palette,
                         const escape::View& view = escape::View::Whole());
