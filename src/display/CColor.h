#pragma once

#include <cstdint>

// One pixel.  The bytes are stored blue, green, red, alpha, so that read as a
// little-endian 32-bit word a pixel is 0xAARRGGBB, the texture's format, and
// the pixel buffer is uploaded without conversion.
class CColor {
 public:
  // Opaque black.
  constexpr CColor() : CColor(0, 0, 0, 255) {}
  constexpr CColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
      : b(blue), g(green), r(red), a(alpha) {}
  // From a packed 0xAARRGGBB value, stored unchanged.
  explicit constexpr CColor(std::uint32_t argb)
      : b(static_cast<std::uint8_t>(argb)),
        g(static_cast<std::uint8_t>(argb >> 8)),
        r(static_cast<std::uint8_t>(argb >> 16)),
        a(static_cast<std::uint8_t>(argb >> 24)) {}

  // The packed 0xAARRGGBB value.
  constexpr std::uint32_t Argb() const {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | b;
  }

  std::uint8_t b;
  std::uint8_t g;
  std::uint8_t r;
  std::uint8_t a;
};

static_assert(sizeof(CColor) == 4, "a pixel is one 32-bit word");
