#include "display/CScreen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "display/CInput.h"
#include "display/CSDL.h"
#include "display/PictureFit.h"

CScreen screen;

namespace {
// Accelerated, without vsync: passes run back to back.
constexpr Uint32 kRendererFlags = SDL_RENDERER_ACCELERATED;
}  // namespace

void CScreen::Init(const char* title, int width, int height) {
  sdl.Init(SDL_INIT_VIDEO);
  // Before the window exists, so that every event it brings is counted.
  sdl.SetEventFilter(CInput::Admit, &input);
  this->width = width;
  this->height = height;
  window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_SHOWN);
  renderer = sdl.CreateRenderer(window, -1, kRendererFlags);
  // After the renderer, which may have replaced the window system's window.
  sdl.WatchDisplay(window);
  // The window is up: a signal now closes it like the window manager would.
  sdl.CatchQuitSignals();
}

void CScreen::CreateTexture() {
  // BGRA32 names CColor's byte order; on little-endian machines it is
  // SDL_PIXELFORMAT_ARGB8888, and it stays right on big-endian ones.
  texture =
      sdl.CreateTexture(renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, width, height);
}

void CScreen::CreateBuffer() {
  CreateTexture();
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pixels = new CColor[count];
  // Zero, not opaque black: a fresh buffer is transparent until drawn on.
  std::memset(static_cast<void*>(pixels), 0, count * sizeof(CColor));
}

void CScreen::Clear(CColor color) {
  if (pixels == nullptr) {
    sdl.SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    sdl.RenderClear(renderer);
    return;
  }
  if (width > 0 && height > 0) std::fill(pixels, pixels + width * height, color);
}

void CScreen::Present() {
  if (renew) {
    renew = false;
    if (pixels != nullptr) sdl.DestroyTexture(texture);
    sdl.DestroyRenderer(renderer);
    renderer = sdl.CreateRenderer(window, -1, kRendererFlags);
    if (pixels != nullptr) CreateTexture();
    outputWidth = -1;  // the view is placed again
  }
  if (pixels != nullptr) {
    sdl.UpdateTexture(texture, nullptr, pixels, width * static_cast<int>(sizeof(CColor)));
    int w = 0;
    int h = 0;
    sdl.GetRendererOutputSize(renderer, &w, &h);
    if (w != outputWidth || h != outputHeight) {
      outputWidth = w;
      outputHeight = h;
      view = FitPicture(width, height, w, h);
      input.SetView(view, width, height);
    }
    if (view.x == 0 && view.y == 0 && view.w == w && view.h == h) {
      sdl.RenderCopy(renderer, texture, nullptr, nullptr);
    } else {
      // The picture leaves a border, which the renderer's last frame (or
      // nothing) would fill.
      sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
      sdl.RenderClear(renderer);
      sdl.RenderCopy(renderer, texture, nullptr, &view);
    }
  }
  sdl.RenderPresent(renderer);
}

void CScreen::Destroy() {
  // The texture exists exactly when the buffer does: they are made together.
  if (pixels != nullptr) {
    delete[] pixels;
    pixels = nullptr;
    sdl.DestroyTexture(texture);
    texture = nullptr;
  }
  sdl.DestroyRenderer(renderer);
  renderer = nullptr;
  sdl.DestroyWindow(window);
  window = nullptr;
  sdl.Quit();
}
