/*
 * Converts between PNG files and vectors of packed pixels by way of a buffer of three bytes per
 * pixel. Writing unpacks the pixels and hands the buffer to libpng's simplified API in one call.
 * Reading opens the file, lets DecodeRgb fill the buffer through libpng's row interface, and packs
 * the bytes only once the whole file has decoded.
 */
#include "Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

bool WritePng(const std::string& path, const std::vector<std::uint32_t>& rgb, int width,
              int height) {
  // The product is formed in size_t, where two large int sides do not overflow int.
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return false;
  std::vector<unsigned char> bytes;
  bytes.reserve(rgb.size() * 3);
  for (const std::uint32_t p : rgb) {
    // 0x123456 becomes the bytes 0x12, 0x34, 0x56; the casts drop the higher bits, so a top byte
    // in the pixel is ignored.
    bytes.push_back(static_cast<unsigned char>(p >> 16));
    bytes.push_back(static_cast<unsigned char>(p >> 8));
    bytes.push_back(static_cast<unsigned char>(p));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool written =
      png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), width * 3, nullptr) != 0;
  png_image_free(&image);
  return written;
}

namespace {

// libpng reports errors by longjmp; only plain data lives across setjmp.
bool DecodeRgb(std::FILE* file, std::vector<unsigned char>& bytes, png_uint_32& width,
               png_uint_32& height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<png_bytep> rows;
  // An error in any libpng call below jumps back here and takes this branch, which also handles a
  // failed creation: the destroy call accepts null structs.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {  // NOLINT(cert-err52-cpp): libpng's way
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  // Whatever the file's format, 8-bit RGB.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Must follow the transformations above: it applies them to the row layout, giving the three
  // bytes per pixel that the buffer assumes.
  png_read_update_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  bytes.assign(static_cast<std::size_t>(width) * height * 3, 0);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = &bytes[static_cast<std::size_t>(y) * width * 3];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);  // checks the chunks after the pixels too
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool ReadPng(const std::string& path, std::vector<std::uint32_t>& rgb, int& width, int& height) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::vector<unsigned char> bytes;
  png_uint_32 w = 0, h = 0;
  // The file is closed whatever the result, and on failure the caller's outputs stay untouched.
  const bool decoded = DecodeRgb(file, bytes, w, h);
  std::fclose(file);
  if (!decoded) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  rgb.resize(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<std::uint32_t>(bytes[3 * i]) << 16 |
             static_cast<std::uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  return true;
}
