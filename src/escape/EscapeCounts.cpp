#include "escape/EscapeCounts.h"

#include <cmath>

// The picture must be the exact IEEE double result of the arithmetic as
// written; these settings would change single pixels.
#if defined(__FAST_MATH__)
#error "Build without -ffast-math: it changes the picture."
#endif
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "Build with SSE2 double arithmetic (-msse2 -mfpmath=sse), not the x87 unit."
#endif

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <immintrin.h>
#include <intrin.h>
#endif

namespace escape {
namespace {

// The straightforward loop, with the program's complex arithmetic.
void CountScalar(const double* re, const double* im, int rows, double cr, double ci,
                 std::uint16_t* counts) {
  const CComplex c(cr, ci);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < kColumns; ++col)
      counts[col + kColumns * row] = static_cast<std::uint16_t>(Steps({re[col], im[row]}, c));
  }
}

bool CpuHasAvx2AndFma() {
#if defined(TESSAL2_HAVE_AVX2) && (defined(__GNUC__) || defined(__clang__))
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#elif defined(TESSAL2_HAVE_AVX2) && defined(_MSC_VER)
  int info[4];
  __cpuid(info, 0);
  if (info[0] < 7) return false;
  __cpuidex(info, 1, 0);
  const bool fma = info[2] & (1 << 12), osxsave = info[2] & (1 << 27);
  if (!fma || !osxsave || (_xgetbv(0) & 6) != 6) return false;  // the OS saves ymm state
  __cpuidex(info, 7, 0);
  return info[1] & (1 << 5);
#else
  return false;
#endif
}

}  // namespace

void PhasePoints(int phaseX, int phaseY, double* re, double* im) {
  for (int col = 0; col < kColumns; ++col) re[col] = PlanePoint(phaseX + 8 * col, 0).re;
  for (int row = 0; row < kRows; ++row) im[row] = PlanePoint(0, phaseY + 8 * row).im;
}

const char* Name(Isa isa) {
  switch (isa) {
    case Isa::kScalar:
      return "scalar";
    case Isa::kSse2:
      return "sse2";
    case Isa::kAvx2:
      return "avx2";
    case Isa::kNeon:
      return "neon";
    case Isa::kWasmSimd:
      return "wasmsimd";
  }
  return "?";
}

#if defined(TESSAL2_HAVE_SSE2)
constexpr bool kHaveSse2 = true;
#else
constexpr bool kHaveSse2 = false;
#endif
#if defined(TESSAL2_HAVE_NEON)
constexpr bool kHaveNeon = true;
#else
constexpr bool kHaveNeon = false;
#endif
// A module with it loads only where the browser has it.
#if defined(TESSAL2_HAVE_WASM_SIMD)
constexpr bool kHaveWasmSimd = true;
#else
constexpr bool kHaveWasmSimd = false;
#endif

bool Supported(Isa isa) {
  switch (isa) {
    case Isa::kScalar:
      return true;
    case Isa::kSse2:
      return kHaveSse2;
    case Isa::kAvx2:
      return CpuHasAvx2AndFma();
    case Isa::kNeon:
      return kHaveNeon;
    case Isa::kWasmSimd:
      return kHaveWasmSimd;
  }
  return false;
}

Isa Best() {
  static const Isa best = Supported(Isa::kAvx2)       ? Isa::kAvx2
                          : Supported(Isa::kNeon)     ? Isa::kNeon
                          : Supported(Isa::kWasmSimd) ? Isa::kWasmSimd
                          : Supported(Isa::kSse2)     ? Isa::kSse2
                                                      : Isa::kScalar;
  return best;
}

void Count(Isa isa, const double* re, const double* im, double cr, double ci, std::uint16_t* counts,
           int rows, [[maybe_unused]] const Trap* trap) {  // unused where only the loop is built
  // The vector kernels rely on escape being final, which holds for |c| <= 8.
  // Only a drag reaches c beyond these bounds (a pointer more than a window's
  // size outside the window), and there the scalar loop does.
  if (!(std::fabs(cr) <= 6 && std::fabs(ci) <= 5)) isa = Isa::kScalar;
  // They also skip the test of z_0, which every point of the window passes
  // (|z_0|^2 <= 6.25).  Rounding is monotonic, so if the largest squares sum
  // to at most 16, every point's rounded test passes; other points (or a
  // NaN) are counted by the loop.
  const auto larger = [](double square, double v) { return v * v <= square ? square : v * v; };
  double re2 = 0, im2 = 0;
  for (int col = 0; col < kColumns; ++col) re2 = larger(re2, re[col]);
  for (int row = 0; row < rows; ++row) im2 = larger(im2, im[row]);
  if (!(re2 + im2 <= 16)) isa = Isa::kScalar;
  switch (isa) {
#if defined(TESSAL2_HAVE_AVX2)
    case Isa::kAvx2:
      return CountAvx2(re, im, rows, cr, ci, counts, trap);
#endif
#if defined(TESSAL2_HAVE_SSE2)
    case Isa::kSse2:
      return CountSse2(re, im, rows, cr, ci, counts, trap);
#endif
#if defined(TESSAL2_HAVE_NEON)
    case Isa::kNeon:
      return CountNeon(re, im, rows, cr, ci, counts, trap);
#endif
#if defined(TESSAL2_HAVE_WASM_SIMD)
    case Isa::kWasmSimd:
      return CountWasmSimd(re, im, rows, cr, ci, counts, trap);
#endif
    default:
      return CountScalar(re, im, rows, cr, ci, counts);
  }
}

int Lanes(Isa isa) {
  switch (isa) {
    case Isa::kAvx2:
      return 4;
    case Isa::kSse2:
    case Isa::kNeon:
    case Isa::kWasmSimd:
      return 2;
    default:
      return 1;
  }
}

int SameIterates(Isa isa, [[maybe_unused]] const double* re, [[maybe_unused]] const double* im,
                 [[maybe_unused]] const double* re0, [[maybe_unused]] const double* im0) {
  switch (isa) {
#if defined(TESSAL2_HAVE_AVX2)
    case Isa::kAvx2:
      return SameIteratesAvx2(re, im, re0, im0);
#endif
#if defined(TESSAL2_HAVE_SSE2)
    case Isa::kSse2:
      return SameIteratesSse2(re, im, re0, im0);
#endif
#if defined(TESSAL2_HAVE_NEON)
    case Isa::kNeon:
      return SameIteratesNeon(re, im, re0, im0);
#endif
#if defined(TESSAL2_HAVE_WASM_SIMD)
    case Isa::kWasmSimd:
      return SameIteratesWasmSimd(re, im, re0, im0);
#endif
    default:
      return 0;
  }
}

int InTrap(Isa isa, [[maybe_unused]] const double* re, [[maybe_unused]] const double* im,
           [[maybe_unused]] const Trap& trap) {
  switch (isa) {
#if defined(TESSAL2_HAVE_AVX2)
    case Isa::kAvx2:
      return InTrapAvx2(re, im, trap);
#endif
#if defined(TESSAL2_HAVE_SSE2)
    case Isa::kSse2:
      return InTrapSse2(re, im, trap);
#endif
#if defined(TESSAL2_HAVE_NEON)
    case Isa::kNeon:
      return InTrapNeon(re, im, trap);
#endif
#if defined(TESSAL2_HAVE_WASM_SIMD)
    case Isa::kWasmSimd:
      return InTrapWasmSimd(re, im, trap);
#endif
    default:
      return 0;
  }
}

}  // namespace escape
