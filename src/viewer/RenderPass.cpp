#include "viewer/RenderPass.h"

#include <cstdint>

#include "display/CScreen.h"
#include "escape/EscapeCounts.h"

// The picture must be the exact IEEE double result of the arithmetic as
// written; these settings would change single pixels.
#if defined(__FAST_MATH__)
#error "Build without -ffast-math: it changes the picture."
#endif
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "Build with SSE2 double arithmetic (-msse2 -mfpmath=sse), not the x87 unit."
#endif

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCell = 8;

CColor Colour(int steps, const CColor* palette) {
  return steps == escape::kMaxSteps ? CColor(0, 0, 0, 255) : palette[steps];
}

}  // namespace

void RenderPass(int phaseX, int phaseY, CComplex c, const CColor* palette) {
  double re[escape::kColumns];
  double im[escape::kRows];
  escape::PhasePoints(phaseX, phaseY, re, im);

  std::uint16_t counts[escape::kPixels];
  escape::Count(escape::Best(), re, im, c.re, c.im, counts);

  // The colour of every count, 256 included, so that colouring is a lookup
  // without a branch to mispredict at the set's boundary.
  CColor colours[escape::kMaxSteps + 1];
  for (int i = 0; i <= escape::kMaxSteps; ++i) colours[i] = Colour(i, palette);
  for (int row = 0; row < escape::kRows; ++row)
    for (int col = 0; col < escape::kColumns; ++col)
      screen.SetPixel(phaseX + kCell * col, phaseY + kCell * row,
                      colours[counts[col + escape::kColumns * row]]);
}

void RenderPassReference(int phaseX, int phaseY, CComplex c, const CColor* palette) {
  for (int y = phaseY; y < phaseY + kHeight; y += kCell) {
    for (int x = phaseX; x < phaseX + kWidth; x += kCell) {
      CComplex z = PlanePoint(x, y);
      int i = 0;
      // A NaN norm compares false and ends the loop like an escape.
      while (z.Norm() <= 16 && i < escape::kMaxSteps) {
        ++i;
        z = z * z + c;
      }
      screen.SetPixel(x, y, Colour(i, palette));
    }
  }
}
