// The escape-count kernel on WebAssembly's 128-bit SIMD, two doubles a
// vector.  A module with SIMD instructions fails to load where the browser
// lacks them, so the web page is built twice, with and without this file,
// and loads the one the browser can run.  WebAssembly has no fused
// multiply-add among these instructions: every operation rounds as written.

#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "escape/EscapeCounts.h"

namespace {

struct WasmSimd {
  using D = v128_t;
  using I = v128_t;
  static constexpr int kLanes = 2;
  static D Load(const double* p) { return wasm_v128_load(p); }
  static void Store(double* p, D v) { wasm_v128_store(p, v); }
  static I LoadI(const std::int64_t* p) { return wasm_v128_load(p); }
  static void StoreI(std::int64_t* p, I v) { wasm_v128_store(p, v); }
  static D Set(double v) { return wasm_f64x2_splat(v); }
  static D Add(D a, D b) { return wasm_f64x2_add(a, b); }
  static D Sub(D a, D b) { return wasm_f64x2_sub(a, b); }
  static D Mul(D a, D b) { return wasm_f64x2_mul(a, b); }
  static constexpr bool kAlternateTwiceAdd = false;
  static D TwiceAdd(D t, D c) { return wasm_f64x2_add(wasm_f64x2_add(t, t), c); }
  static D NotAbove(D a, D b) { return wasm_f64x2_le(a, b); }
  static D Equal(D a, D b) { return wasm_f64x2_eq(a, b); }
  static D And(D a, D b) { return wasm_v128_and(a, b); }
  static I ZeroI() { return wasm_i64x2_splat(0); }
  static I CountIf(I n, D mask) { return wasm_i64x2_sub(n, mask); }
  static I SetI(std::int64_t v) { return wasm_i64x2_splat(v); }
  static I AddI(I a, I b) { return wasm_i64x2_add(a, b); }
  static int Bits(D mask) { return static_cast<int>(wasm_i64x2_bitmask(mask)); }
  // Four counts, byte i of bytes the count of lane i of the two vectors, as
  // 16-bit values.
  static void StoreCounts(std::uint16_t* p, std::uint64_t bytes) {
    const v128_t wide =
        wasm_u16x8_extend_low_u8x16(wasm_i64x2_splat(static_cast<std::int64_t>(bytes)));
    wasm_v128_store64_lane(p, wide, 0);
  }
  static int HighBits(I n) { return static_cast<int>(wasm_i64x2_bitmask(wasm_i64x2_shl(n, 55))); }
};

#include "escape/EscapeCountsSimd.inl"

}  // namespace

// The table that the build's list of kernels names.
namespace escape {
extern const Kernel kWasmSimd = MakeKernel<WasmSimd>("wasmsimd", kEveryCpu);
}  // namespace escape
