#include "viewer/RenderPass.h"

#include <cmath>

#include "display/CScreen.h"

// The picture must be the exact IEEE double result of the arithmetic as
// written; these settings would change single pixels.
#if defined(__FAST_MATH__)
#error "Build without -ffast-math: it changes the picture."
#endif
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "Build with SSE2 double arithmetic (-msse2 -mfpmath=sse), not the x87 unit."
#endif

double CComplex::Abs() const { return std::sqrt(re * re + im * im); }

void RenderPass(int phaseX, int phaseY, CComplex c, const CColor* palette) {
  constexpr int kWidth = 640;
  constexpr int kHeight = 480;
  constexpr int kCell = 8;
  constexpr int kMaxSteps = 256;
  constexpr double kEscapeNorm = 16;  // radius 4, squared

  for (int y = phaseY; y < phaseY + kHeight; y += kCell) {
    for (int x = phaseX; x < phaseX + kWidth; x += kCell) {
      CComplex z = PlanePoint(x, y);
      int i = 0;
      // A NaN norm compares false and ends the loop like an escape.
      while (z.Norm() <= kEscapeNorm && i < kMaxSteps) {
        ++i;
        z = z * z + c;
      }
      screen.SetPixel(x, y, i == kMaxSteps ? CColor(0, 0, 0, 255) : palette[i]);
    }
  }
}
