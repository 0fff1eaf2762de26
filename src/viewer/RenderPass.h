#pragma once

#include <cmath>

#include "display/CColor.h"

// A complex number with just what z -> z * z + c needs.  Every operation
// rounds each component it stores to a double, in the order written.
class CComplex {
 public:
  CComplex(double re, double im) : re(re), im(im) {}
  CComplex(const CComplex&) = default;

  // Assignment gives nothing: z = z * z + c is a statement, never a value.
  void operator=(CComplex r) {  // NOLINT(misc-unconventional-assign-operator)
    re = r.re;
    im = r.im;
  }
  CComplex operator+(CComplex r) const { return {re + r.re, im + r.im}; }
  CComplex operator*(CComplex r) const { return {re * r.re - im * r.im, im * r.re + re * r.im}; }
  // Squared magnitude.
  double Norm() const { return re * re + im * im; }
  double Abs() const { return std::sqrt(re * re + im * im); }

  double re;
  double im;
};

// The window is 640 x 480 pixels at 160 pixels per unit, centred on the
// origin: pixel or pointer position (x, y) stands for
// ((x - 320) * 4 / 640, (y - 240) * 4 / 640).  Converting before subtracting
// keeps any reported pointer position, however far out, exact.
inline CComplex PlanePoint(int x, int y) {
  return {(static_cast<double>(x) - 320) * 4 / 640, (static_cast<double>(y) - 240) * 4 / 640};
}

// Computes the escape-time colour of the pixel at (phaseX, phaseY) in every
// 8 x 8 cell of the 640 x 480 picture, 4800 pixels, for z -> z * z + c, and
// stores each in screen.  palette[i] colours a pixel that escaped after i
// steps; one that stays within radius 4 for 256 steps is opaque black.
// phaseX and phaseY are 0..7.  Computes many pixels at once on the CPU's
// vector unit, each bit-identical to RenderPassReference, and copies half
// of the picture from the other half, which is its exact point mirror: the
// counts of the current cycle's c are kept (phase 0 starts afresh), so
// any order of calls gives the same pixels.
void RenderPass(int phaseX, int phaseY, CComplex c, const CColor* palette);

// The same pass as the straightforward loop over the pixels, one at a time.
void RenderPassReference(int phaseX, int phaseY, CComplex c, const CColor* palette);
