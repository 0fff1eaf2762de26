#pragma once

// The plane arithmetic of the picture: complex numbers with just what
// z -> z * z + c needs, the plane point of a window position, and the
// straightforward loop for one point, which every kernel must equal.

#include <cmath>

// A complex number.  Every operation rounds each component it stores to a
// double, in the order written.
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

namespace escape {

constexpr int kMaxSteps = 256;

// The steps z takes under z -> z * z + c while its squared magnitude is at
// most 16, at most 256: the written computation of a pixel's count.  A NaN
// magnitude compares false and ends the loop like an escape.
inline int Steps(CComplex z, CComplex c) {
  int i = 0;
  while (z.Norm() <= 16 && i < kMaxSteps) {
    ++i;
    z = z * z + c;
  }
  return i;
}

}  // namespace escape
