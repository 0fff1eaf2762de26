// The vector escape-count kernel, included by one file per instruction set
// inside an anonymous namespace, after defining the lane operations V:
//
//   V::D, V::I        kLanes doubles, kLanes 64-bit integers
//   Load, Store, LoadI, StoreI, Set, Add, Sub, Mul, NotAbove (a <= b as a
//   lane mask), TwiceAdd(t, c) = 2t + c rounded once (2t is exact, so this
//   equals the rounded t + t, then + c), ZeroI, CountIf (adds 1 where the
//   mask is set), SetI, AddI, Bits (the mask's lanes as bits), HighBits
//   (bit 8 of each integer lane, as bits)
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
// Schedule: every pixel first gets kFirst counted steps in fixed groups,
// which is all most pixels need.  The survivors then run in lanes that are
// refilled with the next survivor as soon as theirs finishes, so that long
// and short pixels do not wait for each other; there, blocks of kLong steps
// run without the test, and only a block in which a lane escaped is run
// again with it, from the block's saved start, to find the exact step.  Four vectors are in flight,
// enough to cover the latency of the multiply-subtract-add chain.

constexpr int kVectors = 4;  // vectors in flight in the fixed groups
constexpr int kWide = 4;     // and in the refilled lanes (six spill registers: slower)
constexpr int kCheck = 8;    // steps between looks at the lanes in fixed groups
constexpr int kFirst = 16;   // steps in fixed groups
constexpr int kLong = 24;    // steps between looks at the refilled lanes
static_assert(kFirst % kCheck == 0 && (escape::kMaxSteps - kFirst) % kLong == 0,
              "whole blocks of steps");

// One step z -> z * z + c of a vector's lanes, as the scalar loop does it;
// gives the squared magnitude of z before the step, for the test.
template <class V>
inline typename V::D Step(typename V::D& re, typename V::D& im, typename V::D cRe,
                          typename V::D cIm) {
  const typename V::D x2 = V::Mul(re, re);
  const typename V::D y2 = V::Mul(im, im);
  const typename V::D t = V::Mul(im, re);
  re = V::Add(V::Sub(x2, y2), cRe);
  im = V::TwiceAdd(t, cIm);
  return V::Add(x2, y2);
}

// kCheck steps of every lane; inside receives the test of the last one.
template <class V>
inline void Steps(typename V::D (&re)[kVectors], typename V::D (&im)[kVectors],
                  typename V::I (&n)[kVectors], typename V::D (&inside)[kVectors],
                  typename V::D cRe, typename V::D cIm) {
  const typename V::D limit = V::Set(16.0);
#pragma GCC unroll 8
  for (int s = 0; s < kCheck; ++s) {
#pragma GCC unroll 4
    for (int k = 0; k < kVectors; ++k) {
      inside[k] = V::NotAbove(Step<V>(re[k], im[k], cRe, cIm), limit);
      n[k] = V::CountIf(n[k], inside[k]);
    }
  }
}

// kCheck steps of every lane without testing any: the same arithmetic, and
// half the work of Steps.  A block in which a lane escapes is run again
// with the test (Replay) to find the step.
template <class V, int N>
inline void FastSteps(typename V::D (&re)[N], typename V::D (&im)[N], typename V::D cRe,
                      typename V::D cIm) {
#pragma GCC unroll 32
  for (int s = 0; s < kLong; ++s) {
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) {
      Step<V>(re[k], im[k], cRe, cIm);  // the unused magnitude is optimised away
    }
  }
}

// kCheck counted steps of one vector from (re, im), adding to n.
template <class V>
inline typename V::I Replay(typename V::D re, typename V::D im, typename V::I n, typename V::D cRe,
                            typename V::D cIm) {
  const typename V::D limit = V::Set(16.0);
  for (int s = 0; s < kLong; ++s) {
    n = V::CountIf(n, V::NotAbove(Step<V>(re, im, cRe, cIm), limit));
  }
  return n;
}

// The survivors, each with kFirst steps counted, in lanes that are refilled
// with the next survivor as soon as theirs finishes.  (clang-tidy 14 misses
// the writes to counts in this template.)
template <class V>
void RunSurvivors(const int* survivor, const double* survivorRe, const double* survivorIm,
                  int survivors, typename V::D cRe, typename V::D cIm,
                  std::uint16_t* counts) {  // NOLINT(readability-non-const-parameter)
  constexpr int kLanes = V::kLanes;
  constexpr int kLanesAll = kWide * kLanes;
  alignas(32) double laneRe[kLanesAll], laneIm[kLanesAll];
  alignas(32) std::int64_t laneN[kLanesAll];
  typename V::D zr[kWide], zi[kWide];
  typename V::I n[kWide];
  // An idle lane (pixel -1) iterates NaN, which is never inside.
  int pixel[kLanesAll];
  int next = 0;
  int busy = 0;
  const auto fill = [&](int j) {
    if (next < survivors) {
      pixel[j] = survivor[next];
      laneRe[j] = survivorRe[next];
      laneIm[j] = survivorIm[next];
      laneN[j] = kFirst;
      ++next;
      ++busy;
    } else {
      pixel[j] = -1;
      laneRe[j] = laneIm[j] = __builtin_nan("");
      laneN[j] = 0;
    }
  };
  for (int j = 0; j < kLanesAll; ++j) fill(j);
  for (int k = 0; k < kWide; ++k) {
    zr[k] = V::Load(laneRe + k * kLanes);
    zi[k] = V::Load(laneIm + k * kLanes);
    n[k] = V::LoadI(laneN + k * kLanes);
  }
  alignas(32) double startRe[kLanesAll], startIm[kLanesAll];
  const typename V::D limit = V::Set(16.0);
  const typename V::I block = V::SetI(kLong);
  while (busy > 0) {
    for (int k = 0; k < kWide; ++k) {
      V::Store(startRe + k * kLanes, zr[k]);
      V::Store(startIm + k * kLanes, zi[k]);
    }
    FastSteps<V, kWide>(zr, zi, cRe, cIm);
    for (int k = 0; k < kWide; ++k) {
      const int base = k * kLanes;
      const typename V::D x2 = V::Mul(zr[k], zr[k]);
      const typename V::D y2 = V::Mul(zi[k], zi[k]);
      const int escaped = ~V::Bits(V::NotAbove(V::Add(x2, y2), limit)) & ((1 << kLanes) - 1);
      if (escaped == 0) {
        n[k] = V::AddI(n[k], block);  // inside all along, by finality
      } else {
        n[k] = Replay<V>(V::Load(startRe + base), V::Load(startIm + base), n[k], cRe, cIm);
      }
      // Finished: escaped, or all 256 steps counted (bit 8 of the count).
      const int done = escaped | V::HighBits(n[k]);
      if (done == 0) continue;
      V::Store(laneRe + base, zr[k]);
      V::Store(laneIm + base, zi[k]);
      V::StoreI(laneN + base, n[k]);
      for (int j = base; j < base + kLanes; ++j) {
        if (!(done >> (j - base) & 1) || (pixel[j] < 0 && next >= survivors)) continue;
        if (pixel[j] >= 0) {
          counts[pixel[j]] = static_cast<std::uint16_t>(laneN[j]);
          --busy;
        }
        fill(j);
      }
      zr[k] = V::Load(laneRe + base);
      zi[k] = V::Load(laneIm + base);
      n[k] = V::LoadI(laneN + base);
    }
  }
}

template <class V>
void CountAll(const double* re, const double* im, double cr, double ci, std::uint16_t* counts) {
  constexpr int kLanes = V::kLanes;
  constexpr int kGroup = kVectors * kLanes;
  static_assert(escape::kColumns % kGroup == 0, "a row is whole groups");
  const typename V::D cRe = V::Set(cr);
  const typename V::D cIm = V::Set(ci);

  // The pixels still inside after kFirst steps, with their iterates.
  int survivor[escape::kPixels];
  double survivorRe[escape::kPixels], survivorIm[escape::kPixels];
  int survivors = 0;

  alignas(32) double laneRe[kGroup], laneIm[kGroup];
  alignas(32) std::int64_t laneN[kGroup];
  typename V::D zr[kVectors], zi[kVectors], inside[kVectors];
  typename V::I n[kVectors];

  for (int row = 0; row < escape::kRows; ++row) {
    for (int col = 0; col < escape::kColumns; col += kGroup) {
#pragma GCC unroll 4
      for (int k = 0; k < kVectors; ++k) {
        zr[k] = V::Load(re + col + k * kLanes);
        zi[k] = V::Set(im[row]);
        n[k] = V::ZeroI();
      }
      int insideBits = 0;
      for (int step = 0; step < kFirst; step += kCheck) {
        Steps<V>(zr, zi, n, inside, cRe, cIm);
        insideBits = 0;
        for (int k = 0; k < kVectors; ++k) insideBits |= V::Bits(inside[k]) << k * kLanes;
        if (insideBits == 0) break;
      }
      for (int k = 0; k < kVectors; ++k) {
        V::Store(laneRe + k * kLanes, zr[k]);
        V::Store(laneIm + k * kLanes, zi[k]);
        V::StoreI(laneN + k * kLanes, n[k]);
      }
      const int first = row * escape::kColumns + col;
      for (int j = 0; j < kGroup; ++j) {
        if (insideBits >> j & 1) {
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

  RunSurvivors<V>(survivor, survivorRe, survivorIm, survivors, cRe, cIm, counts);
}
