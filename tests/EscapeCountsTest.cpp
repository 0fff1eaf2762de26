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
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Reference.h"
#include "escape/EscapeCounts.h"

namespace escape {
// GoogleTest prints a parameter kernel by its name, not its address.
void PrintTo(Isa isa, std::ostream* os) { *os << isa->name; }
}  // namespace escape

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

// The 64 phases' counts of a whole picture, phase after phase, with a trap
// where one is given.
std::vector<std::uint16_t> Picture(Isa isa, double cr, double ci,
                                   const escape::Trap* trap = nullptr) {
  const Watchdog watchdog(std::chrono::seconds(20));  // milliseconds natively
  std::vector<std::uint16_t> all(64 * escape::kPixels);
  double re[escape::kColumns], im[escape::kRows];
  for (int p = 0; p < 64; ++p) {
    escape::PhasePoints(p % 8, p / 8, re, im);
    escape::Count(isa, re, im, cr, ci, all.data() + p * escape::kPixels, escape::kRows, trap);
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
  for (const Isa isa : escape::Kernels())
    if (isa != escape::Scalar() && escape::Supported(isa)) isas.push_back(isa);
  return isas;
}

void ExpectKernelsGiveTheLoopsPicture(const std::vector<Pointer>& pointers) {
  const std::vector<Isa> kernels = VectorKernels();
  if (kernels.empty()) GTEST_SKIP() << "no vector kernel for this CPU: the scalar loop draws";
  for (const Pointer& p : pointers) {
    const reference::Point c = reference::Plane(p.x, p.y);
    const std::vector<std::uint16_t> loop = Picture(escape::Scalar(), c.re, c.im);
    const escape::Trap trap = escape::FindTrap(c.re, c.im);
    for (const Isa isa : kernels) {
      EXPECT_EQ(Compare(Picture(isa, c.re, c.im), loop), "")
          << escape::Name(isa) << ", pointer (" << p.x << ", " << p.y << ")";
      if (trap.discs > 0) {
        EXPECT_EQ(Compare(Picture(isa, c.re, c.im, &trap), loop), "")
            << escape::Name(isa) << " with the trap, pointer (" << p.x << ", " << p.y << ")";
      }
    }
  }
}

#if !defined(_WIN32)
// Every kernel on a thread with a small stack, as in a web page or under
// ulimit -s 100: a kernel that keeps a phase's arrays on the stack dies.
// What the CPU running the tests has, asked here rather than through the
// program's own check.
bool CpuRuns(const std::string& kernel) {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
  if (kernel == "avx2") return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#endif
  return kernel != "avx2";
}

// Each target's kernels, by name and in order, and which need a check of
// the CPU: a line dropped from the build's list of kernels, or a kernel
// beyond the baseline listed without its check, fails here.  The viewer
// takes the last one that the CPU runs.
TEST(Kernels, EachTargetHasItsKernelsInOrderAndTheBestIsTheLastTheCpuRuns) {
  const struct {
    std::string target;
    std::vector<std::pair<std::string, bool>> kernels;  // name, needs a CPU check
  } targets[] = {
      {"x86-64", {{"scalar", false}, {"sse2", false}, {"avx2", true}}},
      {"arm64", {{"scalar", false}, {"neon", false}}},
      {"wasm-simd", {{"scalar", false}, {"wasmsimd", false}}},
      {"none", {{"scalar", false}}},
  };
  const auto* const want = std::find_if(std::begin(targets), std::end(targets), [](const auto& t) {
    return t.target == TESSAL2_KERNEL_TARGET;
  });
  ASSERT_NE(want, std::end(targets)) << "no kernels written down for " << TESSAL2_KERNEL_TARGET;
  std::vector<std::pair<std::string, bool>> have;
  for (const Isa isa : escape::Kernels()) have.emplace_back(isa->name, isa->cpuHasIt != nullptr);
  EXPECT_EQ(have, want->kernels) << "the kernels of " << TESSAL2_KERNEL_TARGET;
  std::string best = "scalar";
  for (const Isa isa : escape::Kernels()) {
    EXPECT_EQ(escape::Supported(isa), CpuRuns(isa->name)) << isa->name;
    if (CpuRuns(isa->name)) best = isa->name;
  }
  EXPECT_EQ(escape::Name(escape::Best()), best);
  std::printf("kernels of %s: the viewer runs %s\n", TESSAL2_KERNEL_TARGET,
              escape::Name(escape::Best()));
}

TEST(Kernels, EveryKernelRunsOnASmallStack) {
  struct Job {
    std::vector<Isa> isas;
    std::vector<std::vector<std::uint16_t>> pictures;
  } job;
  for (const Isa isa : escape::Kernels())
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
  const std::vector<std::uint16_t> loop = Picture(escape::Scalar(), -0.75, 0.1);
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

// The trap around an attracting cycle: found where there is one, proven
// for what is found, and never claiming a pixel that escapes.
struct NamedC {
  const char* why;
  double re, im;
};

TEST(Trap, FoundForAttractingCyclesAndNoneElsewhere) {
  const struct {
    NamedC c;
    int period;  // 0: none
  } cases[] = {{{"superattracting fixed point", 0, 0}, 1},
               {{"main cardioid", -0.1, 0.2}, 1},
               {{"superattracting 2-cycle", -1, 0}, 2},
               {{"centre of the 1/3 bulb", -0.12256116687665361, 0.74486176661974424}, 3},
               {{"centre of the period-4 bulb", -1.3107026413368328, 0}, 4},
               {{"parabolic: the 1/2 point, multiplier -1", -0.75, 0}, 0},
               {{"parabolic: the cusp, multiplier 1", 0.25, 0}, 0},
               {{"outside the set", 0.5, 0.1}, 0},
               {{"preperiodic: i", 0, 1}, 0},
               {{"the window's corner", -2, -1.5}, 0}};
  for (const auto& t : cases) {
    const escape::Trap trap = escape::FindTrap(t.c.re, t.c.im);
    EXPECT_EQ(trap.discs, t.period) << t.c.why;
    if (trap.discs > 0) {
      EXPECT_TRUE(escape::TrapHolds(trap, t.c.re, t.c.im)) << t.c.why;
    }
  }
}

// Discs just within and just beyond the largest that hold, where these are
// known exactly: at c = 0 the map sends the disc of radius r about 0 onto the
// one of radius r^2, inside it for r < 1; at c = -1 the discs D(0, r0) and
// D(-1, r1) go into each other for r0^2 <= r1 and 2 r1 + r1^2 <= r0, so for
// r0 up to the root of r^3 + 2 r = 1, 0.4534.  And a lanes' test that
// would take points beyond a disc.
TEST(Trap, TheProofRefusesDiscsJustBeyondTheLargestThatHold) {
  const struct {
    const char* what;
    double cr;
    int discs;
    double radius[2];
    double test;  // of disc 0, times its radius squared
    bool holds;
  } cases[] = {
      {"c = 0, radius 0.99", 0, 1, {0.99, 0}, 1 - 1e-6, true},
      {"c = 0, radius 1.05", 0, 1, {1.05, 0}, 1 - 1e-6, false},
      {"c = 0, radius 1.001", 0, 1, {1.001, 0}, 1 - 1e-6, false},
      {"c = 0, a test beyond the disc", 0, 1, {0.9, 0}, 1 + 1e-6, false},
      {"c = -1, radii 0.44 and 0.44^2 1.01", -1, 2, {0.44, 0.44 * 0.44 * 1.01}, 1 - 1e-6, true},
      {"c = -1, radii 0.47 and 0.47^2 1.0001",
       -1,
       2,
       {0.47, 0.47 * 0.47 * 1.0001},
       1 - 1e-6,
       false},
      {"c = -1, the second disc too small", -1, 2, {0.44, 0.44 * 0.44 * 0.99}, 1 - 1e-6, false},
  };
  for (const auto& t : cases) {
    escape::Trap trap;
    trap.discs = t.discs;
    const double centres[2] = {0, -1};  // the cycle 0 -> -1 -> 0 at c = -1
    for (int k = 0; k < t.discs; ++k) {
      trap.re[k] = centres[k];
      trap.radius[k] = t.radius[k];
      trap.test[k] = t.radius[k] * t.radius[k] * (k == 0 ? t.test : 1 - 1e-6);
    }
    EXPECT_EQ(escape::TrapHolds(trap, t.cr, 0), t.holds) << t.what;
  }
}

TEST(Trap, ATooLargeTrapIsCaughtByTheProofAndByThePicture) {
  // At c = 0 the disc of radius 1.2 around 0 holds points that escape.
  escape::Trap large = escape::FindTrap(0, 0);
  ASSERT_EQ(large.discs, 1);
  large.radius[0] = 1.2;
  large.test[0] = 1.2 * 1.2 * (1 - 1e-6);
  EXPECT_FALSE(escape::TrapHolds(large, 0, 0));
  // Radii a little beyond the largest the proof took, for a 2-cycle: the
  // chain no longer closes.
  escape::Trap wider = escape::FindTrap(-1, 0);
  ASSERT_EQ(wider.discs, 2);
  for (int k = 0; k < 2; ++k) wider.radius[k] *= 4;
  EXPECT_FALSE(escape::TrapHolds(wider, -1, 0));
  // Bypassing the proof, the kernels would claim escaping pixels: the
  // pictures below would see it.
  const std::vector<Isa> kernels = VectorKernels();
  if (kernels.empty()) GTEST_SKIP() << "no vector kernel for this CPU";
  EXPECT_NE(Compare(Picture(kernels[0], 0, 0, &large), Picture(escape::Scalar(), 0, 0)), "");
}

// c near the boundary of the main cardioid and of the 1/2 bulb, where the
// multiplier is near 1 in modulus (the hardest case: only small discs
// close), inside and out; and the 1/3 bulb's surroundings.
std::vector<NamedC> NearTheBoundary(int n) {
  std::mt19937 random(20261223);
  std::uniform_real_distribution<double> angle(0, 6.283185307179586);
  std::uniform_real_distribution<double> modulus(0.9, 1.001);
  std::vector<NamedC> cs;
  for (int i = 0; i < n; ++i) {
    const double t = angle(random), r = modulus(random);
    const double lr = r * std::cos(t), li = r * std::sin(t);
    // Main cardioid: c = l / 2 - l^2 / 4 for the fixed point's multiplier l.
    cs.push_back(
        {"main cardioid's boundary", lr / 2 - (lr * lr - li * li) / 4, li / 2 - lr * li / 2});
    // The 1/2 bulb: c = -1 + l / 4 for the 2-cycle's multiplier l.
    cs.push_back({"1/2 bulb's boundary", -1 + lr / 4, li / 4});
  }
  std::uniform_real_distribution<double> offset(-0.05, 0.05);
  for (int i = 0; i < n / 4; ++i)
    cs.push_back({"around the 1/3 bulb", -0.1225611 + offset(random), 0.7448617 + offset(random)});
  return cs;
}

TEST(Trap, NeverClaimsAPixelThatEscapes) {
  const std::vector<Isa> kernels = VectorKernels();
  if (kernels.empty()) GTEST_SKIP() << "no vector kernel for this CPU: the scalar loop draws";
  // Fewer in a slow build (TESSAL2_SLOW_BUILD: an emulator, the sanitizers).
  std::vector<NamedC> cs = NearTheBoundary(std::getenv("TESSAL2_SLOW_BUILD") != nullptr ? 6 : 30);
  for (const auto& [x, y] : std::vector<Pointer>{{0, 0}, {639, 0}, {0, 479}, {639, 479}}) {
    const reference::Point c = reference::Plane(x, y);
    cs.push_back({"a corner of the window", c.re, c.im});
  }
  int trapped = 0;
  for (const NamedC& c : cs) {
    const escape::Trap trap = escape::FindTrap(c.re, c.im);
    if (trap.discs == 0) continue;
    ++trapped;
    EXPECT_TRUE(escape::TrapHolds(trap, c.re, c.im)) << c.why << " " << c.re << " " << c.im;
    const std::vector<std::uint16_t> loop = Picture(escape::Scalar(), c.re, c.im);
    for (const Isa isa : kernels)
      EXPECT_EQ(Compare(Picture(isa, c.re, c.im, &trap), loop), "")
          << escape::Name(isa) << ", " << c.why << ", c = " << c.re << " + " << c.im << "i";
  }
  std::printf("%d of %zu c near the boundary have a trap\n", trapped, cs.size());
  EXPECT_GT(trapped, 0);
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
  escape::Count(escape::Scalar(), re, im, c.re, c.im, whole.data());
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

// Starting points that no window position gives: beyond radius 4, where
// the first test already fails, at 4 exactly, and NaN.  A kernel that took
// every start as inside, as the window's are, would count them one step.
TEST_P(KernelTest, StartingPointsBeyondTheWindowGiveTheWrittenCounts) {
  double re[escape::kColumns], im[escape::kRows];
  for (int col = 0; col < escape::kColumns; ++col) re[col] = -5 + col * 0.125;  // -5 to 4.875
  for (int row = 0; row < escape::kRows; ++row) im[row] = -4.5 + row * 0.15;    // -4.5 to 4.35
  re[1] = std::numeric_limits<double>::quiet_NaN();
  for (const reference::Point c : {reference::Point{0, 0}, reference::Point{-0.75, 0.1}}) {
    std::vector<std::uint16_t> got(escape::kPixels);
    escape::Count(GetParam(), re, im, c.re, c.im, got.data());
    int wrong = 0;
    for (int row = 0; row < escape::kRows; ++row)
      for (int col = 0; col < escape::kColumns; ++col)
        wrong += got[col + escape::kColumns * row] !=
                 reference::EscapeSteps(reference::Point{re[col], im[row]}, c);
    EXPECT_EQ(wrong, 0) << "c = " << c.re << " + " << c.im << "i";
  }
  // The window's own range, with one start pushed out to radius 4 exactly
  // (inside) in the corner.
  escape::PhasePoints(0, 0, re, im);
  re[0] = -std::sqrt(16 - im[0] * im[0]);
  std::vector<std::uint16_t> got(escape::kPixels);
  escape::Count(GetParam(), re, im, 0.25, 0, got.data());
  for (int row = 0; row < escape::kRows; ++row)
    for (int col = 0; col < escape::kColumns; ++col)
      ASSERT_EQ(got[col + escape::kColumns * row],
                reference::EscapeSteps(reference::Point{re[col], im[row]}, {0.25, 0}))
          << "column " << col << ", row " << row;
  // And one start just beyond radius 4, where every other start of the
  // window's range is inside: it escapes before the first step, 0.
  for (const double square : {std::nextafter(16.0, 17.0), 16.5, 17.0}) {
    SCOPED_TRACE("|z_0|^2 = " + std::to_string(square));
    escape::PhasePoints(0, 0, re, im);
    re[0] = -std::sqrt(square - im[0] * im[0]);
    escape::Count(GetParam(), re, im, 0.25, 0, got.data());
    EXPECT_GT(re[0] * re[0] + im[0] * im[0], 16.0);
    EXPECT_EQ(got[0], 0);
    int wrong = 0;
    for (int row = 0; row < escape::kRows; ++row)
      for (int col = 0; col < escape::kColumns; ++col)
        wrong += got[col + escape::kColumns * row] !=
                 reference::EscapeSteps(reference::Point{re[col], im[row]}, {0.25, 0});
    EXPECT_EQ(wrong, 0);
  }
}

// The lanes' test of the trap's discs (the interior's shortcut): a point
// just inside a disc passes, one just outside every disc does not, in every
// lane and direction.  A test that took a little more than the disc would
// give escaping pixels the count 256.
TEST_P(KernelTest, TheTrapsTestTakesPointsJustInsideADiscAndNoneJustOutside) {
  if (GetParam() == escape::Scalar()) GTEST_SKIP() << "the loop has no trap";
  const int lanes = escape::Lanes(GetParam());
  const NamedC cycles[] = {{"fixed point", 0, 0},
                           {"2-cycle", -1, 0},
                           {"3-cycle", -0.12256116687665361, 0.74486176661974424}};
  for (const NamedC& c : cycles) {
    const escape::Trap trap = escape::FindTrap(c.re, c.im);
    ASSERT_GT(trap.discs, 0) << c.why;
    for (int j = 0; j < trap.discs; ++j)
      for (int k = 0; k < j; ++k)
        ASSERT_GT(std::hypot(trap.re[j] - trap.re[k], trap.im[j] - trap.im[k]),
                  (trap.radius[j] + trap.radius[k]) * 1.01)
            << c.why << ": discs apart";
    for (int k = 0; k < trap.discs; ++k) {
      for (int direction = 0; direction < 16; ++direction) {
        const double angle = direction * 0.39269908169872414;  // pi / 8
        for (const double factor : {1 - 1e-6, 1 + 1e-6}) {
          const double r = trap.radius[k] * factor;
          for (int lane = 0; lane < lanes; ++lane) {
            double re[4] = {9, 9, 9, 9}, im[4] = {9, 9, 9, 9};  // far from every disc
            re[lane] = trap.re[k] + r * std::cos(angle);
            im[lane] = trap.im[k] + r * std::sin(angle);
            EXPECT_EQ(escape::InTrap(GetParam(), re, im, trap), factor < 1 ? 1 << lane : 0)
                << c.why << ", disc " << k << ", direction " << direction << ", lane " << lane
                << ", at " << factor << " times its radius";
          }
        }
      }
    }
  }
}

// The comparison behind the periodicity test, lane by lane: a kernel that
// took a near miss or one part alone for a repeat would claim escaping
// pixels, yet no window position may show it.
TEST_P(KernelTest, IteratesCompareEqualOnlyWhenBothPartsAreTheSameDouble) {
  if (GetParam() == escape::Scalar()) GTEST_SKIP() << "the loop compares no iterates";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double near = std::nextafter(0.3, 1.0);  // differs from 0.3 in the low 32 bits only
  const struct {
    const char* what;
    double re, im, re0, im0;
    bool same;
  } cases[] = {
      {"the same", 0.3, -0.7, 0.3, -0.7, true},
      {"re one ulp apart", near, -0.7, 0.3, -0.7, false},
      {"im one ulp apart", 0.3, near, 0.3, 0.3, false},
      {"re equal, im not", 0.3, -0.7, 0.3, 0.7, false},
      {"im equal, re not", -0.3, -0.7, 0.3, -0.7, false},
      {"+0 and -0", 0.0, -0.0, -0.0, 0.0, true},
      {"NaN", nan, 0.5, nan, 0.5, false},
  };
  const int lanes = escape::Lanes(GetParam());
  for (const auto& c : cases) {
    for (int lane = 0; lane < lanes; ++lane) {
      SCOPED_TRACE(std::string(c.what) + ", lane " + std::to_string(lane));
      // The other lanes equal, so that only this lane's bit may be clear.
      double re[4] = {1, 2, 3, 4}, im[4] = {5, 6, 7, 8}, re0[4] = {1, 2, 3, 4},
             im0[4] = {5, 6, 7, 8};
      re[lane] = c.re;
      im[lane] = c.im;
      re0[lane] = c.re0;
      im0[lane] = c.im0;
      const int all = (1 << lanes) - 1;
      EXPECT_EQ(escape::SameIterates(GetParam(), re, im, re0, im0),
                c.same ? all : all & ~(1 << lane));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, KernelTest, ::testing::ValuesIn(escape::Kernels()),
                         [](const ::testing::TestParamInfo<Isa>& info) {
                           return std::string(escape::Name(info.param));
                         });

}  // namespace
