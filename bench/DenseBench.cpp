// Speed of dense pictures at scale 8 (5120 x 3840, 19.7 million pixels):
// the kernels (DenseCounts) against the straightforward loop over the same
// points, and the whole save (the kernels, the colours and libpng's
// encoding into a file), whose difference from the kernels is the PNG's
// share.
//
//   tessal2_dense_bench [--benchmark_filter=...]
//
// Three repetitions, medians; ends with a table of million pixels a second.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "escape/DenseCounts.h"
#include "viewer/SavePicture.h"
#include "viewer/Viewer.h"

namespace {

// Registers three benchmarks for each place in kPlaces, one each for the plain loop, the kernels
// and the save, and has them all report the same picture size as a rate. The reporter files each
// rate under the benchmark's name while the runs come in, then looks the names up again to print
// one row per place. The names built in main and in Finalize must therefore match exactly.
constexpr int kScale = 8;
constexpr double kPixels = 640.0 * kScale * 480 * kScale;

struct Place {
  const char* name;
  int x, y;  // the window pixel whose c it is
};

// c is 0 at pixel (320, 240) and a unit is 160 pixels: x = 200 gives (200 - 320) / 160 = -0.75,
// and (192, 265) gives -0.8 + 0.15625i.
const Place kPlaces[] = {{"first(192,265)", 192, 265},
                         {"rabbit(300,359)", 300, 359},
                         {"c=0", 320, 240},
                         {"c=-0.75", 200, 240}};

void Kernels(benchmark::State& state, Place place) {
  const escape::DenseCounts dense(kScale, PlanePoint(place.x, place.y));
  // One band's buffer, overwritten by each band in turn; it is allocated outside the timed loop,
  // as dense is built.
  std::vector<std::uint16_t> band(static_cast<std::size_t>(dense.Width()) * escape::kRows);
  for (auto _ : state) {
    for (int top = 0; top < dense.Height(); top += escape::kRows) {
      dense.Rows(top, escape::kRows, band.data());
      benchmark::DoNotOptimize(band.data());
    }
  }
  state.counters["px/s"] =
      benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}

void Loop(benchmark::State& state, Place place) {
  const CComplex c = PlanePoint(place.x, place.y);
  for (auto _ : state) {
    // The sum gives every point's result a use, so that the compiler cannot drop the work.
    std::uint64_t steps = 0;
    for (int Y = 0; Y < 480 * kScale; ++Y) {
      const double im = escape::DenseCoordinate(Y, 240, kScale);
      for (int X = 0; X < 640 * kScale; ++X)
        steps += escape::Steps({escape::DenseCoordinate(X, 320, kScale), im}, c);
    }
    benchmark::DoNotOptimize(steps);
  }
  state.counters["px/s"] =
      benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}

void Save(benchmark::State& state, Place place) {
  // The process id keeps two runs at the same time from writing to one file; each iteration
  // overwrites it.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("tessal2-dense-bench-" + std::to_string(getpid()) + ".png"))
                               .string();
  std::string error;
  for (auto _ : state) {
    if (!SavePicture(path, PlanePoint(place.x, place.y), kScale, palette, &error)) {
      state.SkipWithError(error.c_str());
      // SkipWithError does not leave the loop by itself.
      break;
    }
  }
  std::filesystem::remove(path);
  state.counters["px/s"] =
      benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}

class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // Mean and deviation are passed over. A run that is no aggregate is let through, so a single
      // repetition, which has no median, still fills the table.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto it = run.counters.find("px/s");
      if (it != run.counters.end()) rates_[run.run_name.function_name] = it->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nscale 8, million pixels a second (medians)\n%-16s %8s %8s %8s %9s %10s\n", "c",
                "loop", "kernels", "save", "speed-up", "PNG share");
    for (const Place& p : kPlaces) {
      const std::string n = p.name;
      // A benchmark left out by the filter or failed has no entry and reads as 0, hence the guards
      // on the divisions below. With kernels at 400 and save at 100 million pixels a second, the
      // share is 1 - 100 / 400, or 75 %.
      const double loop = rates_["dense/loop/" + n], kernels = rates_["dense/kernels/" + n],
                   save = rates_["dense/save/" + n];
      // Seconds a pixel: the save's less the kernels' is its colours and PNG.
      const double share = save > 0 && kernels > 0 ? 1 - save / kernels : 0;
      std::printf("%-16s %8.1f %8.1f %8.1f %8.1fx %9.0f %%\n", p.name, loop / 1e6, kernels / 1e6,
                  save / 1e6, loop > 0 ? kernels / loop : 0, 100 * share);
    }
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  // Save hands the palette to SavePicture, so it is built before any benchmark runs.
  BuildPalette();
  for (const Place& p : kPlaces) {
    const std::string n = p.name;
    benchmark::RegisterBenchmark(("dense/loop/" + n).c_str(), Loop, p)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("dense/kernels/" + n).c_str(), Kernels, p)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("dense/save/" + n).c_str(), Save, p)
        ->Unit(benchmark::kMillisecond);
  }
  char repetitions[] = "--benchmark_repetitions=3";
  char minTime[] = "--benchmark_min_time=0.01";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args(argv, argv + argc);
  // Put behind the program's name but ahead of the user's flags, which are parsed later and so
  // win.
  args.insert(args.begin() + 1, {repetitions, minTime, aggregates});
  // Counted before the closing null pointer is added, which argv has but argc leaves out.
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
