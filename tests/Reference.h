#pragma once

// Straightforward computations written independently of the program, for
// the tests to compare against.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace reference {

struct Point {
  double re;
  double im;
};

inline Point Plane(double x, double y) { return {(x - 320) * 4 / 640, (y - 240) * 4 / 640}; }

// Steps until |z| > 4 for z -> z^2 + c from z, at most 256.
inline int EscapeSteps(Point z, Point c) {
  int steps = 0;
  while (z.re * z.re + z.im * z.im <= 16 && steps < 256) {
    const double re = z.re * z.re - z.im * z.im;
    const double im = z.im * z.re + z.re * z.im;
    z = {re + c.re, im + c.im};
    ++steps;
  }
  return steps;
}

// The same from the plane point of pixel (x, y).
inline int EscapeSteps(int x, int y, Point c) { return EscapeSteps(Plane(x, y), c); }

// The 0xAARRGGBB colour of pixel (x, y) for c.
inline std::uint32_t Pixel(int x, int y, Point c, const std::uint32_t* palette) {
  const int steps = EscapeSteps(x, y, c);
  return steps == 256 ? 0xFF000000u : palette[steps];
}

// The whole 640 x 480 picture, row by row.
inline std::vector<std::uint32_t> Picture(Point c, const std::uint32_t* palette) {
  std::vector<std::uint32_t> picture(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) picture[x + 640 * y] = Pixel(x, y, c, palette);
  return picture;
}

// The palette as 0xAARRGGBB: channel 128 sin(s) + 128 truncated, for three
// sine waves of t = (i 2 pi / 256 + 5 pi / 16) 1.3, carried in long double
// throughout (the table does not depend on the intermediate precision).
inline std::array<std::uint32_t, 256> Palette() {
  const long double pi = 3.14159265358979323846264338327950288L;
  const long double third = 2.094395160675048828125L;  // 2 pi / 3 in single precision
  const auto channel = [](long double s) {
    return static_cast<std::uint32_t>(128 * std::sin(s) + 128);
  };
  std::array<std::uint32_t, 256> palette{};
  for (int i = 0; i < 256; ++i) {
    const long double t = (i * 2 * pi / 256 + 5 * pi / 16) * 1.3L;
    palette[i] =
        0xFF000000u | channel(t) << 16 | channel(t * 1.1L - third) << 8 | channel(t * 1.5L + third);
  }
  return palette;
}

// What the window shows for the pointer at (x, y): the picture with that
// palette, as 0xRRGGBB.
inline std::vector<std::uint32_t> WindowPicture(int x, int y) {
  static const std::array<std::uint32_t, 256> palette = Palette();
  std::vector<std::uint32_t> picture = Picture(Plane(x, y), palette.data());
  for (std::uint32_t& p : picture) p &= 0xFFFFFF;
  return picture;
}

// The start of pixel (X, Y) of a dense picture at scale k: the window's
// plane k times finer, one rounding of an exact ratio.
inline Point DensePlane(int X, int Y, int k) {
  return {(X - 320.0 * k) * 4 / (640.0 * k), (Y - 240.0 * k) * 4 / (640.0 * k)};
}

// The dense picture of c at scale k, 640 k x 480 k, as 0xRRGGBB row by row.
inline std::vector<std::uint32_t> DensePicture(Point c, int k) {
  static const std::array<std::uint32_t, 256> palette = Palette();
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(640 * k) * 480 * k);
  for (int Y = 0; Y < 480 * k; ++Y)
    for (int X = 0; X < 640 * k; ++X) {
      const int steps = EscapeSteps(DensePlane(X, Y, k), c);
      picture[static_cast<std::size_t>(Y) * 640 * k + X] =
          (steps == 256 ? 0 : palette[steps]) & 0xFFFFFF;
    }
  return picture;
}

// A frame of the plane sampled 2^level times finer, its top left pixel at
// (ox, oy) of that grid.
struct Frame {
  int level;
  std::int64_t ox, oy;
};

// The start of the frame's pixel (x, y): the offset from the centre in
// 64-bit integers, exact as a double, divided once.
inline Point FramePlane(const Frame& f, std::int64_t x, std::int64_t y) {
  const std::int64_t s = std::int64_t{1} << f.level;
  const auto across = static_cast<double>(4 * (f.ox + x - 320 * s));
  const auto down = static_cast<double>(4 * (f.oy + y - 240 * s));
  return {across / std::ldexp(640.0, f.level), down / std::ldexp(640.0, f.level)};
}

// The frame's 640 x 480 counts for c, row by row.
inline std::vector<int> FrameCounts(const Frame& f, Point c) {
  std::vector<int> counts(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) counts[x + 640 * y] = EscapeSteps(FramePlane(f, x, y), c);
  return counts;
}

// The frame's picture of c sampled k times finer (k a power of two), 640 k x
// 480 k, as 0xRRGGBB row by row: at k = 1 what the window shows of it.
inline std::vector<std::uint32_t> FramePicture(const Frame& f, Point c, int k = 1) {
  static const std::array<std::uint32_t, 256> palette = Palette();
  int shift = 0;
  while ((1 << shift) < k) ++shift;
  const Frame fine{f.level + shift, f.ox * k, f.oy * k};
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(640 * k) * 480 * k);
  for (int y = 0; y < 480 * k; ++y)
    for (int x = 0; x < 640 * k; ++x) {
      const int steps = EscapeSteps(FramePlane(fine, x, y), c);
      picture[static_cast<std::size_t>(y) * 640 * k + x] =
          (steps == 256 ? 0 : palette[steps]) & 0xFFFFFF;
    }
  return picture;
}

// The 8 x 8 Bayer index matrix by its recursive rule: M(2n) is 4 M(n) at the
// top left, 4 M(n) + 2 top right, 4 M(n) + 3 bottom left, 4 M(n) + 1 bottom
// right, starting from M(1) = (0).  Indexed [row][column].
inline std::array<std::array<int, 8>, 8> Bayer8() {
  std::array<std::array<int, 8>, 8> m{};
  for (int n = 1; n < 8; n *= 2) {
    const std::array<std::array<int, 8>, 8> prev = m;
    const int add[2][2] = {{0, 2}, {3, 1}};
    for (int by = 0; by < 2; ++by)
      for (int bx = 0; bx < 2; ++bx)
        for (int y = 0; y < n; ++y)
          for (int x = 0; x < n; ++x) m[by * n + y][bx * n + x] = 4 * prev[y][x] + add[by][bx];
  }
  return m;
}

}  // namespace reference
