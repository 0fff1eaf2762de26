// Deep views side by side: on the edges of the rabbit's and the basilica's
// Julia sets at levels 0 (the whole window), 10, 20 and 40, every kernel
// this CPU runs and the straightforward loop over the same points, each a
// whole 640 x 480 picture.  Rounds go over every view and kernel in turn,
// so that a slow moment of a shared machine falls on all of them alike;
// the median round is printed, with the steps per pixel that set the cost.
//
//   tessal2_view_bench [rounds]    # 9 by default

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "escape/EscapeCounts.h"
#include "escape/View.h"

namespace {

struct Place {
  const char* name;
  int cx, cy;  // the window pixel whose c it is
  escape::View view;
};

// The edges found by bisection along a ray from 0 (tests/ViewTest.cpp).
const Place kPlaces[] = {
    {"rabbit, whole window", 300, 359, escape::View::Whole()},
    {"rabbit edge, level 10", 300, 359, {10, 383444, 266271}},
    {"rabbit edge, level 20", 300, 359, {20, 392974736, 272907372}},
    {"rabbit edge, level 40", 300, 359, {40, 412064212944549, 286164372726923}},
    {"basilica, whole window", 160, 240, escape::View::Whole()},
    {"basilica edge, level 10", 160, 240, {10, 349725, 320070}},
    {"basilica edge, level 20", 160, 240, {20, 358445915, 327997716}},
    {"basilica edge, level 40", 160, 240, {40, 375858119359114, 343930785569714}},
};

double Milliseconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char* argv[]) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  std::vector<escape::Isa> isas;
  for (const escape::Isa isa : escape::Kernels())
    if (escape::Supported(isa)) isas.push_back(isa);
  const std::size_t runners = isas.size() + 1;  // the kernels, then the plain loop
  std::vector<std::vector<std::vector<double>>> ms(std::size(kPlaces),
                                                   std::vector<std::vector<double>>(runners));
  std::vector<double> stepsPerPixel(std::size(kPlaces));
  std::vector<std::uint16_t> counts(escape::kPixels);
  double re[escape::kColumns], im[escape::kRows];
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t p = 0; p < std::size(kPlaces); ++p) {
      const Place& place = kPlaces[p];
      const CComplex c = escape::GridPoint::Of(0, place.cx, place.cy).Point();
      const escape::Trap trap = escape::FindTrap(c.re, c.im);
      for (std::size_t k = 0; k < isas.size(); ++k) {
        const auto start = std::chrono::steady_clock::now();
        for (int phase = 0; phase < 64; ++phase) {
          escape::PhasePoints(place.view, phase & 7, phase >> 3, re, im);
          escape::Count(isas[k], re, im, c.re, c.im, counts.data(), escape::kRows, &trap);
        }
        ms[p][k].push_back(Milliseconds(start));
      }
      std::uint64_t steps = 0;
      const auto start = std::chrono::steady_clock::now();
      for (int y = 0; y < 480; ++y) {
        const double i = place.view.Im(y);
        for (int x = 0; x < 640; ++x) steps += escape::Steps({place.view.Re(x), i}, c);
      }
      ms[p][isas.size()].push_back(Milliseconds(start));
      stepsPerPixel[p] = static_cast<double>(steps) / (640 * 480);
    }
  }
  std::printf("%-26s %8s", "view (640 x 480)", "steps/px");
  for (const escape::Isa isa : isas) std::printf(" %10s", escape::Name(isa));
  std::printf(" %10s   (ms per picture, median of %d rounds)\n", "loop", rounds);
  for (std::size_t p = 0; p < std::size(kPlaces); ++p) {
    std::printf("%-26s %8.1f", kPlaces[p].name, stepsPerPixel[p]);
    for (std::size_t k = 0; k < runners; ++k) {
      std::vector<double>& v = ms[p][k];
      std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
      std::printf(" %10.2f", v[v.size() / 2]);
    }
    std::printf("\n");
  }
  return 0;
}
