#include "display/CSDL.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

CSDL sdl;

namespace {

// Set by SIGINT or SIGTERM once the window is up, and taken by PollEvent as
// a quit.  A signal handler can do nothing but set such a flag.
volatile std::sig_atomic_t quitSignalled = 0;

extern "C" void OnQuitSignal(int /*signal*/) { quitSignalled = 1; }

// A descriptor among 0, 1 and 2 that the program was started without would
// be taken by the next file SDL opens (the X server's connection, say), and
// the error line would be written into that.  /dev/null takes its place.
void KeepStandardStreamsOpen() {
#if defined(__unix__) || defined(__APPLE__)
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
#endif
}

// Video drivers whose windows nobody sees.  SDL falls back to them when it
// cannot open a display, and the program would then run invisibly for ever.
bool ShowsNoWindow(const char* driver) {
  const std::initializer_list<const char*> headless = {"offscreen", "dummy", "evdev"};
  return driver != nullptr &&
         std::any_of(headless.begin(), headless.end(),
                     [driver](const char* h) { return std::strcmp(driver, h) == 0; });
}

// Whether the comma-separated list of SDL_VIDEODRIVER names the driver.
bool Named(const char* list, const char* driver) {
  if (list == nullptr) return false;
  const std::size_t n = std::strlen(driver);
  for (const char* p = list;; ++p) {
    const char* end = std::strchr(p, ',');
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
    bool same = length == n;
    for (std::size_t i = 0; same && i < n; ++i)
      same = std::tolower(static_cast<unsigned char>(p[i])) == driver[i];
    if (same) return true;
    if (end == nullptr) return false;
    p = end;
  }
}

}  // namespace

void CSDL::Fatal(const char* name) {
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_IGN);  // a reader that has gone loses the line, not the status
#endif
  std::printf("Error in %s : %s\n", name, SDL_GetError());
  std::exit(1);
}

void CSDL::Init(Uint32 flags) {
  KeepStandardStreamsOpen();
  // SDL's own handlers would turn SIGINT and SIGTERM into a quit event from
  // SDL_Init on, though nothing reads events while SDL_Init or the window's
  // creation waits for a display: the signals would do nothing.  Until
  // CatchQuitSignals, they keep their default action and end the process.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#if defined(__EMSCRIPTEN__)
  // In a web page SDL would take the keys of the whole page (arrows and
  // Space would no longer scroll, Tab would move no focus); the program reads
  // none, so SDL listens on the canvas, which never has the focus.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
#endif
  if (SDL_Init(flags) != 0) Fatal("CSDL::Init");
  if ((flags & SDL_INIT_VIDEO) == 0) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (ShowsNoWindow(driver) && !Named(SDL_GetHint(SDL_HINT_VIDEODRIVER), driver)) {
    SDL_SetError(
        "no display could be opened (SDL fell back to its \"%s\" video driver, which shows no "
        "window; set SDL_VIDEODRIVER=%s to use it all the same)",
        driver, driver);
    Fatal("CSDL::Init");
  }
}

void CSDL::Quit() {
  SDL_Quit();
  for (const int signal : {SIGINT, SIGTERM}) {
    // Only the program's own handler goes; an ignored signal stays ignored.
    void (*const previous)(int) = std::signal(signal, SIG_DFL);
    if (previous != OnQuitSignal && previous != SIG_ERR) std::signal(signal, previous);
  }
  quitSignalled = 0;
}

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
  if (window == nullptr) Fatal("CSDL::CreateWindow");
  return window;
}

void CSDL::DestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
  if (renderer == nullptr) Fatal("CSDL::CreateRenderer");
  return renderer;
}

void CSDL::DestroyRenderer(SDL_Renderer* renderer) { SDL_DestroyRenderer(renderer); }

void CSDL::SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  if (SDL_SetRenderDrawColor(renderer, r, g, b, a) != 0) Fatal("CSDL::SetRenderDrawColor");
}

void CSDL::RenderClear(SDL_Renderer* renderer) {
  if (SDL_RenderClear(renderer) != 0) Fatal("CSDL::RenderClear");
}

void CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                      const SDL_Rect* dstrect) {
  if (SDL_RenderCopy(renderer, texture, srcrect, dstrect) != 0) Fatal("CSDL::RenderCopy");
}

void CSDL::RenderPresent(SDL_Renderer* renderer) { SDL_RenderPresent(renderer); }

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
  if (texture == nullptr) Fatal("CSDL::CreateTexture");
  return texture;
}

void CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels,
                         int pitch) {
  if (SDL_UpdateTexture(texture, rect, pixels, pitch) != 0) Fatal("CSDL::UpdateTexture");
}

void CSDL::DestroyTexture(SDL_Texture* texture) { SDL_DestroyTexture(texture); }

int CSDL::PollEvent(SDL_Event* event) {
  if (quitSignalled != 0) {
    // What SDL's handlers would queue, without waiting behind the queue.
    quitSignalled = 0;
    *event = SDL_Event{};
    event->type = SDL_QUIT;
    return 1;
  }
  return SDL_PollEvent(event);
}

void CSDL::CatchQuitSignals() {
  quitSignalled = 0;
  // A signal the program was started with ignored (nohup, a background
  // job) stays ignored, as SDL leaves it.
  for (const int signal : {SIGINT, SIGTERM}) {
    if (std::signal(signal, OnQuitSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
}

int CSDL::PushEvent(SDL_Event* event) {
  const int queued = SDL_PushEvent(event);
  if (queued < 0) Fatal("CSDL::PushEvent");
  return queued;
}

void CSDL::Delay(Uint32 ms) { SDL_Delay(ms); }

void CSDL::SetEventFilter(SDL_EventFilter filter, void* userdata) {
  SDL_SetEventFilter(filter, userdata);
}
