#include "viewer/SavePicture.h"

#if defined(TESSAL2_HAVE_PNG)
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "escape/DenseCounts.h"
#include "viewer/RenderPass.h"
#endif

#if defined(TESSAL2_HAVE_PNG)
namespace {

// libpng reports errors by longjmp: its message is kept for the caller.
struct PngErrors {
  std::jmp_buf jump;
  char message[256] = "";
};

extern "C" void OnPngError(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  std::longjmp(errors->jump, 1);  // NOLINT(cert-err52-cpp): libpng's way
}

extern "C" void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// The whole picture into an open file; false with libpng's message.  Only
// plain data lives across the setjmp.
bool WriteRows(std::FILE* file, const escape::DenseCounts& counts, const CColor* palette,
               std::vector<std::uint16_t>& band, std::vector<png_byte>& row, PngErrors& errors) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(errors.message, sizeof errors.message, "out of memory");
    return false;
  }
  if (setjmp(errors.jump)) {  // NOLINT(cert-err52-cpp): libpng's way
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const int width = counts.Width();
  const int height = counts.Height();
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The Sub filter alone rather than libpng's choice among all five for
  // each row: files of about the same size, written 1.4 to 2 times faster
  // (docs/performance.md).
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  for (int first = 0; first < height; first += escape::kRows) {
    const int rows = std::min(escape::kRows, height - first);
    counts.Rows(first, rows, band.data());
    for (int r = 0; r < rows; ++r) {
      const std::uint16_t* steps = band.data() + static_cast<std::size_t>(width) * r;
      for (int x = 0; x < width; ++x) {
        const CColor colour = CountColour(steps[x], palette);
        png_byte* p = row.data() + 3 * static_cast<std::size_t>(x);
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string Reason(const std::string& path, const std::string& what) {
  return "cannot write " + path + ": " + what;
}

}  // namespace

bool SavePicture(const std::string& path, CComplex c, int scale, const CColor* palette,
                 std::string* error) {
  namespace fs = std::filesystem;
  const escape::DenseCounts counts(scale, c);
  std::vector<std::uint16_t> band(static_cast<std::size_t>(counts.Width()) * escape::kRows);
  std::vector<png_byte> row(static_cast<std::size_t>(counts.Width()) * 3);
  // Beside the file, in the same folder, so that the rename is a move
  // within one file system; a name of its own, never another's.
  const fs::path target(path);
  std::random_device random;
  const std::string partial =
      (target.parent_path() /
       ("." + target.filename().string() + "." + std::to_string(random() % 1000000) + ".partial"))
          .string();
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) {
    *error = Reason(path, std::strerror(errno));
    return false;
  }
  PngErrors errors;
  const bool written = WriteRows(file, counts, palette, band, row, errors);
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const int flushError = errno;
  const bool closed = std::fclose(file) == 0;
  std::error_code code;
  if (!written || !flushed || !closed) {
    *error = Reason(path, !written ? std::string(errors.message) : std::strerror(flushError));
    fs::remove(partial, code);
    return false;
  }
  fs::rename(partial, target, code);
  if (code) {
    *error = Reason(path, code.message());
    fs::remove(partial, code);
    return false;
  }
  return true;
}

#else  // a build without libpng

bool SavePicture(const std::string& path, CComplex /*c*/, int /*scale*/, const CColor* /*palette*/,
                 std::string* error) {
  *error = "cannot write " + path + ": this build of the program has no PNG writer (libpng)";
  return false;
}

#endif

std::string PictureName(int x, int y, int scale) {
  std::string name = "tessal2-x" + std::to_string(x) + "-y" + std::to_string(y);
  if (scale != 1) name += "-" + std::to_string(640 * scale) + "x" + std::to_string(480 * scale);
  return name + ".png";
}
