#include "display/PictureFit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

SDL_Rect FitPicture(int pictureWidth, int pictureHeight, int targetWidth, int targetHeight) {
  SDL_Rect rect{0, 0, 0, 0};
  if (pictureWidth <= 0 || pictureHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return rect;
  const int scale = std::min(targetWidth / pictureWidth, targetHeight / pictureHeight);
  if (scale >= 1) {
    rect.w = pictureWidth * scale;
    rect.h = pictureHeight * scale;
  } else if (std::int64_t{targetWidth} * pictureHeight <=
             std::int64_t{targetHeight} * pictureWidth) {
    rect.w = targetWidth;
    rect.h = static_cast<int>(std::int64_t{targetWidth} * pictureHeight / pictureWidth);
  } else {
    rect.h = targetHeight;
    rect.w = static_cast<int>(std::int64_t{targetHeight} * pictureWidth / pictureHeight);
  }
  rect.x = (targetWidth - rect.w) / 2;
  rect.y = (targetHeight - rect.h) / 2;
  return rect;
}

namespace {

constexpr std::int64_t kLargest = 1 << 16;  // no display is as long

bool InRange(std::int64_t v) { return v > 0 && v <= kLargest; }

// floor(a / b) for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

}  // namespace

int PictureCoordinate(int p, const ViewAxis& axis) {
  if (!InRange(axis.length) || !InRange(axis.size) || std::abs(std::int64_t{axis.start}) > kLargest)
    return p;
  std::int64_t units = axis.windowLength;
  std::int64_t pixels = axis.outputLength;
  if (!InRange(units) || !InRange(pixels)) units = pixels = 1;
  // The centre of p's area in output pixels is (p + 1/2) * pixels / units;
  // the picture pixel there is floor((centre - start) * size / length).  In
  // integers: floor(a * size / d), with a and d as below (|a| < 2^50).
  const std::int64_t a = (2 * std::int64_t{p} + 1) * pixels - 2 * axis.start * units;
  const std::int64_t d = 2 * units * axis.length;
  // a * size could overflow: split a = whole * d + rest, 0 <= rest < d, so
  // that q = whole * size + floor(rest * size / d), whose second term lies
  // in [0, size).
  const std::int64_t whole = FloorDiv(a, d);
  const std::int64_t rest = a - whole * d;
  // A tiny window magnifies a drag far beyond it: kept within int.  Beyond
  // 2^31 either way, whole alone puts q outside int (size >= 1), and
  // within it whole * size stays below 2^48.
  if (whole > INT32_MAX) return INT32_MAX;
  if (whole < INT32_MIN) return INT32_MIN;
  const std::int64_t q = whole * axis.size + FloorDiv(rest * axis.size, d);
  return static_cast<int>(std::clamp<std::int64_t>(q, INT32_MIN, INT32_MAX));
}
