// The palette: 256 colours from three sine waves.

#include <cmath>
#include <cstdint>

#include "viewer/Viewer.h"

CColor palette[256];

void BuildPalette() {
  constexpr double kTwoPi = 6.283185307179586;
  constexpr double kPhase = 0.9817477042468103;  // 5 pi / 16
  constexpr double kThird = static_cast<float>(kTwoPi / 3);
  for (int i = 0; i < 256; ++i) {
    auto t = static_cast<float>(i * kTwoPi / 256);
    t = static_cast<float>(t + kPhase);
    t = static_cast<float>(t * 1.3);
    const double u = t;  // the sines take double arguments
    // Truncated, not rounded: every value lies in [0, 256).
    palette[i].r = static_cast<std::uint8_t>(128 * std::sin(u) + 128);
    palette[i].g = static_cast<std::uint8_t>(128 * std::sin(u * 1.1 - kThird) + 128);
    palette[i].b = static_cast<std::uint8_t>(128 * std::sin(u * 1.5 + kThird) + 128);
  }
}
