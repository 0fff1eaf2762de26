/*
 * Copies text in one pass, turning what would break a single line into escapes. Printable ASCII is
 * kept, and a byte from 0x80 up is kept only as part of a sequence that Utf8Length accepts.
 */
#include "viewer/Printable.h"

#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at text[i], 0 if none starts there
// (overlong forms, surrogates and values past U+10FFFF are not valid).
std::size_t Utf8Length(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t n = 0;
  unsigned long value = 0;
  // C0 and C1 could start only overlong forms, so two-byte sequences need no range check below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // E2 82 AC goes 0x02, 0x82, 0x20AC.
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // E0 80 80 decodes to 0 and ED A0 80 to 0xD800; both are refused.
  if ((n == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
      (n == 4 && (value < 0x10000 || value > 0x10FFFF)))
    return 0;
  return n;
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      shown += text[i++];
      continue;
    }
    if (c >= 0x80) {
      if (const std::size_t n = Utf8Length(text, i); n > 0) {
        shown.append(text, i, n);
        i += n;
        continue;
      }
    }
    switch (c) {
      case '\n':
        shown += "\\n";
        break;
      case '\t':
        shown += "\\t";
        break;
      case '\r':
        shown += "\\r";
        break;
      default: {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        shown += hex;
      }
    }
    // Only one byte is passed after a refusal, so E2 41 shows as \xE2A and the letter survives.
    ++i;
  }
  return shown;
}
