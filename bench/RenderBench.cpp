// Speed of the render pass: a whole picture (the 64 passes) for named c,
// with the vector kernels and the straightforward loop side by side, and one
// refinement cycle with its 64 presents on the real SDL.
//
//   tessal2_bench [--benchmark_filter='grid/|picture/(reference|fast)/']
//
// Runs every benchmark nine times, the repetitions of all of them shuffled
// together, and ends with a table of median steps per second and each one's
// ratio to the straightforward loop.  For the present benchmark, run under
// an X server (xvfb-run -a tessal2_bench ...); without one it is skipped.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "display/CScreen.h"
#include "escape/EscapeCounts.h"
#include "viewer/RenderPass.h"

namespace {

struct NamedC {
  const char* name;
  double re, im;
};

const NamedC kCs[] = {
    {"c=0", 0, 0}, {"c=-0.75", -0.75, 0}, {"c=0.75-0.5i", 0.75, -0.5}, {"c=-2-1.5i", -2, -1.5}};

CColor gPalette[256];

void UseBuffer() {
  if (screen.pixels != nullptr) return;
  screen.width = 640;
  screen.height = 480;
  screen.pixels = new CColor[640 * 480];
}

// The total number of steps of a whole picture.
double StepsOfPicture(const NamedC& c) {
  std::uint64_t steps = 0;
  std::uint16_t counts[escape::kPixels];
  double re[escape::kColumns], im[escape::kRows];
  for (int p = 0; p < 64; ++p) {
    escape::PhasePoints(p % 8, p / 8, re, im);
    escape::Count(escape::Scalar(), re, im, c.re, c.im, counts);
    for (const std::uint16_t n : counts) steps += n;
  }
  return static_cast<double>(steps);
}

// The 64 passes of a picture, with the render pass or the straightforward
// loop.
void RenderPicture(CComplex c, bool fast) {
  for (int p = 0; p < 64; ++p) {
    if (fast)
      RenderPass(p % 8, p / 8, c, gPalette);
    else
      RenderPassReference(p % 8, p / 8, c, gPalette);
  }
  benchmark::DoNotOptimize(screen.pixels[0]);
}

void Picture(benchmark::State& state, const NamedC& c, bool fast) {
  UseBuffer();
  for (auto _ : state) RenderPicture(CComplex(c.re, c.im), fast);
  state.counters["steps/s"] =
      benchmark::Counter(StepsOfPicture(c), benchmark::Counter::kIsIterationInvariantRate);
}

// A whole picture for a pointer in cell (column, row) of an 8 x 6 grid over
// the window, a new pointer for every picture (16 positions about the
// cell's centre, one pixel apart in c's plane), so that nothing computed
// for one picture can help the next.
void GridPicture(benchmark::State& state, int column, int row, bool fast) {
  UseBuffer();
  int k = 0;
  for (auto _ : state) {
    RenderPicture(PlanePoint(40 + 80 * column + k % 4 - 2, 40 + 80 * row + k / 4 % 4 - 2), fast);
    ++k;
  }
}

void Kernel(benchmark::State& state, const NamedC& c, escape::Isa isa) {
  if (!escape::Supported(isa)) {
    state.SkipWithError("not supported on this CPU");
    return;
  }
  std::uint16_t counts[escape::kPixels];
  double re[64][escape::kColumns], im[64][escape::kRows];
  for (int p = 0; p < 64; ++p) {
    escape::PhasePoints(p % 8, p / 8, re[p], im[p]);
  }
  for (auto _ : state) {
    for (int p = 0; p < 64; ++p) {
      escape::Count(isa, re[p], im[p], c.re, c.im, counts);
      benchmark::DoNotOptimize(counts);
    }
  }
  state.counters["steps/s"] =
      benchmark::Counter(StepsOfPicture(c), benchmark::Counter::kIsIterationInvariantRate);
}

// One cycle as the program runs it: 64 passes, each presented, at c = -0.75.
void CycleWithPresents(benchmark::State& state, bool present) {
  static bool opened = false;
  if (!opened) {
    // Probe first: the screen ends the process if SDL fails.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      state.SkipWithError(SDL_GetError());
      return;
    }
    // Without a display SDL falls back to a driver without windows, which
    // the screen refuses.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
      state.SkipWithError("no display");
      SDL_Quit();
      return;
    }
    SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (r == nullptr) {
      state.SkipWithError(SDL_GetError());
      if (w) SDL_DestroyWindow(w);
      return;
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    delete[] screen.pixels;
    screen.pixels = nullptr;
    screen.Init("Tessal 2", 640, 480);
    screen.CreateBuffer();
    opened = true;
  }
  const CComplex c(-0.75, 0);
  for (auto _ : state) {
    for (int p = 0; p < 64; ++p) {
      RenderPass(p % 8, p / 8, c, gPalette);
      if (present) screen.Present();
    }
  }
}

// Prints the medians side by side once all benchmarks have run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // In colour only on a terminal, not into a file or a pipe.
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      const auto it = run.counters.find("steps/s");
      if (it != run.counters.end()) rates_[name] = it->second.value;
      times_[name] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-14s %-12s %12s %10s %9s\n", "c", "render", "Msteps/s", "ms/picture",
                "speed-up");
    for (const NamedC& c : kCs) {
      const std::string base = std::string("picture/reference/") + c.name;
      for (const char* kind :
           {"reference", "fast", "kernel-scalar", "kernel-sse2", "kernel-avx2", "kernel-neon"}) {
        const std::string name = std::string("picture/") + kind + "/" + c.name;
        if (!rates_.count(name)) continue;
        std::printf("%-14s %-12s %12.1f %10.2f %8.2fx\n", c.name, kind, rates_[name] / 1e6,
                    times_[name], rates_.count(base) ? rates_[name] / rates_[base] : 0.0);
      }
    }
    // The whole window: each cell's speed-up, their geometric mean and the
    // slowest.
    double logSum = 0, slowest = 1e9;
    int cells = 0;
    std::string slowestCell;
    for (int row = 0; row < 6; ++row) {
      std::string line;
      for (int column = 0; column < 8; ++column) {
        const std::string cell = std::to_string(column) + "," + std::to_string(row);
        const std::string fast = "grid/fast/" + cell, reference = "grid/reference/" + cell;
        if (!times_.count(fast) || !times_.count(reference)) continue;
        const double ratio = times_[reference] / times_[fast];
        char text[32];
        std::snprintf(text, sizeof text, " %6.2fx", ratio);
        line += text;
        logSum += std::log(ratio);
        ++cells;
        if (ratio < slowest) slowest = ratio, slowestCell = cell;
      }
      if (!line.empty())
        std::printf("%s%s\n", row == 0 ? "\nspeed-up over the 8 x 6 grid:\n" : "", line.c_str());
    }
    if (cells > 0)
      std::printf("grid: geometric mean %.2fx, slowest %.2fx (cell %s), %d cells\n",
                  std::exp(logSum / cells), slowest, slowestCell.c_str(), cells);
    if (times_.count("cycle/render+present") && times_.count("cycle/render")) {
      const double all = times_["cycle/render+present"], render = times_["cycle/render"];
      std::printf("\ncycle at c=-0.75: %.2f ms with presents, %.2f ms without: presents %.0f %%\n",
                  all, render, 100 * (all - render) / all);
    }
  }

 private:
  std::map<std::string, double> rates_, times_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const NamedC& c : kCs) {
    const std::string suffix = std::string("/") + c.name;
    benchmark::RegisterBenchmark(("picture/reference" + suffix).c_str(), Picture, c, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("picture/fast" + suffix).c_str(), Picture, c, true)
        ->Unit(benchmark::kMillisecond);
    for (const escape::Isa isa : escape::Kernels()) {
      if (!escape::Supported(isa)) continue;
      benchmark::RegisterBenchmark(
          ("picture/kernel-" + std::string(escape::Name(isa)) + suffix).c_str(), Kernel, c, isa)
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 8; ++column) {
      const std::string cell = std::to_string(column) + "," + std::to_string(row);
      for (const bool fast : {false, true})
        benchmark::RegisterBenchmark(((fast ? "grid/fast/" : "grid/reference/") + cell).c_str(),
                                     GridPicture, column, row, fast)
            ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("cycle/render+present", CycleWithPresents, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cycle/render", CycleWithPresents, false)
      ->Unit(benchmark::kMillisecond);

  // Medians of nine repetitions, shuffled among the other benchmarks'
  // (Google Benchmark's random interleaving): on a shared machine a burst of
  // other work then slows a few repetitions of many benchmarks, not every
  // repetition of the one that runs at the time.  Flags given on the command
  // line come later and win.
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char repetitions[] = "--benchmark_repetitions=9";
  char minTime[] = "--benchmark_min_time=0.1";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, {interleave, repetitions, minTime, aggregates});
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
