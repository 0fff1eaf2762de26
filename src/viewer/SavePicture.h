#pragma once

// Saving a picture: the dense picture of c at a scale (DenseCounts),
// coloured as the window colours its pixels, as an 8-bit RGB PNG written
// row by row through libpng, so that the largest (5120 x 3840) needs only a
// band of rows in memory.

#include <string>

#include "display/CColor.h"
#include "escape/Complex.h"
#include "escape/View.h"

// Writes the picture of c in a view (the whole window's by default) at
// scale 1 to 8 to path, as OutputFile writes a
// file ("-" standard output, a link followed, a FIFO or a device written
// into, a file replaced whole with its mode kept, no partial file ever
// left).  On failure, false with the reason in *error (a folder, a path
// that cannot be written, a full disk).
bool SavePicture(const std::string& path, CComplex c, const escape::View& view, int scale,
                 const CColor* palette, std::string* error);
inline bool SavePicture(const std::string& path, CComplex c, int scale, const CColor* palette,
                        std::string* error) {
  return SavePicture(path, c, escape::View::Whole(), scale, palette, error);
}

// Writes it into folder under name, or stem-2.ext, stem-3.ext, ... if a
// file has that name when the picture is complete: never over another
// file, even one that another process saves at once.  The path written in
// *saved.
bool SaveNewPicture(const std::string& folder, const std::string& name, CComplex c,
                    const escape::View& view, int scale, const CColor* palette, std::string* saved,
                    std::string* error);
inline bool SaveNewPicture(const std::string& folder, const std::string& name, CComplex c,
                           int scale, const CColor* palette, std::string* saved,
                           std::string* error) {
  return SaveNewPicture(folder, name, c, escape::View::Whole(), scale, palette, saved, error);
}

// The name of the picture of window pixel (x, y) at a scale:
// tessal2-xX-yY.png at scale 1, tessal2-xX-yY-WxH.png otherwise.
std::string PictureName(int x, int y, int scale);
// The name of the picture of c in a view: the same for the whole window's
// view and c a window pixel; else tessal2-xX-yY[-czL]-zN-vxOX-vyOY[-WxH].png,
// c (X, Y) in the view's grid (in the grid of level L where c is finer).
std::string PictureName(const escape::GridPoint& c, const escape::View& view, int scale);
// The options of --save that make that picture again.
std::string SaveOptions(const escape::GridPoint& c, const escape::View& view, int scale);
