// Every vector kernel, forced one by one, against the straightforward loop:
// whole pictures, pixel for pixel, for named c, a grid of pointer positions
// over the window and positions far outside it.

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <pthread.h>
#endif

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Reference.h"
#include "escape/EscapeCounts.h"

namespace {

using escape::Isa;

// Ends the test binary when a whole picture takes far longer than it can
// (a kernel that never finishes), instead of waiting for ctest's timeout.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_changed_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "a whole picture took over %d s: the kernel does not finish\n",
                         static_cast<int>(limit.count()));
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_one();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread thread_;
};

// The 64 phases' counts of a whole picture, phase after phase.
std::vector<std::uint16_t> Picture(Isa isa, double cr, double ci) {
  const Watchdog watchdog(std::chrono::seconds(20));  // milliseconds natively
  std::vector<std::uint16_t> all(64 * escape::kPixels);
  double re[escape::kColumns], im[escape::kRows];
  for (int p = 0; p < 64; ++p) {
    escape::PhasePoints(p % 8, p / 8, re, im);
    escape::Count(isa, re, im, cr, ci, all.data() + p * escape::kPixels);
  }
  return all;
}

// "" if equal, else how many pixels differ and where the first one is.
std::string Compare(const std::vector<std::uint16_t>& got, const std::vector<std::uint16_t>& want) {
  int wrong = 0;
  std::string first;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (got[i] == want[i]) continue;
    if (wrong++ == 0) {
      const int p = static_cast<int>(i) / escape::kPixels,
                j = static_cast<int>(i) % escape::kPixels;
      first = "pixel (" + std::to_string(p % 8 + 8 * (j % escape::kColumns)) + ", " +
              std::to_string(p / 8 + 8 * (j / escape::kColumns)) + "): " + std::to_string(got[i]) +
              " steps instead of " + std::to_string(want[i]);
    }
  }
  return wrong == 0 ? "" : std::to_string(wrong) + " wrong pixels, first " + first;
}

struct Pointer {
  int x, y;
};

// The vector kernels this CPU can run, each forced in turn.
std::vector<Isa> VectorKernels() {
  std::vector<Isa> isas;
  for (const Isa isa : {Isa::kSse2, Isa::kAvx2, Isa::kNeon, Isa::kWasmSimd})
    if (escape::Supported(isa)) isas.push_back(isa);
  return isas;
}

void ExpectKernelsGiveTheLoopsPicture(const std::vector<Pointer>& pointers) {
  const std::vector<Isa> kernels = VectorKernels();
  if (kernels.empty()) GTEST_SKIP() << "no vector kernel for this CPU: the scalar loop draws";
  for (const Pointer& p : pointers) {
    const reference::Point c = reference::Plane(p.x, p.y);
    const std::vector<std::uint16_t> loop = Picture(Isa::kScalar, c.re, c.im);
    for (const Isa isa : kernels)
      EXPECT_EQ(Compare(Picture(isa, c.re, c.im), loop), "")
          << escape::Name(isa) << ", pointer (" << p.x << ", " << p.y << ")";
  }
}

#if !defined(_WIN32)
// Every kernel on a thread with a small stack, as in a web page or under
// ulimit -s 100: a kernel that keeps a phase's arrays on the stack dies.
TEST(Kernels, EveryKernelRunsOnASmallStack) {
  struct Job {
    std::vector<Isa> isas;
    std::vector<std::vector<std::uint16_t>> pictures;
  } job;
  for (const Isa isa : {Isa::kScalar, Isa::kSse2, Isa::kAvx2, Isa::kNeon, Isa::kWasmSimd})
    if (escape::Supported(isa)) job.isas.push_back(isa);
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  const std::size_t stack = std::max<std::size_t>(PTHREAD_STACK_MIN, 48 * 1024);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    Job& j = *static_cast<Job*>(arg);
    for (const Isa isa : j.isas) j.pictures.push_back(Picture(isa, -0.75, 0.1));
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
  const std::vector<std::uint16_t> loop = Picture(Isa::kScalar, -0.75, 0.1);
  for (std::size_t i = 0; i < job.isas.size(); ++i)
    EXPECT_EQ(Compare(job.pictures[i], loop), "") << escape::Name(job.isas[i]);
}
#endif

TEST(Kernels, NamedPointersGiveTheLoopsPicture) {
  ExpectKernelsGiveTheLoopsPicture({{320, 240},
                                    {200, 240},
                                    {440, 160},
                                    {360, 240},
                                    {0, 0},
                                    {639, 0},
                                    {0, 479},
                                    {639, 479},
                                    {320, 0},
                                    {192, 265},
                                    {300, 359},
                                    {366, 242}});
}

TEST(Kernels, GridOfPointersOverTheWindowGivesTheLoopsPicture) {
  // Every fourth row of it in a slow build (TESSAL2_SLOW_BUILD: an emulator,
  // the sanitizers).
  const int rowStep = std::getenv("TESSAL2_SLOW_BUILD") != nullptr ? 4 * 19 : 19;
  std::vector<Pointer> grid;
  for (int y = 9; y < 480; y += rowStep)                       // 25 rows
    for (int x = 8; x < 640; x += 16) grid.push_back({x, y});  // 40 columns
  ExpectKernelsGiveTheLoopsPicture(grid);
}

TEST(Kernels, PointersFarOutsideGiveTheLoopsPicture) {
  // Drags above the window to the only pointers (of every whole pixel within
  // the kernels' bounds) where a phase's first pixel outlasts the fixed
  // steps: it lies on a cycle, so it goes through every refill.  Then around
  // the bounds where the kernels hand over to the scalar loop, and as far
  // as a drag can report.
  ExpectKernelsGiveTheLoopsPicture({{200, -480},
                                    {360, -480},
                                    {1280, 240},
                                    {1281, 240},
                                    {-640, 240},
                                    {-641, 240},
                                    {320, 1040},
                                    {320, 1041},
                                    {320, -560},
                                    {-561, -561},
                                    {1300, 1100},
                                    {INT_MIN, INT_MIN},
                                    {INT_MAX, INT_MAX},
                                    {INT_MIN, INT_MAX},
                                    {-100000, 7}});
}

// Every kernel, the scalar loop included, against the computation written in
// the tests, which shares no code with them.
class KernelTest : public ::testing::TestWithParam<Isa> {
 protected:
  void SetUp() override {
    if (!escape::Supported(GetParam())) GTEST_SKIP() << "not on this CPU";
  }
};

TEST_P(KernelTest, CountsEqualTheWrittenComputation) {
  for (const auto& c : {reference::Point{0, 0}, reference::Point{-0.75, 0},
                        reference::Point{0.75, -0.5}, reference::Point{-0.8, 0.15625}}) {
    const std::vector<std::uint16_t> got = Picture(GetParam(), c.re, c.im);
    std::vector<std::uint16_t> want(got.size());
    for (int p = 0; p < 64; ++p)
      for (int j = 0; j < escape::kPixels; ++j)
        want[p * escape::kPixels + j] = static_cast<std::uint16_t>(reference::EscapeSteps(
            p % 8 + 8 * (j % escape::kColumns), p / 8 + 8 * (j / escape::kColumns), c));
    EXPECT_EQ(Compare(got, want), "") << "c = " << c.re << " + " << c.im << "i";
  }
}

// The first rows of a phase alone: the same counts, and nothing written
// beyond them.
TEST_P(KernelTest, FirstRowsAloneGiveThePhasesFirstRows) {
  const reference::Point c = reference::Plane(300, 359);
  double re[escape::kColumns], im[escape::kRows];
  escape::PhasePoints(4, 0, re, im);
  std::vector<std::uint16_t> whole(escape::kPixels);
  escape::Count(Isa::kScalar, re, im, c.re, c.im, whole.data());
  for (const int rows : {1, 30, 31, 59}) {
    std::vector<std::uint16_t> part(escape::kPixels, 0xBEEF);
    escape::Count(GetParam(), re, im, c.re, c.im, part.data(), rows);
    const std::size_t n = static_cast<std::size_t>(rows) * escape::kColumns;
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + n, whole.begin())) << rows << " rows";
    EXPECT_TRUE(
        std::all_of(part.begin() + n, part.end(), [](std::uint16_t v) { return v == 0xBEEF; }))
        << rows << " rows";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, KernelTest,
                         ::testing::Values(Isa::kScalar, Isa::kSse2, Isa::kAvx2, Isa::kNeon,
                                           Isa::kWasmSimd),
                         [](const ::testing::TestParamInfo<Isa>& info) {
                           return std::string(escape::Name(info.param));
                         });

}  // namespace
