#include "escape/View.h"

#include <algorithm>

namespace escape {

double DenseCoordinate(std::int64_t n, int centre, std::int64_t scale) {
  // The difference is exact in 64 bits and, below 2^53, as a double; times
  // 4 and 640 scale are exact too.
  const double offset = static_cast<double>(n - centre * scale) * 4;
  return offset / (640.0 * static_cast<double>(scale));
}

namespace {

std::int64_t Clamp(std::int64_t v, std::int64_t low, std::int64_t high) {
  return std::max(low, std::min(high, v));
}

// v at `shift` levels finer, kept within the grid's coordinates.
std::int64_t Finer(std::int64_t v, int shift) {
  const std::int64_t limit = kMaxGridCoordinate >> shift;
  return v > limit    ? kMaxGridCoordinate
         : v < -limit ? -kMaxGridCoordinate
                      : v * (std::int64_t{1} << shift);
}

// Floor division by 2, for negative numbers too.
std::int64_t Half(std::int64_t v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

}  // namespace

GridPoint GridPoint::Of(int level, std::int64_t x, std::int64_t y) {
  GridPoint p{level, Clamp(x, -kMaxGridCoordinate, kMaxGridCoordinate),
              Clamp(y, -kMaxGridCoordinate, kMaxGridCoordinate)};
  while (p.level > 0 && p.x % 2 == 0 && p.y % 2 == 0) {
    --p.level;
    p.x /= 2;
    p.y /= 2;
  }
  return p;
}

CComplex GridPoint::Point() const {
  return {DenseCoordinate(x, 320, std::int64_t{1} << level),
          DenseCoordinate(y, 240, std::int64_t{1} << level)};
}

GridPoint GridPoint::Moved(int atLevel, std::int64_t dx, std::int64_t dy) const {
  const int finest = std::max(level, atLevel);
  const std::int64_t x0 = Finer(x, finest - level), y0 = Finer(y, finest - level);
  const std::int64_t sx = Finer(dx, finest - atLevel), sy = Finer(dy, finest - atLevel);
  // Both within 2^52: their sum within int64.
  return Of(finest, x0 + sx, y0 + sy);
}

View View::Centred(int level) {
  const std::int64_t scale = std::int64_t{1} << level;
  return {level, 320 * (scale - 1), 240 * (scale - 1)};
}

View View::In(int x, int y) const {
  if (level == kMaxLevel) return *this;
  x = std::max(0, std::min(639, x));
  y = std::max(0, std::min(479, y));
  return View{level + 1, 2 * ox + x, 2 * oy + y}.Limited();
}

View View::Out(int x, int y) const {
  if (level == 0) return *this;
  x = std::max(0, std::min(639, x));
  y = std::max(0, std::min(479, y));
  return View{level - 1, Half(ox + x) - x, Half(oy + y) - y}.Limited();
}

View View::Moved(std::int64_t dx, std::int64_t dy) const {
  // Far beyond the limits is as far as they allow.
  const std::int64_t bound = 2 * kMaxGridCoordinate;
  return View{level, ox + Clamp(dx, -bound, bound), oy + Clamp(dy, -bound, bound)}.Limited();
}

View View::Limited() const {
  // Frame column 0 at -4 or after it, column 639 at 4 or before it:
  // (ox - 320 s) 4 / (640 s) >= -4 and (ox + 639 - 320 s) 4 / (640 s) <= 4.
  const std::int64_t s = Scale();
  return {level, Clamp(ox, -320 * s, 960 * s - 639), Clamp(oy, -400 * s, 880 * s - 479)};
}

bool View::Symmetric() const { return *this == Centred(level); }

}  // namespace escape
