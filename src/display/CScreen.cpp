#include "display/CScreen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "display/CInput.h"
#include "display/CSDL.h"
#include "display/PictureFit.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// Whether a frame of the screen is due, as the page says (yields.js); 1
// where no page says (the module run on its own).
EM_JS(int, tessal2_frame_due, (),
      { return Module.tessal2FrameDue ? Module.tessal2FrameDue() : 1; });
#endif

CScreen screen;

namespace {
// Accelerated, without vsync: passes run back to back.
constexpr Uint32 kRendererFlags = SDL_RENDERER_ACCELERATED;
// At the display's density: on a scaled display (Wayland, macOS) the output
// has a pixel for every device pixel, where the compositor would otherwise
// enlarge the picture and smooth it.  Not in a web page, where SDL would
// size the canvas by the device pixel ratio and the page shows it crisp
// itself.
#if defined(__EMSCRIPTEN__)
constexpr Uint32 kWindowFlags = SDL_WINDOW_SHOWN;
#else
constexpr Uint32 kWindowFlags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
#if defined(_WIN32)
// Windows at 200 % or 300 %: the window at that whole multiple, in device
// pixels (the manifest tells Windows the program is aware of the density,
// so Windows does not stretch it); between whole scales, the largest below,
// and no larger than the display's usable area holds (at 500 % the window
// would be 3200 x 2400).  SDL's own scaling would give pointer positions in
// rounded units, half a picture pixel off at 200 %.
int WholeDisplayScale(int width, int height) {
  float ddpi = 0;
  float hdpi = 0;
  float vdpi = 0;
  if (!sdl.GetDisplayDPI(0, &ddpi, &hdpi, &vdpi)) return 1;
  int scale = std::max(1, static_cast<int>(hdpi / 96.0f + 0.01f));
  SDL_Rect usable{0, 0, 0, 0};
  if (scale > 1 && width > 0 && height > 0 && sdl.GetDisplayUsableBounds(0, &usable)) {
    const int fits = std::min(usable.w / width, usable.h / height);
    scale = std::max(1, std::min(scale, fits));
  }
  return scale;
}
#else
int WholeDisplayScale(int /*width*/, int /*height*/) { return 1; }
#endif
}  // namespace

void CScreen::Init(const char* title, int width, int height) {
  sdl.Init(SDL_INIT_VIDEO);
  // Before the window exists, so that every event it brings is counted.
  sdl.SetEventFilter(CInput::Admit, &input);
  this->width = width;
  this->height = height;
  const int scale = WholeDisplayScale(width, height);
  window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width * scale,
                            height * scale, kWindowFlags);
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

void CScreen::RenewRenderer() {
  renew = false;
  if (texture != nullptr) sdl.DestroyTexture(texture);
  texture = nullptr;
  if (renderer != nullptr) sdl.DestroyRenderer(renderer);
  // The context may be lost again at once (a second GPU reset): then there
  // is no renderer until it comes back and RendererLost is called again.
  renderer = sdl.CreateRendererOrNull(window, -1, kRendererFlags);
  if (renderer != nullptr && pixels != nullptr) CreateTexture();
  outputWidth = -1;  // the view is placed again
}

void CScreen::PlaceView() {
  int w = 0;
  int h = 0;
  sdl.GetRendererOutputSize(renderer, &w, &h);
  // In window units, which a scaled display makes fewer than pixels.
  int units = 0;
  int rows = 0;
  sdl.GetWindowSize(window, &units, &rows);
  if (w == outputWidth && h == outputHeight && units == windowWidth && rows == windowHeight) return;
  outputWidth = w;
  outputHeight = h;
  windowWidth = units;
  windowHeight = rows;
  view = FitPicture(width, height, w, h);
  ViewAxis across;
  across.windowLength = units;
  across.outputLength = w;
  across.start = view.x;
  across.length = view.w;
  across.size = width;
  ViewAxis down;
  down.windowLength = rows;
  down.outputLength = h;
  down.start = view.y;
  down.length = view.h;
  down.size = height;
  input.SetView(across, down);
}

void CScreen::CopyPicture() {
  if (view.x == 0 && view.y == 0 && view.w == outputWidth && view.h == outputHeight) {
    sdl.RenderCopy(renderer, texture, nullptr, nullptr);
    return;
  }
  // The picture leaves a border, which the renderer's last frame (or
  // nothing) would fill.
  sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
  sdl.RenderClear(renderer);
  sdl.RenderCopy(renderer, texture, nullptr, &view);
}

void CScreen::Present() {
  if (renew) RenewRenderer();
  if (renderer == nullptr) {
    // Nothing to draw with until then; in a web page the pass still yields
    // to the browser, as SDL's present would (SDL_Delay sleeps there).
    sdl.Delay(0);
    return;
  }
#if defined(__EMSCRIPTEN__)
  // A page runs hundreds of passes between two frames of the screen: a pass
  // is uploaded (1.2 MB) and drawn only when a frame is due, and otherwise
  // yields as the present would.  The page makes a frame due once it has
  // been shown, and before it rests, so that the buffer, whole, is what
  // each frame and the resting page show.
  if (tessal2_frame_due() == 0) {
    sdl.Delay(0);
    return;
  }
#endif
  if (pixels != nullptr) {
    sdl.UpdateTexture(texture, nullptr, pixels, width * static_cast<int>(sizeof(CColor)));
    PlaceView();
    CopyPicture();
  }
  sdl.RenderPresent(renderer);
}

void CScreen::Destroy() {
  // The texture exists exactly when the buffer does: they are made together.
  if (pixels != nullptr) {
    delete[] pixels;
    pixels = nullptr;
    if (texture != nullptr) sdl.DestroyTexture(texture);  // none after a lost context
    texture = nullptr;
  }
  if (renderer != nullptr) sdl.DestroyRenderer(renderer);
  renderer = nullptr;
  sdl.DestroyWindow(window);
  window = nullptr;
  sdl.Quit();
}
