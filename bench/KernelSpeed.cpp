// The escape-count kernels side by side on whole pictures (the 64 phases of
// the window), for a platform without Google Benchmark: the web page's
// WebAssembly, run in a browser that reads the lines printed.  Each round
// times every kernel once at each c in turn, so that a slow moment of a
// shared machine falls on all of them alike; the median round is printed.
// Then dense pictures at scale 8, as the page's Save computes them, by each
// kernel and by the straightforward loop over the same points.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "escape/Complex.h"
#include "escape/DenseCounts.h"
#include "escape/EscapeCounts.h"

int main() {
  using escape::Isa;
  const struct {
    const char* name;
    double re, im;
  } cs[] = {
      {"c=0", 0, 0}, {"c=-0.75", -0.75, 0}, {"c=0.75-0.5i", 0.75, -0.5}, {"c=-2-1.5i", -2, -1.5}};
  std::vector<Isa> isas;
  for (const Isa isa : escape::Kernels())
    if (escape::Supported(isa)) isas.push_back(isa);
  constexpr int kRounds = 11;
  std::vector<std::uint16_t> counts(escape::kPixels);
  double re[escape::kColumns], im[escape::kRows];
  for (const auto& c : cs) {
    std::vector<std::vector<double>> ms(isas.size());
    for (int round = 0; round < kRounds; ++round) {
      for (std::size_t k = 0; k < isas.size(); ++k) {
        const auto start = std::chrono::steady_clock::now();
        for (int phase = 0; phase < 64; ++phase) {
          escape::PhasePoints(phase & 7, phase >> 3, re, im);
          escape::Count(isas[k], re, im, c.re, c.im, counts.data());
        }
        ms[k].push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
      }
    }
    for (std::size_t k = 0; k < isas.size(); ++k) {
      std::nth_element(ms[k].begin(), ms[k].begin() + kRounds / 2, ms[k].end());
      std::printf("kernel %s %s: %.2f ms per picture\n", escape::Name(isas[k]), c.name,
                  ms[k][kRounds / 2]);
    }
  }
  // Every eighth band of 60 rows of the 5120 x 3840 picture: all of its
  // columns and rows spread over its height, in an eighth of the time.
  constexpr int kScale = 8;
  const struct {
    const char* name;
    int x, y;  // the window pixel whose c it is
  } places[] = {{"first(192,265)", 192, 265},
                {"rabbit(300,359)", 300, 359},
                {"c=0", 320, 240},
                {"c=-0.75", 200, 240}};
  const auto seconds = [](auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // 3840 rows are 64 bands: 8 of them, 2.46 million pixels.
  constexpr double pixels = 640.0 * kScale * escape::kRows * (480 * kScale / (8 * escape::kRows));
  for (const auto& place : places) {
    const CComplex c = PlanePoint(place.x, place.y);
    for (const Isa isa : isas) {
      const escape::DenseCounts dense(kScale, c, isa);
      std::vector<std::uint16_t> band(static_cast<std::size_t>(dense.Width()) * escape::kRows);
      const double s = seconds([&] {
        for (int top = 0; top < dense.Height(); top += 8 * escape::kRows)
          dense.Rows(top, escape::kRows, band.data());
      });
      std::printf("dense %s %s: %.1f Mpx/s\n", escape::Name(isa), place.name, pixels / s / 1e6);
    }
    std::uint64_t steps = 0;
    const double s = seconds([&] {
      for (int top = 0; top < 480 * kScale; top += 8 * escape::kRows)
        for (int Y = top; Y < top + escape::kRows; ++Y) {
          const double im = escape::DenseCoordinate(Y, 240, kScale);
          for (int X = 0; X < 640 * kScale; ++X)
            steps += escape::Steps({escape::DenseCoordinate(X, 320, kScale), im}, c);
        }
    });
    std::printf("dense loop %s: %.1f Mpx/s (%llu steps)\n", place.name, pixels / s / 1e6,
                static_cast<unsigned long long>(steps));
  }
  std::printf("kernel speeds done\n");
  return 0;
}
