#include "Png.h"

#include <zlib.h>

#include <cstdio>

namespace {

void Chunk(std::FILE* out, const char* type, const std::vector<unsigned char>& data) {
  const auto put32 = [out](std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v >> 24),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    std::fwrite(b, 1, 4, out);
  };
  put32(static_cast<std::uint32_t>(data.size()));
  std::fwrite(type, 1, 4, out);
  std::fwrite(data.data(), 1, data.size(), out);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  put32(static_cast<std::uint32_t>(crc));
}

}  // namespace

bool WritePng(const std::string& path, const std::vector<std::uint32_t>& rgb, int w, int h) {
  std::vector<unsigned char> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = rgb[static_cast<std::size_t>(x) + static_cast<std::size_t>(w) * y];
      raw.insert(raw.end(), {static_cast<unsigned char>(p >> 16),
                             static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)});
    }
  }
  uLongf size = compressBound(raw.size());
  std::vector<unsigned char> packed(size);
  if (compress2(packed.data(), &size, raw.data(), raw.size(), 9) != Z_OK) return false;
  packed.resize(size);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, out);
  std::vector<unsigned char> header = {0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<unsigned char>(w >> (24 - 8 * i));
    header[4 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
  }
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", {});
  return std::fclose(out) == 0;
}
