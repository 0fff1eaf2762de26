// The escape-count kernel on AVX2 with FMA, four doubles a vector.  This file
// alone is compiled for AVX2; it is called only when the CPU has it.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "escape/CpuFeatures.h"
#include "escape/EscapeCounts.h"

namespace {

struct Avx2 {
  using D = __m256d;
  using I = __m256i;
  static constexpr int kLanes = 4;
  static D Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, D v) { _mm256_store_pd(p, v); }
  static I LoadI(const std::int64_t* p) { return _mm256_load_si256(reinterpret_cast<const I*>(p)); }
  static void StoreI(std::int64_t* p, I v) { _mm256_store_si256(reinterpret_cast<I*>(p), v); }
  static D Set(double v) { return _mm256_set1_pd(v); }
  static D Add(D a, D b) { return _mm256_add_pd(a, b); }
  static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
  static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
  static constexpr bool kAlternateTwiceAdd = true;
  static D TwiceAdd(D t, D c) { return _mm256_fmadd_pd(t, _mm256_set1_pd(2.0), c); }
  static D NotAbove(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
  static D Equal(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
  static D And(D a, D b) { return _mm256_and_pd(a, b); }
  static I ZeroI() { return _mm256_setzero_si256(); }
  static I CountIf(I n, D mask) { return _mm256_sub_epi64(n, _mm256_castpd_si256(mask)); }
  static I SetI(std::int64_t v) { return _mm256_set1_epi64x(v); }
  static I AddI(I a, I b) { return _mm256_add_epi64(a, b); }
  static int Bits(D mask) { return _mm256_movemask_pd(mask); }
  // Eight counts, byte i of bytes the count of lane i of the two vectors, as
  // unaligned 16-bit values.
  static void StoreCounts(std::uint16_t* p, std::uint64_t bytes) {
    const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_cvtepu8_epi16(packed));
  }
  static int HighBits(I n) {
    return _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_slli_epi64(n, 55)));
  }
};

#include "escape/EscapeCountsSimd.inl"

}  // namespace

// The table that the build's list of kernels names.
namespace escape {
extern const Kernel kAvx2 = MakeKernel<Avx2>("avx2", CpuHasAvx2AndFma);
}  // namespace escape
