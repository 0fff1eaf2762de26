#include "display/PictureFit.h"

#include <algorithm>
#include <cstdint>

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

int PictureCoordinate(int p, int start, int length, int size) {
  if (length <= 0) return p;
  // floor((p - start + 1/2) * size / length), in integers.
  const std::int64_t numerator = (2 * (std::int64_t{p} - start) + 1) * size;
  const std::int64_t denominator = 2 * std::int64_t{length};
  std::int64_t q = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --q;
  // A tiny window magnifies a drag far beyond it: kept within int.
  return static_cast<int>(std::clamp<std::int64_t>(q, INT32_MIN, INT32_MAX));
}
