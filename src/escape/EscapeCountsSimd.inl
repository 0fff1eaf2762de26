// The vector escape-count kernel, included by one file per instruction set
// inside an anonymous namespace, after defining the lane operations V:
//
//   V::D, V::I        kLanes doubles, kLanes 64-bit integers
//   Load, Store, LoadI, StoreI, StoreCounts (a group's 2 kLanes counts, a byte each of a 64-bit
//   word, as 16-bit values), Set, Add,
//   Sub, Mul, NotAbove (a <= b as a lane mask), Equal (a == b as a lane mask), And (of two masks),
//   TwiceAdd(t, c) = 2t + c rounded once (2t is exact, so this equals the rounded t + t, then + c),
//   ZeroI, CountIf (adds 1 where the mask is set), SetI, AddI, Bits (the mask's lanes as bits),
//   HighBits (bit 8 of each integer lane, as bits), and kAlternateTwiceAdd (below)
//
// Each step is the scalar loop's arithmetic, lane by lane: x2 = re * re,
// y2 = im * im and t = im * re, rounded; the test x2 + y2 <= 16; then
// re = (x2 - y2) + cr and im = (t + t) + ci.  The imaginary part of z * z is
// the sum of two equal products, exactly twice one of them.
//
// A lane that has escaped keeps iterating and is no longer counted.  That is
// exact because escape is final here: if |z| > 4 and |c| <= 8 then
// |z * z + c| >= 16 - 8 > 4, and an infinite or NaN iterate stays so (NaN
// compares false, like an escape).  So a pixel's count is the number of its
// first 256 iterates with squared magnitude <= 16, and a lane can be checked
// for having finished every few steps instead of at each one.
//
// Periodic orbits never escape.  If a lane stayed inside over a block and
// ends it at its start again, comparing equal (== takes +0 and -0 as
// equal), it repeats that block for ever: equal iterates have equal
// successors, since re' = (x2 - y2) + cr squares away the sign of a zero,
// and im' = (t + t) + ci differs for a zero t of either sign at most in the
// sign of a zero result; so the squared magnitudes repeat too, and the count
// is 256.  This finds the interior of the set wherever the orbit settles on
// a cycle whose period divides kLong (1, 2, 3, 4, 6, 8, 12 or 24 steps) to
// the last bit: the main cardioid and the largest bulbs.  An idle lane's NaN
// never compares equal.
//
// Schedule: every pixel first gets kFirst counted steps in fixed groups,
// which is all most pixels need.  The survivors then run in lanes that are
// refilled with the next survivor as soon as theirs finishes, so that long
// and short pixels do not wait for each other; there, blocks of kLong steps
// run without the test, saving the iterates after every kPart steps, and
// only a block in which a lane escaped is run again with the test, its
// parts side by side from the saved iterates, to find the exact step.
//
// Speed: a step's chain of dependent operations (multiply, subtract, add)
// is 9 cycles long on current x86 cores, so several vectors must be in
// flight to keep the units busy: six in the uncounted blocks, which run out
// of line so that their twelve vectors of state have the registers to
// themselves.  The fixed groups have two: their state (iterates, masks,
// the squares) then fits in sixteen registers, and a group of a
// light picture waits less for its slowest lane.  Four were 1.4 times
// slower on AVX2 and 1.08 on SSE2, measured over the window's grid of c.
// Every array of vectors is written with a fold over its index, never a
// loop, so that the compiler keeps it in registers.

constexpr int kVectors = 2;  // vectors in flight in the fixed groups
constexpr int kWide = 6;     // and in the refilled lanes
constexpr int kCheck = 4;    // steps between looks for the trap in fixed groups
                             // (a look costs most of a step: looks after steps
                             // 1 to 4 too were 1.14 times slower at c = 0)
constexpr int kFirst = 16;   // steps in fixed groups
constexpr int kLong = 24;    // steps between looks at the refilled lanes
constexpr int kPart = 8;     // steps between saved iterates in a block
constexpr int kParts = kLong / kPart;
static_assert(kFirst % kCheck == 0 && (escape::kMaxSteps - kFirst) % kLong == 0 &&
                  kLong % kPart == 0,
              "whole blocks of steps");

#if defined(_MSC_VER) && !defined(__clang__)
#define TESSAL2_NOINLINE __declspec(noinline)
#else
#define TESSAL2_NOINLINE __attribute__((noinline))
#endif

// Whether vector k of a group computes 2t + c with TwiceAdd.  Where that is
// a fused multiply-add on a core with separate multiply and add units
// (V::kAlternateTwiceAdd), every other vector computes the same double as
// (t + t) + c instead, which spreads the work over both kinds of unit.
template <class V>
constexpr bool Fused(std::size_t k) {
  return !V::kAlternateTwiceAdd || k % 2 == 0;
}

// The second half of a step z -> z * z + c, given x2 = re * re and
// y2 = im * im from its first half (which the test uses too).
template <class V, bool kFused = true>
inline void Advance(typename V::D& re, typename V::D& im, typename V::D x2, typename V::D y2,
                    typename V::D cRe, typename V::D cIm) {
  const typename V::D t = V::Mul(im, re);
  re = V::Add(V::Sub(x2, y2), cRe);
  im = kFused ? V::TwiceAdd(t, cIm) : V::Add(V::Add(t, t), cIm);
}

// One step z -> z * z + c of a vector's lanes, as the scalar loop does it;
// gives the squared magnitude of z before the step, for the test.
template <class V, bool kFused = true>
inline typename V::D Step(typename V::D& re, typename V::D& im, typename V::D cRe,
                          typename V::D cIm) {
  const typename V::D x2 = V::Mul(re, re);
  const typename V::D y2 = V::Mul(im, im);
  Advance<V, kFused>(re, im, x2, y2, cRe, cIm);
  return V::Add(x2, y2);
}

// Bit j set where lane j of (re, im) equals lane j of (re0, im0) in both
// parts, == as IEEE doubles: the periodicity test's comparison.
template <class V>
inline int SameLanes(const double* re, const double* im, const double* re0, const double* im0) {
  return V::Bits(V::And(V::Equal(V::Load(re), V::Load(re0)), V::Equal(V::Load(im), V::Load(im0))));
}

// Bit j set where lane j of (zr, zi) passes the lanes' test of one of the
// trap's discs (Trap.h): inside for ever, if it has not escaped.
template <class V>
inline int TrappedLanes(typename V::D zr, typename V::D zi, const escape::Trap* trap) {
  int trapped = 0;
  for (int k = 0; k < trap->discs; ++k) {
    const typename V::D dx = V::Sub(zr, V::Set(trap->re[k]));
    const typename V::D dy = V::Sub(zi, V::Set(trap->im[k]));
    trapped |= V::Bits(V::NotAbove(V::Add(V::Mul(dx, dx), V::Mul(dy, dy)), V::Set(trap->test[k])));
  }
  return trapped;
}

// One step of every vector without the test.
template <class V, std::size_t... K>
inline void UncountedStep(typename V::D (&re)[sizeof...(K)], typename V::D (&im)[sizeof...(K)],
                          typename V::D cRe, typename V::D cIm,
                          std::index_sequence<K...> /*vectors*/) {
  (Step<V, Fused<V>(K)>(re[K], im[K], cRe, cIm), ...);  // the magnitudes are optimised away
}

// Byte i of kSpread.bytes[bits] is bit i of bits: added to a word of byte
// counters, it counts a step for each lane whose bit is set.  The fixed
// groups count so, on the integer units, from the bits of each look, which
// they take anyway; the vector units, which the steps keep busy, are spared
// an operation per vector and step: the counts of the window's grid of c
// 1.10 times faster on AVX2, 1.06 on SSE2.
struct SpreadTable {
  std::uint64_t bytes[256]{};
  constexpr SpreadTable() {
    for (int bits = 0; bits < 256; ++bits)
      for (int i = 0; i < 8; ++i) bytes[bits] |= static_cast<std::uint64_t>(bits >> i & 1) << 8 * i;
  }
};
constexpr SpreadTable kSpread;

// kFirst counted steps of a group of vectors from (re, im), fewer if all
// its lanes escape or enter the trap.  z_0 must be inside (Count
// checks): its test is skipped.  im and its square im2 are the row's, in
// every lane, set once for the row (1.06 times faster than setting them
// for every group on AVX2, 1.04 on SSE2: GCC does not hoist them out of
// the loop over the row's groups).  Gives the lanes still inside, as bits,
// and of those the ones in the trap as trappedBits (kHasTrap: trap has
// discs).  If none is inside (most groups of a light picture), the counts
// are final and go to counts; else the iterates and counts go to the lane
// arrays.
template <class V, bool kHasTrap, std::size_t... K>
inline int FirstSteps(const double* re, typename V::D im, typename V::D im2, typename V::D cRe,
                      typename V::D cIm, const escape::Trap* trap, std::uint16_t* counts,
                      double* laneRe, double* laneIm, std::int64_t* laneN, int& trappedBits,
                      std::index_sequence<K...> /*vectors*/) {
  constexpr int kLanes = V::kLanes;
  constexpr int kGroup = sizeof...(K) * kLanes;
  static_assert(kGroup == 2 * kLanes, "StoreCounts stores two vectors' counts");
  typename V::D zr[] = {V::Load(re + K * kLanes)...};
  typename V::D zi[] = {(static_cast<void>(K), im)...};
  // Lane j's count in byte j, at most kFirst: z_0 is inside.
  std::uint64_t n = kSpread.bytes[(1 << kGroup) - 1];
  const typename V::D limit = V::Set(16.0);
  // The lanes whose current iterate is inside: by finality the others'
  // counts are final, so a group whose lanes all escaped is done.  Most
  // pixels of a light picture escape within two or three steps, so the
  // group looks after every step: the test of the current iterate is the
  // start of the next step, and a look is only the test's bits.
  const auto still = [&] {
    return (0 | ... |
            (V::Bits(V::NotAbove(V::Add(V::Mul(zr[K], zr[K]), V::Mul(zi[K], zi[K])), limit))
             << K * kLanes));
  };
  // Of those, the lanes outside the trap, which need more steps.  Where the
  // cycle attracts, most of the interior is trapped within a few steps.
  const auto open = [&](int insideBits) {
    if (!kHasTrap) return insideBits;
    return insideBits & ~(0 | ... | (TrappedLanes<V>(zr[K], zi[K], trap) << K * kLanes));
  };
  int insideBits = 0;
  {  // z_0 -> z_1, counted already
    const typename V::D x2[] = {V::Mul(zr[K], zr[K])...};
    const typename V::D y2 = im2;
    (Advance<V, Fused<V>(K)>(zr[K], zi[K], x2[K], y2, cRe, cIm), ...);
  }
  int step = 1;
#pragma GCC unroll 16
  for (; step < kFirst; ++step) {
    // The counted test of z_step, then the rest of the step.
    const typename V::D x2[] = {V::Mul(zr[K], zr[K])...};
    const typename V::D y2[] = {V::Mul(zi[K], zi[K])...};
    insideBits = (0 | ... | (V::Bits(V::NotAbove(V::Add(x2[K], y2[K]), limit)) << K * kLanes));
    n += kSpread.bytes[insideBits];
    if (insideBits == 0) break;
    if (step % kCheck == 0 && open(insideBits) == 0) break;
    (Advance<V, Fused<V>(K)>(zr[K], zi[K], x2[K], y2[K], cRe, cIm), ...);
  }
  if (step == kFirst) insideBits = still();  // z_kFirst, not counted here
  if (insideBits == 0) {
    V::StoreCounts(counts, n);
    return 0;
  }
  // The inside lanes in the trap.  A lane in the trap stays in it, so the
  // look that stopped the group found them all.
  trappedBits = step < kFirst ? insideBits : insideBits & ~open(insideBits);
  (V::Store(laneRe + K * kLanes, zr[K]), ...);
  (V::Store(laneIm + K * kLanes, zi[K]), ...);
  for (int j = 0; j < kGroup; ++j) laneN[j] = static_cast<std::int64_t>(n >> 8 * j & 255);
  return insideBits;
}

// kLong uncounted steps of every refilled lane, the same arithmetic as
// counted steps and two thirds of the work.  The lanes' iterates, each
// kLanesAll doubles, go from re[0] (the block's start) to re[p] after p
// parts of kPart steps; re[kParts] is the block's end.
template <class V, std::size_t... K>
TESSAL2_NOINLINE void FastSteps(double (*re)[kWide * V::kLanes], double (*im)[kWide * V::kLanes],
                                double cr, double ci, std::index_sequence<K...> vectors) {
  constexpr int kLanes = V::kLanes;
  const typename V::D cRe = V::Set(cr);
  const typename V::D cIm = V::Set(ci);
  typename V::D zr[] = {V::Load(re[0] + K * kLanes)...};
  typename V::D zi[] = {V::Load(im[0] + K * kLanes)...};
  for (int part = 1; part <= kParts; ++part) {
#pragma GCC unroll 16
    for (int s = 0; s < kPart; ++s) UncountedStep<V>(zr, zi, cRe, cIm, vectors);
    (V::Store(re[part] + K * kLanes, zr[K]), ...);
    (V::Store(im[part] + K * kLanes, zi[K]), ...);
  }
}

// The counted steps of one vector's lanes over a block, from the iterates
// FastSteps saved, adding to n.  By finality a lane's inside steps are a
// prefix of the block, so its count is the sum of its counts over the parts:
// the parts run side by side, a third of the latency of one long chain.
template <class V, std::size_t... P>
inline typename V::I Replay(double (*re)[kWide * V::kLanes], double (*im)[kWide * V::kLanes],
                            int base, typename V::I n, typename V::D cRe, typename V::D cIm,
                            std::index_sequence<P...> /*parts*/) {
  const typename V::D limit = V::Set(16.0);
  typename V::D zr[] = {V::Load(re[P] + base)...};
  typename V::D zi[] = {V::Load(im[P] + base)...};
  typename V::I count[] = {(P == 0 ? n : V::ZeroI())...};
  for (int s = 0; s < kPart; ++s) {
    ((count[P] = V::CountIf(count[P], V::NotAbove(Step<V>(zr[P], zi[P], cRe, cIm), limit))), ...);
  }
  typename V::I sum = V::ZeroI();
  ((sum = V::AddI(sum, count[P])), ...);
  return sum;
}

// The survivors, each with kFirst steps counted, in lanes that are refilled
// with the next survivor as soon as theirs finishes.  (clang-tidy 14 misses
// the writes to counts in this template.)
template <class V>
void RunSurvivors(const int* survivor, const double* survivorRe, const double* survivorIm,
                  int survivors, double cr, double ci, const escape::Trap* trap,
                  std::uint16_t* counts) {  // NOLINT(readability-non-const-parameter)
  constexpr int kLanes = V::kLanes;
  constexpr int kLanesAll = kWide * kLanes;
  // The lanes' iterates at the start of a block and after each of its parts.
  alignas(32) double laneRe[kParts + 1][kLanesAll], laneIm[kParts + 1][kLanesAll];
  alignas(32) std::int64_t laneN[kLanesAll];
  // An idle lane (pixel -1) iterates NaN, which is never inside.
  int pixel[kLanesAll];
  int next = 0;
  int busy = 0;
  double* const re = laneRe[0];
  double* const im = laneIm[0];
  const double* const endRe = laneRe[kParts];
  const double* const endIm = laneIm[kParts];
  const auto fill = [&](int j) {
    if (next < survivors) {
      pixel[j] = survivor[next];
      re[j] = survivorRe[next];
      im[j] = survivorIm[next];
      laneN[j] = kFirst;
      ++next;
      ++busy;
    } else {
      pixel[j] = -1;
      re[j] = im[j] = __builtin_nan("");
      laneN[j] = 0;
    }
  };
  for (int j = 0; j < kLanesAll; ++j) fill(j);
  const typename V::D cRe = V::Set(cr);
  const typename V::D cIm = V::Set(ci);
  const typename V::D limit = V::Set(16.0);
  const typename V::I block = V::SetI(kLong);
  const int discs = trap != nullptr ? trap->discs : 0;
  while (busy > 0) {
    FastSteps<V>(laneRe, laneIm, cr, ci, std::make_index_sequence<kWide>());
    for (int base = 0; base < kLanesAll; base += kLanes) {
      const typename V::D zr = V::Load(endRe + base);
      const typename V::D zi = V::Load(endIm + base);
      const typename V::D norm = V::Add(V::Mul(zr, zr), V::Mul(zi, zi));
      const int escaped = ~V::Bits(V::NotAbove(norm, limit)) & ((1 << kLanes) - 1);
      typename V::I n = V::LoadI(laneN + base);
      if (escaped == 0) {
        n = V::AddI(n, block);  // inside all along, by finality
      } else {
        n = Replay<V>(laneRe, laneIm, base, n, cRe, cIm, std::make_index_sequence<kParts>());
      }
      V::StoreI(laneN + base, n);
      // Back, after a block inside, at the block's start: periodic, so inside
      // for ever (see the top of this file).
      const int periodic =
          SameLanes<V>(endRe + base, endIm + base, re + base, im + base) & ~escaped;
      // Inside all along and now in the trap: inside for ever (Trap.cpp).
      const int trapped = discs > 0 ? TrappedLanes<V>(zr, zi, trap) : 0;
      const int forever = (periodic | trapped) & ~escaped;
      V::Store(re + base, zr);  // the next block's start
      V::Store(im + base, zi);
      // Finished: escaped, periodic or trapped, or all 256 steps counted (bit
      // 8 of the count).
      const int done = escaped | forever | V::HighBits(n);
      if (done == 0) continue;
      for (int j = base; j < base + kLanes; ++j) {
        if (!(done >> (j - base) & 1) || (pixel[j] < 0 && next >= survivors)) continue;
        if (pixel[j] >= 0) {
          const bool inside = (forever >> (j - base) & 1) != 0;
          counts[pixel[j]] = static_cast<std::uint16_t>(inside ? escape::kMaxSteps : laneN[j]);
          --busy;
        }
        fill(j);
      }
    }
  }
}

template <class V>
void CountAll(const double* re, const double* im, int rows, double cr, double ci,
              std::uint16_t* counts, const escape::Trap* trap) {
  constexpr int kGroup = kVectors * V::kLanes;
  static_assert(escape::kColumns % kGroup == 0, "a row is whole groups");
  const typename V::D cRe = V::Set(cr);
  const typename V::D cIm = V::Set(ci);

  // The pixels still inside after kFirst steps, with their iterates.  Off
  // the stack: 96 KB would be most of a small stack (the web build's, a
  // thread's, ulimit -s 100); nor thread-local, which glibc would carve out
  // of every thread's stack.  The program renders one pass at a time.
  struct Survivors {
    int pixel[escape::kPixels];
    double re[escape::kPixels], im[escape::kPixels];
  };
  static Survivors scratch;
  int* const survivor = scratch.pixel;
  double* const survivorRe = scratch.re;
  double* const survivorIm = scratch.im;
  int survivors = 0;

  alignas(32) double laneRe[kGroup], laneIm[kGroup];
  alignas(32) std::int64_t laneN[kGroup];
  // Compiled twice, without the trap's looks for a c that has none.
  const auto groups = [&](auto hasTrap) {
    for (int row = 0; row < rows; ++row) {
      const typename V::D imRow = V::Set(im[row]);
      const typename V::D im2Row = V::Set(im[row] * im[row]);
      for (int col = 0; col < escape::kColumns; col += kGroup) {
        const int first = row * escape::kColumns + col;
        int trappedBits = 0;
        const int insideBits = FirstSteps<V, decltype(hasTrap)::value>(
            re + col, imRow, im2Row, cRe, cIm, trap, counts + first, laneRe, laneIm, laneN,
            trappedBits, std::make_index_sequence<kVectors>());
        if (insideBits == 0) continue;  // no survivor: the counts are stored
        for (int j = 0; j < kGroup; ++j) {
          if (trappedBits >> j & 1) {
            counts[first + j] = escape::kMaxSteps;  // inside for ever (Trap.cpp)
          } else if (insideBits >> j & 1) {
            survivor[survivors] = first + j;
            survivorRe[survivors] = laneRe[j];
            survivorIm[survivors] = laneIm[j];
            ++survivors;
          } else {
            counts[first + j] = static_cast<std::uint16_t>(laneN[j]);
          }
        }
      }
    }
  };
  if (trap != nullptr && trap->discs > 0)
    groups(std::true_type());
  else
    groups(std::false_type());

  RunSurvivors<V>(survivor, survivorRe, survivorIm, survivors, cr, ci, trap, counts);
}

template <class V>
int TrappedAt(const double* re, const double* im, const escape::Trap& trap) {
  return TrappedLanes<V>(V::Load(re), V::Load(im), &trap);
}

// A kernel file's table: its traits V, its name and what its CPU must have:
// escape::kEveryCpu where the target's baseline is all it needs, else the
// check, which has no default, so that a kernel built for more than the
// baseline cannot be listed without it (it would die of SIGILL on an older
// CPU).
template <class V>
constexpr escape::Kernel MakeKernel(const char* name, bool (*cpuHasIt)()) {
  return {name, V::kLanes, cpuHasIt, CountAll<V>, SameLanes<V>, TrappedAt<V>};
}
