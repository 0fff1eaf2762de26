// The escape-count kernel on SSE2, two doubles a vector: the x86-64 baseline.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "escape/EscapeCounts.h"

namespace {

struct Sse2 {
  using D = __m128d;
  using I = __m128i;
  static constexpr int kLanes = 2;
  static D Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, D v) { _mm_store_pd(p, v); }
  static I LoadI(const std::int64_t* p) { return _mm_load_si128(reinterpret_cast<const I*>(p)); }
  static void StoreI(std::int64_t* p, I v) { _mm_store_si128(reinterpret_cast<I*>(p), v); }
  static D Set(double v) { return _mm_set1_pd(v); }
  static D Add(D a, D b) { return _mm_add_pd(a, b); }
  static D Sub(D a, D b) { return _mm_sub_pd(a, b); }
  static D Mul(D a, D b) { return _mm_mul_pd(a, b); }
  static constexpr bool kAlternateTwiceAdd = false;
  static D TwiceAdd(D t, D c) { return _mm_add_pd(_mm_add_pd(t, t), c); }
  static D NotAbove(D a, D b) { return _mm_cmple_pd(a, b); }
  static D Equal(D a, D b) { return _mm_cmpeq_pd(a, b); }
  static D And(D a, D b) { return _mm_and_pd(a, b); }
  static I ZeroI() { return _mm_setzero_si128(); }
  static I CountIf(I n, D mask) { return _mm_sub_epi64(n, _mm_castpd_si128(mask)); }
  static I SetI(std::int64_t v) { return _mm_set1_epi64x(v); }
  static I AddI(I a, I b) { return _mm_add_epi64(a, b); }
  static int Bits(D mask) { return _mm_movemask_pd(mask); }
  // Four counts, byte i of bytes the count of lane i of the two vectors, as
  // unaligned 16-bit values.
  static void StoreCounts(std::uint16_t* p, std::uint64_t bytes) {
    const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi8(packed, _mm_setzero_si128()));
  }
  static int HighBits(I n) { return _mm_movemask_pd(_mm_castsi128_pd(_mm_slli_epi64(n, 55))); }
};

#include "escape/EscapeCountsSimd.inl"

}  // namespace

// The table that the build's list of kernels names.
namespace escape {
extern const Kernel kSse2 = MakeKernel<Sse2>("sse2", kEveryCpu);
}  // namespace escape
