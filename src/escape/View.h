#pragma once

// Where the picture looks: the window's plane sampled 2^level times finer,
// seen through a 640 x 480 frame whose top left pixel is (ox, oy) of that
// grid.  Pixel (x, y) of the frame starts at
//   ((ox + x - 320 2^level) 4 / (640 2^level), (oy + y - 240 2^level) 4 / (640 2^level)),
// the dense pictures' rule: an exact integer ratio rounded once.  Level 0
// with (0, 0) is the window's plane itself, bit for bit.
//
// The grid stops at level 40: a pixel is then 4 / (640 2^40), about
// 5.7e-15, still six times the spacing of doubles next to 4 (8.9e-16), so
// neighbouring pixels stay distinct doubles everywhere within +-4, and a
// save at 8 times the size (level 43) keeps every numerator below 2^53.

#include <cstdint>

#include "escape/Complex.h"

namespace escape {

constexpr int kMaxLevel = 40;

// The plane coordinate of column (or row) n of the window's plane sampled
// `scale` times finer, whose centre is window column (or row) `centre`:
// 320 across, 240 down.  (n - centre scale) 4 and 640 scale are integers
// below 2^53 for every frame of a view at a scale of 1 to 8: the division is
// the only rounding.
double DenseCoordinate(std::int64_t n, int centre, std::int64_t scale);

// A point of the grid of a level: c, as the pointer or the keys chose it.
// Kept in its coarsest level (not both coordinates even unless at level 0),
// so that two equal points are equal members.
struct GridPoint {
  int level = 0;
  std::int64_t x = 0, y = 0;

  // Pixel (x, y) of the grid at a level, made coarsest.
  static GridPoint Of(int level, std::int64_t x, std::int64_t y);
  CComplex Point() const;
  // Moved by (dx, dy) pixels of the grid at a level.
  GridPoint Moved(int level, std::int64_t dx, std::int64_t dy) const;
  // Its coordinates at a level at least its own.
  std::int64_t XAt(int atLevel) const { return x * (std::int64_t{1} << (atLevel - level)); }
  std::int64_t YAt(int atLevel) const { return y * (std::int64_t{1} << (atLevel - level)); }

  bool operator==(const GridPoint& o) const { return level == o.level && x == o.x && y == o.y; }
  bool operator!=(const GridPoint& o) const { return !(*this == o); }
};

// The largest coordinate a grid point may have, at any level: the pointer
// dragged to int's end at level 40 stays within it, and every coordinate
// within it is exact.
constexpr std::int64_t kMaxGridCoordinate = std::int64_t{1} << 52;

struct View {
  int level = 0;
  std::int64_t ox = 0, oy = 0;

  // The view of the whole window, level 0.
  static View Whole() { return {}; }
  // The view at a level centred where the whole window is centred.
  static View Centred(int level);
  // Frame column x's (row y's) plane coordinate.
  double Re(std::int64_t x) const { return DenseCoordinate(ox + x, 320, Scale()); }
  double Im(std::int64_t y) const { return DenseCoordinate(oy + y, 240, Scale()); }
  // The grid point of frame pixel (x, y), whose point is (Re(x), Im(y)).
  GridPoint At(std::int64_t x, std::int64_t y) const {
    return GridPoint::Of(level, ox + x, oy + y);
  }
  std::int64_t Scale() const { return std::int64_t{1} << level; }

  // Twice as fine (half as fine), around frame pixel (x, y): the point of
  // that pixel stays where it is (zooming out, to the nearest pixel of the
  // coarser grid at or before it).  At level 40 (0) the same view.  Frame
  // pixels beyond the frame are taken as its nearest edge.
  View In(int x, int y) const;
  View Out(int x, int y) const;
  // Moved by (dx, dy) frame pixels, within the limits.
  View Moved(std::int64_t dx, std::int64_t dy) const;
  // The nearest view whose points all lie within +-4 on both axes: beyond,
  // every point escapes at once.
  View Limited() const;
  // Its points are those of the view centred on 0: pixel (x, y) and
  // (640 - x, 480 - y) start at z and -z.
  bool Symmetric() const;

  bool operator==(const View& o) const { return level == o.level && ox == o.ox && oy == o.oy; }
  bool operator!=(const View& o) const { return !(*this == o); }
};

}  // namespace escape
