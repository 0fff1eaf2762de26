#pragma once

#include <SDL.h>

#include <cstdint>

#include "display/CColor.h"

// The window, its renderer, one texture and the CPU-side
// pixel buffer that the picture is drawn into.  Present uploads the whole
// buffer; before a buffer exists, Clear and Present act on the renderer.
class CScreen {
 public:
  // Starts SDL's video subsystem and opens a fixed-size window with an
  // accelerated renderer (no vsync: passes run back to back).
  void Init(const char* title, int width, int height);
  // Creates the texture and the pixel buffer, every byte zero.
  void CreateBuffer();
  void Clear(CColor color);
  // Uploads the buffer and shows it at the largest whole scale that the
  // window holds, centred on black (crisp pixels; a window smaller than the
  // picture shows it as large as fits).
  void Present();
  // The GPU context was lost and has come back without the renderer's
  // objects (a web page's WebGL after a GPU reset): the next Present makes
  // the renderer and the texture again, and shows the buffer.  If the
  // context is lost again before that, there is no renderer (Present only
  // returns) until the next RendererLost.
  void RendererLost() { renew = true; }
  // Releases, in reverse order of creation, and shuts SDL down.
  void Destroy();

  // Unchecked: the caller keeps 0 <= x < width, 0 <= y < height and has
  // called CreateBuffer.
  int Index(int x, int y) const { return x + y * width; }
  void SetPixel(int x, int y, CColor color) { pixels[Index(x, y)] = color; }
  CColor GetPixel(int x, int y) const { return pixels[Index(x, y)]; }

  std::int32_t width = 0;
  std::int32_t height = 0;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  CColor* pixels = nullptr;  // width * height, row by row; null until CreateBuffer

  // Where Present last drew the picture, in the renderer's output (a
  // window manager may have enlarged the window), that output's size in
  // pixels and the window's in window units (fewer on a scaled display).
  SDL_Rect view{0, 0, 0, 0};
  int outputWidth = 0;
  int outputHeight = 0;
  int windowWidth = 0;
  int windowHeight = 0;

 private:
  void CreateTexture();
  // Present's steps: the renderer made again after a lost context; the
  // picture placed anew when the output or the window changed size (and
  // input told); the texture copied there.
  void RenewRenderer();
  void PlaceView();
  void CopyPicture();
  bool renew = false;
};

extern CScreen screen;
