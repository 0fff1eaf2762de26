// The web page's dense pictures: a module of its own, fetched only when a
// picture larger than the window is asked for, and run in a worker so that
// the page and its viewer go on while it computes.  The same counts as a
// desktop save (DenseCounts, the render pass's kernels) in the same colours,
// band by band as red, green, blue, alpha bytes for the page's canvas.

#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "escape/DenseCounts.h"
#include "viewer/RenderPass.h"
#include "viewer/Viewer.h"

namespace {

std::unique_ptr<escape::DenseCounts> dense;
std::vector<std::uint16_t> counts;
std::vector<std::uint8_t> band;

}  // namespace

// Starts the picture of c, pixel (cx, cy) of the plane sampled 2^cl times
// finer, in the view at level z from (vx, vy), at a scale of 1 to 8; its
// height in rows, or 0 for a scale or a level out of range.
extern "C" EMSCRIPTEN_KEEPALIVE int tessal2_dense_begin(int cl, double cx, double cy, int z,
                                                        double vx, double vy, int scale) {
  if (scale < 1 || scale > escape::kMaxDenseScale || cl < 0 || cl > escape::kMaxLevel || z < 0 ||
      z > escape::kMaxLevel)
    return 0;
  static const bool built = (BuildPalette(), true);
  (void)built;
  const escape::GridPoint c =
      escape::GridPoint::Of(cl, static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cy));
  const escape::View view =
      escape::View{z, static_cast<std::int64_t>(vx), static_cast<std::int64_t>(vy)}.Limited();
  dense = std::make_unique<escape::DenseCounts>(view, scale, c.Point());
  counts.resize(static_cast<std::size_t>(dense->Width()) * escape::kRows);
  band.resize(counts.size() * 4);
  return dense->Height();
}

// The rows from `first`, at most escape::kRows of them (the rest of the
// picture, at its end), as Width() * 4 bytes each; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* tessal2_dense_rows(int first) {
  const int rows =
      first + escape::kRows <= dense->Height() ? escape::kRows : dense->Height() - first;
  dense->Rows(first, rows, counts.data());
  const std::size_t pixels = static_cast<std::size_t>(dense->Width()) * rows;
  for (std::size_t i = 0; i < pixels; ++i) {
    const CColor colour = CountColour(counts[i], palette);
    band[4 * i] = colour.r;
    band[4 * i + 1] = colour.g;
    band[4 * i + 2] = colour.b;
    band[4 * i + 3] = 255;
  }
  return band.data();
}

// The rows per band: escape::kRows.
extern "C" EMSCRIPTEN_KEEPALIVE int tessal2_dense_band_rows() { return escape::kRows; }
