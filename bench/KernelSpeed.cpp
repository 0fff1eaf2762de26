// The escape-count kernels side by side on whole pictures (the 64 phases of
// the window), for a platform without Google Benchmark: the web page's
// WebAssembly, run in a browser that reads the lines printed.  Each round
// times every kernel once at each c in turn, so that a slow moment of a
// shared machine falls on all of them alike; the median round is printed.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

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
  std::printf("kernel speeds done\n");
  return 0;
}
