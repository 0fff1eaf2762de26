// The PNG files the project makes and ships, decoded by libpng and compared
// with the pictures they are meant to show: each icon with the window's
// picture averaged down to its size, each screenshot with the picture for
// its pointer position.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Png.h"
#include "Reference.h"

namespace {

struct Image {
  std::vector<std::uint32_t> rgb;
  int width = 0, height = 0;
};

Image Decode(const std::string& path) {
  Image image;
  EXPECT_TRUE(ReadPng(path, image.rgb, image.width, image.height)) << path << " is no valid PNG";
  return image;
}

// The largest difference of one channel between two pictures of one size.
int LargestDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int most = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (const int shift : {0, 8, 16})
      most = std::max(most, std::abs(static_cast<int>(a[i] >> shift & 0xFF) -
                                     static_cast<int>(b[i] >> shift & 0xFF)));
  return most;
}

// The centre 480 x 480 square of the window, each icon pixel the mean of
// the window pixels it covers, weighted by the area covered.
std::vector<std::uint32_t> IconPicture(int n) {
  const std::vector<std::uint32_t> window = reference::WindowPicture(192, 265);
  std::vector<double> sum(static_cast<std::size_t>(n) * n * 3, 0.0);
  const double side = 480.0 / n;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 480; ++x) {
      const std::uint32_t p = window[static_cast<std::size_t>(x + 80) + 640 * y];
      // The icon pixels that window pixel (x, y) overlaps, and how much.
      for (int iy = static_cast<int>(y / side); iy < n && iy * side < y + 1; ++iy) {
        const double h = std::min(y + 1.0, (iy + 1) * side) - std::max<double>(y, iy * side);
        for (int ix = static_cast<int>(x / side); ix < n && ix * side < x + 1; ++ix) {
          const double w = std::min(x + 1.0, (ix + 1) * side) - std::max<double>(x, ix * side);
          double* s = &sum[3 * (static_cast<std::size_t>(ix) + static_cast<std::size_t>(n) * iy)];
          s[0] += w * h * (p >> 16 & 0xFF);
          s[1] += w * h * (p >> 8 & 0xFF);
          s[2] += w * h * (p & 0xFF);
        }
      }
    }
  }
  std::vector<std::uint32_t> icon(static_cast<std::size_t>(n) * n);
  for (std::size_t i = 0; i < icon.size(); ++i)
    for (int k = 0; k < 3; ++k)
      icon[i] =
          icon[i] << 8 | static_cast<std::uint32_t>(std::lround(sum[3 * i + k] / (side * side)));
  return icon;
}

const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

std::string IconPath(int n) {
  return std::string(TESSAL2_ICON_DIR) + "/" + std::to_string(n) + "x" + std::to_string(n) +
         "/apps/tessal2.png";
}

TEST(Png, EveryIconShowsTheWindowsPictureAtItsSize) {
  for (const int n : kIconSizes) {
    SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n));
    const Image icon = Decode(IconPath(n));
    ASSERT_EQ(icon.width, n);
    ASSERT_EQ(icon.height, n);
    // Sums of many weighted terms may round the other way: one unit at most.
    EXPECT_LE(LargestDifference(icon.rgb, IconPicture(n)), 1);
  }
}

// The Windows executable's icon is kept in the source tree (a cross build
// cannot render it): read by icotool, each of its images is the icon of that
// size as this build renders it, so that it cannot fall behind the picture.
TEST(Png, TheWindowsIconHoldsEveryIconAsRendered) {
  if (std::system("command -v icotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "icotool (package icoutils) is not installed";
  const std::string ico = std::string(TESSAL2_SOURCE_DIR) + "/desktop/tessal2.ico";
  const std::string out = ::testing::TempDir() + "tessal2-ico-image.png";
  for (const int n : kIconSizes) {
    SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n));
    std::remove(out.c_str());
    std::string extract = "icotool -x -w " + std::to_string(n);
    extract.append(" -o '").append(out).append("' '").append(ico).append("'");
    ASSERT_EQ(std::system(extract.c_str()), 0) << extract;
    const Image image = Decode(out);
    const Image icon = Decode(IconPath(n));
    ASSERT_EQ(image.width, n);
    ASSERT_EQ(image.height, n);
    EXPECT_EQ(image.rgb, icon.rgb) << "desktop/tessal2.ico is not the icons as rendered: "
                                      "cmake --build <dir> --target windows-icon";
  }
  std::remove(out.c_str());
}

TEST(Png, EveryScreenshotShowsTheExactPictureForItsPointer) {
  const struct {
    const char* file;
    int x, y;
  } shots[] = {{"screenshot.png", 192, 265},
               {"screenshot-rabbit.png", 300, 359},
               {"screenshot-spiral.png", 366, 242}};
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.file);
    const Image image = Decode(std::string(TESSAL2_SOURCE_DIR) + "/docs/" + shot.file);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    EXPECT_EQ(LargestDifference(image.rgb, reference::WindowPicture(shot.x, shot.y)), 0);
  }
}

TEST(Png, WrittenPicturesDecodeToTheirPixels) {
  const std::string path = ::testing::TempDir() + "tessal2-png-test.png";
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t i = 0; i < 7 * 5; ++i) pixels.push_back(i * 0x0304F5u & 0xFFFFFF);
  ASSERT_TRUE(WritePng(path, pixels, 7, 5));
  const Image image = Decode(path);
  EXPECT_EQ(image.width, 7);
  EXPECT_EQ(image.height, 5);
  EXPECT_EQ(image.rgb, pixels);
  EXPECT_FALSE(WritePng(path, pixels, 6, 5)) << "a size that does not match the pixels";
  std::remove(path.c_str());
}

TEST(Png, ADamagedFileIsRefused) {
  const std::string path = ::testing::TempDir() + "tessal2-png-damaged.png";
  ASSERT_TRUE(WritePng(path, std::vector<std::uint32_t>(16 * 16, 0x123456), 16, 16));
  // Flip a bit of the last chunk's checksum, as a faulty writer would leave it.
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  std::fseek(file, -1, SEEK_END);
  const int last = std::fgetc(file);
  std::fseek(file, -1, SEEK_END);
  std::fputc(last ^ 1, file);
  std::fclose(file);
  std::vector<std::uint32_t> rgb;
  int width = 0, height = 0;
  EXPECT_FALSE(ReadPng(path, rgb, width, height));
  std::remove(path.c_str());
}

// A file in the given colour type and bit depth, written by libpng's own
// writer from packed rows, with an optional palette and transparency.
bool WriteFormat(const std::string& path, int width, int colorType, int bitDepth,
                 const std::vector<std::vector<unsigned char>>& rows,
                 const std::vector<png_color>& palette = {},
                 const std::vector<unsigned char>& opacity = {}) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<png_bytep> pointers(rows.size());
  for (std::size_t y = 0; y < rows.size(); ++y) pointers[y] = const_cast<png_bytep>(rows[y].data());
  bool written = false;
  if (info != nullptr && !setjmp(png_jmpbuf(png))) {  // NOLINT(cert-err52-cpp): libpng's way
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(rows.size()),
                 bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!opacity.empty())
      png_set_tRNS(png, info, opacity.data(), static_cast<int>(opacity.size()), nullptr);
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return written;
}

// Files in the formats other programs write are read as their RGB values:
// alpha and transparency dropped, grey spread to three channels, palette
// entries looked up, 16 bits cut to their high byte, 1 bit widened.
TEST(Png, EveryFormatIsReadAsItsRgbValues) {
  const struct {
    const char* what;
    int width, colorType, bitDepth;
    std::vector<std::vector<unsigned char>> rows;
    std::vector<png_color> palette;
    std::vector<unsigned char> opacity;
    std::vector<std::uint32_t> want;
  } cases[] = {
      {"RGBA",
       2,
       PNG_COLOR_TYPE_RGB_ALPHA,
       8,
       {{10, 20, 30, 0, 40, 50, 60, 255}, {70, 80, 90, 128, 1, 2, 3, 4}},
       {},
       {},
       {0x0A141E, 0x28323C, 0x46505A, 0x010203}},
      {"grey and alpha",
       3,
       PNG_COLOR_TYPE_GRAY_ALPHA,
       8,
       {{0, 0, 0x80, 7, 0xFF, 0xFF}},
       {},
       {},
       {0x000000, 0x808080, 0xFFFFFF}},
      {"palette with transparency",
       3,
       PNG_COLOR_TYPE_PALETTE,
       8,
       {{2, 0, 1}},
       {{0x11, 0x22, 0x33}, {0x44, 0x55, 0x66}, {0x77, 0x88, 0x99}},
       {0, 128},
       {0x778899, 0x112233, 0x445566}},
      {"16-bit RGB",
       2,
       PNG_COLOR_TYPE_RGB,
       16,
       {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0x00, 0xFF, 0x80, 0x00}},
       {},
       {},
       {0x12569A, 0xFF0080}},
      {"16-bit RGBA",
       1,
       PNG_COLOR_TYPE_RGB_ALPHA,
       16,
       {{0xAB, 0xCD, 0x01, 0x02, 0xFE, 0xDC, 0x00, 0x01}},
       {},
       {},
       {0xAB01FE}},
      {"1-bit grey",
       8,
       PNG_COLOR_TYPE_GRAY,
       1,
       {{0xB2}},
       {},
       {},
       {0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0xFFFFFF, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = ::testing::TempDir() + "tessal2-png-format.png";
    ASSERT_TRUE(WriteFormat(path, c.width, c.colorType, c.bitDepth, c.rows, c.palette, c.opacity));
    std::vector<std::uint32_t> rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPng(path, rgb, width, height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, static_cast<int>(c.rows.size()));
    EXPECT_EQ(rgb, c.want);
    std::remove(path.c_str());
  }
}

}  // namespace
