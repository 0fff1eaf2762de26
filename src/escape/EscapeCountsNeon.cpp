// The escape-count kernel on ARM64 NEON, two doubles a vector: the ARM64
// baseline.

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "escape/EscapeCounts.h"

namespace {

struct Neon {
  using D = float64x2_t;
  using I = int64x2_t;
  static constexpr int kLanes = 2;
  static D Load(const double* p) { return vld1q_f64(p); }
  static void Store(double* p, D v) { vst1q_f64(p, v); }
  static I LoadI(const std::int64_t* p) { return vld1q_s64(p); }
  static void StoreI(std::int64_t* p, I v) { vst1q_s64(p, v); }
  static D Set(double v) { return vdupq_n_f64(v); }
  static D Add(D a, D b) { return vaddq_f64(a, b); }
  static D Sub(D a, D b) { return vsubq_f64(a, b); }
  static D Mul(D a, D b) { return vmulq_f64(a, b); }
  // ARM cores multiply and add on the same units: the fused form alone is
  // the fewest operations.
  static constexpr bool kAlternateTwiceAdd = false;
  static D TwiceAdd(D t, D c) { return vfmaq_f64(c, t, vdupq_n_f64(2.0)); }
  static D NotAbove(D a, D b) { return vreinterpretq_f64_u64(vcleq_f64(a, b)); }
  static D Equal(D a, D b) { return vreinterpretq_f64_u64(vceqq_f64(a, b)); }
  static D And(D a, D b) {
    return vreinterpretq_f64_u64(vandq_u64(vreinterpretq_u64_f64(a), vreinterpretq_u64_f64(b)));
  }
  static I ZeroI() { return vdupq_n_s64(0); }
  static I CountIf(I n, D mask) { return vsubq_s64(n, vreinterpretq_s64_f64(mask)); }
  static I SetI(std::int64_t v) { return vdupq_n_s64(v); }
  static I AddI(I a, I b) { return vaddq_s64(a, b); }
  static int Bits(D mask) { return SignBits(vreinterpretq_u64_f64(mask)); }
  // Four counts, byte i of bytes the count of lane i of the two vectors, as
  // 16-bit values.
  static void StoreCounts(std::uint16_t* p, std::uint64_t bytes) {
    vst1_u16(p, vget_low_u16(vmovl_u8(vcreate_u8(bytes))));
  }
  static int HighBits(I n) { return SignBits(vreinterpretq_u64_s64(vshlq_n_s64(n, 55))); }
  static int SignBits(uint64x2_t v) {
    return static_cast<int>(vgetq_lane_u64(v, 0) >> 63 | (vgetq_lane_u64(v, 1) >> 63) << 1);
  }
};

#include "escape/EscapeCountsSimd.inl"

}  // namespace

// The table that the build's list of kernels names.
namespace escape {
extern const Kernel kNeon = MakeKernel<Neon>("neon", kEveryCpu);
}  // namespace escape
