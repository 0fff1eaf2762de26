#pragma once

#include <SDL.h>

// Where the picture goes in a window of another size, and which picture
// pixel a window position falls on.  A window manager may enlarge the
// fixed-size window (fullscreen, tiling); the picture then stays crisp and
// under the pointer instead of being stretched.

// The largest whole multiple of the picture that fits the target, centred;
// where not even one fits, the largest rectangle of the picture's shape.
SDL_Rect FitPicture(int pictureWidth, int pictureHeight, int targetWidth, int targetHeight);

// The picture coordinate of window coordinate p, for a picture of `size`
// pixels shown over `length` window pixels from `start`: the picture pixel
// drawn at p's centre.  Positions beyond the picture give coordinates beyond
// it, as a drag out of the window does.  An empty picture maps nothing.
int PictureCoordinate(int p, int start, int length, int size);
