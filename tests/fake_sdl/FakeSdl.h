#pragma once

// A stand-in for the SDL 2 library, linked in its place.  It records every
// call with its arguments, can make one chosen function fail, and serves
// scripted events.  After a failure, any SDL call other than SDL_GetError
// ends the process with status 99 and a message on stderr, so a test can
// see that nothing was called after a fatal error.

#include <SDL.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fake {

struct Sdl {
  // One line per call, e.g. "SDL_CreateRenderer(window, -1, 2)".  The fake's
  // objects print as window, renderer and texture; other pointers as null or
  // ptr.
  std::vector<std::string> calls;

  // The SDL function (e.g. "SDL_CreateTexture") whose next call fails, and
  // the text SDL_GetError gives then.
  std::string failing;
  std::string error = "injected failure";
  bool failed = false;
  // The SDL function whose next call fails as the program expects it may
  // (it goes on), without the check above.
  std::string failingQuietly;

  // The video driver SDL_Init chose, and the hints (or environment
  // variables) SDL_GetHint reports.
  std::string videoDriver = "x11";
  // An X server without GLX: SDL_GL_LoadLibrary fails unless EGL is asked for.
  bool glxMissing = false;
  std::map<std::string, std::string> hints;
  // The renderer's output, the window's size in pixels, and the window's
  // size in window units: 0 for the output's (an unscaled display).
  int outputWidth = 640;
  int outputHeight = 480;
  int windowWidth = 0;
  int windowHeight = 0;
  // What SDL_GetDisplayDPI reports (asked on Windows).
  float dpi = 96;
  // What SDL_GetDisplayUsableBounds reports (asked on Windows).
  SDL_Rect usable{0, 0, 3840, 2160};

  // The queue; Push adds to it as SDL does, through the event filter and up
  // to SDL's limit.  Tests may also fill it directly.
  std::deque<SDL_Event> events;
  SDL_EventFilter filter = nullptr;
  void* filterData = nullptr;
  int dropped = 0;  // events Push found no room for
  // The next polls that take nothing though events wait, as SDL 2.26's poll
  // does at the marker that ends each round of polls.
  int emptyPolls = 0;
  // Runs in every SDL_PollEvent before it looks at the queue, with the
  // call's 1-based number; it may push events.
  std::function<void(int poll)> onPoll;
  // Runs in every SDL_WaitEventTimeout before it looks at the queue; it may
  // push events (a wait with none to come would never end).
  std::function<void()> onWait;
  // Runs at every successful SDL_UpdateTexture, with the data and pitch.
  std::function<void(const void* pixels, int pitch)> onUpload;
  // Runs in SDL_Init, before it returns.
  std::function<void()> onInit;
  int polls = 0;
  int presents = 0;
  // A runaway guard for tests that run the main loop: exceeding it aborts.
  int presentLimit = 100000;
  const void* lastUpload = nullptr;
};

// The state behind every fake SDL function.
Sdl& State();
// A fresh state: no calls, no failure, no events, no hooks.
void Reset();

SDL_Window* Window();
SDL_Renderer* Renderer();
SDL_Texture* Texture();

// Queues an event as SDL does: the filter may refuse it, and a full queue
// (65,535 events) drops it.  True if it was queued.
bool Push(SDL_Event event);
constexpr std::size_t kQueueLimit = 65535;

SDL_Event Motion(Sint32 x, Sint32 y);
SDL_Event Quit();
SDL_Event OfType(Uint32 type);

}  // namespace fake
