/*
 * Draws one pass of the picture, one pixel per cell, into the shared screen, leaving it to the
 * caller to present it. RenderPass takes all the counts at once and looks their colours up in a
 * table, while RenderPassReference iterates and colours each point in turn.
 */
#include "viewer/RenderPass.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "display/CScreen.h"
#include "escape/EscapeCounts.h"
#include "escape/PhaseCounts.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCell = 8;
constexpr int kColumns = escape::kColumns;
constexpr int kRows = escape::kRows;

}  // namespace

void RenderPass(int phaseX, int phaseY, CComplex c, const CColor* palette,
                const escape::View& view) {
  const escape::Counts counts = escape::PhaseCounts(phaseX, phaseY, c, view);
  // The colour of every count, 256 included, so that colouring is a lookup
  // without a branch to mispredict at the set's boundary; one copy of the
  // palette, a kilobyte.
  CColor colours[escape::kMaxSteps + 1];
  std::copy(palette, palette + escape::kMaxSteps, colours);
  colours[escape::kMaxSteps] = CountColour(escape::kMaxSteps, palette);
  // The argument's type carries the flag, so each instantiation has a constant index direction and
  // the inner loop tests nothing. Reversed, k = 0 reads the last count, kPixels - 1.
  const auto colour = [&](auto reversed) {
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kColumns; ++col) {
        const int k = col + kColumns * row;
        screen.SetPixel(phaseX + kCell * col, phaseY + kCell * row,
                        colours[counts.counts[reversed ? escape::kPixels - 1 - k : k]]);
      }
  };
  if (counts.reversed)
    colour(std::true_type());
  else
    colour(std::false_type());
}

void RenderPassReference(int phaseX, int phaseY, CComplex c, const CColor* palette,
                         const escape::View& view) {
  // Starting at the phase gives 80 columns and 60 rows: phaseX = 3 visits x = 3, 11, ... 635.
  for (int y = phaseY; y < phaseY + kHeight; y += kCell) {
    for (int x = phaseX; x < phaseX + kWidth; x += kCell) {
      screen.SetPixel(x, y, CountColour(escape::Steps({view.Re(x), view.Im(y)}, c), palette));
    }
  }
}
