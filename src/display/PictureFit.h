#pragma once

#include <SDL.h>

// Where the picture goes in a window of another size, and which picture
// pixel a window position falls on.  A window manager may enlarge the
// fixed-size window (fullscreen, tiling), and a scaled display gives the
// window more output pixels than window units (Wayland and macOS at 2x, a
// Windows desktop at 150 %); the picture then stays crisp and under the
// pointer instead of being stretched.

// The largest whole multiple of the picture that fits the target, centred;
// where not even one fits, the largest rectangle of the picture's shape.
SDL_Rect FitPicture(int pictureWidth, int pictureHeight, int targetWidth, int targetHeight);

// One axis of the window: its length in window units (those of pointer
// positions), the same in output pixels, and where the picture of `size`
// pixels lies in that output.
struct ViewAxis {
  int windowLength = 0;  // units; with outputLength, the display's scale
  int outputLength = 0;  // pixels
  int start = 0;         // the picture's first output pixel
  int length = 0;        // output pixels the picture covers
  int size = 0;          // picture pixels
};

// The picture coordinate of window coordinate p: the picture pixel drawn at
// the centre of p's area.  Positions beyond the picture give coordinates
// beyond it, as a drag out of the window does.  An empty picture maps
// nothing (p itself); lengths beyond 65,536 count as no scale.
int PictureCoordinate(int p, const ViewAxis& axis);
