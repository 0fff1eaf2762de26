#pragma once

#include <SDL.h>

// The program's only contact with SDL: one method for each SDL function it
// calls, with the same name and arguments.  Every call that can report a
// failure is checked here, and a failure ends the process with one line on
// standard output, so callers never check anything.  What the window
// systems need beside SDL's calls (a lost display, a compositor that would
// crash SDL) is in WindowSystem.h; the signals are in QuitSignals.h.
class CSDL {
 public:
  // Also a failure: a video driver that shows no window to anyone
  // (offscreen, dummy), unless SDL_VIDEODRIVER names it, and a Wayland
  // compositor that SDL 2.26 would crash under.  From here on, a failing or
  // lost X display is a failure of the facade method in progress.
  void Init(Uint32 flags);
  void Quit();
  SDL_Window* CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
  void DestroyWindow(SDL_Window* window);
  SDL_Renderer* CreateRenderer(SDL_Window* window, int index, Uint32 flags);
  // Not fatal: null where SDL cannot make it, for a renderer made again
  // after a lost GPU context, which may be lost again at once.
  SDL_Renderer* CreateRendererOrNull(SDL_Window* window, int index, Uint32 flags);
  void DestroyRenderer(SDL_Renderer* renderer);
  void SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
  void RenderClear(SDL_Renderer* renderer);
  void RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                  const SDL_Rect* dstrect);
  void RenderPresent(SDL_Renderer* renderer);
  void GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h);
  // Not fatal: false when the display tells no density, which then counts
  // as unscaled.
  bool GetDisplayDPI(int displayIndex, float* ddpi, float* hdpi, float* vdpi);
  // Not fatal either: false when the display's usable area (without task
  // bars and docks) is unknown.
  bool GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect);
  // In window units, those of pointer positions.
  void GetWindowSize(SDL_Window* window, int* w, int* h);
  SDL_Texture* CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h);
  void UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
  void DestroyTexture(SDL_Texture* texture);
  // 1 when an event was taken into *event, 0 when none was pending.  A
  // SIGINT or SIGTERM caught since the last call is taken first, as a quit.
  int PollEvent(SDL_Event* event);
  void Delay(Uint32 ms);
  // Waits at most ms for an event (or a caught signal) without taking it;
  // whether one waits.  Not fatal: a failure is a wait that found none.
  bool WaitEventTimeout(int ms);
  // With a null array and SDL_PEEKEVENT, the number of events queued
  // between the two types (SDL's own poll marker not counted).
  int PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 minType,
                 Uint32 maxType);
  // Queues an event as SDL queues the window system's, through the filter:
  // 1 when queued, 0 when the filter refused it.
  int PushEvent(SDL_Event* event);
  // The filter sees every event before SDL queues it; 0 refuses it.
  void SetEventFilter(SDL_EventFilter filter, void* userdata);
  // Not an SDL function: from here until Quit, SIGINT and SIGTERM are a
  // quit request (as SDL's own handlers make them), taken by PollEvent.
  // Before, from Init on, they end the process as by default.
  void CatchQuitSignals();
  // Not an SDL function, for the window once it has its renderer: under
  // X11 the window system sends it no keys, which the program does not read;
  // under Wayland, PollEvent tells the compositor's loss (which SDL reports
  // as a quit) from a close, and fails.
  void WatchDisplay(SDL_Window* window);

 private:
  // Prints "Error in <name> : <SDL's error text>" and exits with status 1,
  // without releasing anything: the process's end reclaims it all.  The
  // status is 1 even when standard output is a pipe nobody reads.
  [[noreturn]] void Fatal(const char* name);
};

extern CSDL sdl;
