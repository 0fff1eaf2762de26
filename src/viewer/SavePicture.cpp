#include "viewer/SavePicture.h"
#include <algorithm>

#if defined(TESSAL2_HAVE_PNG)
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "escape/DenseCounts.h"
#include "viewer/OutputFile.h"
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

// libpng writes through these, so that a failed write keeps its errno,
// read right after the call that failed.
extern "C" void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<OutputFile*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, out->File()) != length) {
    out->WriteFailed(errno);
    png_error(png, "write error");
  }
}

extern "C" void OnPngFlush(png_structp png) {
  auto* out = static_cast<OutputFile*>(png_get_io_ptr(png));
  if (std::fflush(out->File()) != 0) out->WriteFailed(errno);
}

// The whole picture into an open file; false with libpng's message.  Only
// plain data lives across the setjmp.
bool WriteRows(OutputFile& out, const escape::DenseCounts& counts, const CColor* palette,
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
  png_set_write_fn(png, &out, OnPngWrite, OnPngFlush);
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

// The picture into a file already open, put in place once complete.
bool Write(OutputFile& out, CComplex c, const escape::View& view, int scale, const CColor* palette,
           std::string* saved, std::string* error) {
  const escape::DenseCounts counts(view, scale, c);
  std::vector<std::uint16_t> band(static_cast<std::size_t>(counts.Width()) * escape::kRows);
  std::vector<png_byte> row(static_cast<std::size_t>(counts.Width()) * 3);
  PngErrors errors;
  if (!WriteRows(out, counts, palette, band, row, errors)) {
    out.Fail(errors.message, error);
    return false;
  }
  return out.Finish(saved, error);
}

}  // namespace

bool SavePicture(const std::string& path, CComplex c, const escape::View& view, int scale,
                 const CColor* palette, std::string* error) {
  OutputFile out;
  std::string saved;
  return out.OpenReplacing(path, error) && Write(out, c, view, scale, palette, &saved, error);
}

bool SaveNewPicture(const std::string& folder, const std::string& name, CComplex c,
                    const escape::View& view, int scale, const CColor* palette, std::string* saved,
                    std::string* error) {
  OutputFile out;
  return out.OpenNew(folder, name, error) && Write(out, c, view, scale, palette, saved, error);
}

#else  // a build without libpng

bool SavePicture(const std::string& path, CComplex /*c*/, const escape::View& /*view*/,
                 int /*scale*/, const CColor* /*palette*/, std::string* error) {
  *error = "cannot write " + path + ": this build of the program has no PNG writer (libpng)";
  return false;
}

bool SaveNewPicture(const std::string& folder, const std::string& name, CComplex c,
                    const escape::View& view, int scale, const CColor* palette,
                    std::string* /*saved*/, std::string* error) {
  return SavePicture(folder + "/" + name, c, view, scale, palette, error);
}

#endif

namespace {

// The picture's size where it is not the window's.
std::string Size(int scale) {
  return scale == 1 ? "" : "-" + std::to_string(640 * scale) + "x" + std::to_string(480 * scale);
}

// Whether c and the view are those that the window shows before any zoom.
bool Plain(const escape::GridPoint& c, const escape::View& view) {
  return c.level == 0 && view == escape::View::Whole();
}

}  // namespace

std::string PictureName(int x, int y, int scale) {
  return "tessal2-x" + std::to_string(x) + "-y" + std::to_string(y) + Size(scale) + ".png";
}

std::string PictureName(const escape::GridPoint& c, const escape::View& view, int scale) {
  // c in the view's grid, or in its own where that is finer.
  const int level = std::max(c.level, view.level);
  std::string name =
      "tessal2-x" + std::to_string(c.XAt(level)) + "-y" + std::to_string(c.YAt(level));
  if (Plain(c, view)) return name + Size(scale) + ".png";
  if (level != view.level) name += "-cz" + std::to_string(level);
  return name + "-z" + std::to_string(view.level) + "-vx" + std::to_string(view.ox) + "-vy" +
         std::to_string(view.oy) + Size(scale) + ".png";
}

std::string SaveOptions(const escape::GridPoint& c, const escape::View& view, int scale) {
  const int level = std::max(c.level, view.level);
  std::string options = "--at " + std::to_string(c.XAt(level)) + "," + std::to_string(c.YAt(level));
  if (!Plain(c, view)) {
    options += " --zoom " + std::to_string(view.level) + " --corner " + std::to_string(view.ox) +
               "," + std::to_string(view.oy);
    if (level != view.level) options += " --c-zoom " + std::to_string(level);
  }
  if (scale != 1) options += " --scale " + std::to_string(scale);
  return options;
}
