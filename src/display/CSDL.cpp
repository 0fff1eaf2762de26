#include "display/CSDL.h"

#include <cstdlib>

#include "display/ErrorLine.h"
#include "display/QuitSignals.h"
#include "display/WindowSystem.h"

// The class has no data members, so this shared object carries no state of its own.
CSDL sdl;

// Does not return, so code after a check in the methods below can rely on success. std::exit still
// runs exit handlers and static destructors, but not the destructors of locals.
void CSDL::Fatal(const char* name) {
  PrintErrorLine(name);
  std::exit(1);
}

void CSDL::Init(Uint32 flags) {
  EnterCall("CSDL::Init");
  if (!window_system::BeforeInit(flags)) Fatal("CSDL::Init");
  // SDL's own handlers would turn SIGINT and SIGTERM into a quit event from
  // SDL_Init on; the program catches them once the window is up
  // (CatchQuitSignals).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#if defined(__EMSCRIPTEN__)
  // In a web page SDL would take the keys of the whole page (arrows and
  // Space would no longer scroll, Tab would move no focus); the program reads
  // none, so SDL listens on the canvas, which never has the focus.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
#endif
  // The hints have to be set by now, because SDL reads them while it initialises.
  if (SDL_Init(flags) != 0) Fatal("CSDL::Init");
  if (!window_system::AfterInit(flags)) Fatal("CSDL::Init");
}

void CSDL::WatchDisplay(SDL_Window* window) {
  EnterCall("CSDL::WatchDisplay");
  window_system::WindowUp(window);
}

// The order matters: the GL library is unloaded while the video driver that holds it still exists,
// and the signals stay caught until SDL has shut down.
void CSDL::Quit() {
  EnterCall("CSDL::Quit");
  window_system::BeforeQuit();
  SDL_GL_UnloadLibrary();  // Init's load, if it made one; nothing otherwise
  SDL_Quit();
  quit_signals::Release();
}

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  EnterCall("CSDL::CreateWindow");
  SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
  if (window == nullptr) Fatal("CSDL::CreateWindow");
  return window;
}

void CSDL::DestroyWindow(SDL_Window* window) {
  EnterCall("CSDL::DestroyWindow");
  SDL_DestroyWindow(window);
}

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  EnterCall("CSDL::CreateRenderer");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
  if (renderer == nullptr) Fatal("CSDL::CreateRenderer");
  return renderer;
}

SDL_Renderer* CSDL::CreateRendererOrNull(SDL_Window* window, int index, Uint32 flags) {
  // Records the same name as CreateRenderer, so an error line does not tell the two apart.
  EnterCall("CSDL::CreateRenderer");
  return SDL_CreateRenderer(window, index, flags);
}

void CSDL::DestroyRenderer(SDL_Renderer* renderer) {
  EnterCall("CSDL::DestroyRenderer");
  SDL_DestroyRenderer(renderer);
}

void CSDL::SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  EnterCall("CSDL::SetRenderDrawColor");
  if (SDL_SetRenderDrawColor(renderer, r, g, b, a) != 0) Fatal("CSDL::SetRenderDrawColor");
}

void CSDL::RenderClear(SDL_Renderer* renderer) {
  EnterCall("CSDL::RenderClear");
  if (SDL_RenderClear(renderer) != 0) Fatal("CSDL::RenderClear");
}

void CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                      const SDL_Rect* dstrect) {
  EnterCall("CSDL::RenderCopy");
  if (SDL_RenderCopy(renderer, texture, srcrect, dstrect) != 0) Fatal("CSDL::RenderCopy");
}

// SDL 2 returns nothing from this call, so there is no result to check; the same holds for
// GetWindowSize.
void CSDL::RenderPresent(SDL_Renderer* renderer) {
  EnterCall("CSDL::RenderPresent");
  SDL_RenderPresent(renderer);
}

// Measured in pixels, which on a high-density display can be more than the window units of
// GetWindowSize.
void CSDL::GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
  EnterCall("CSDL::GetRendererOutputSize");
  if (SDL_GetRendererOutputSize(renderer, w, h) != 0) Fatal("CSDL::GetRendererOutputSize");
}

bool CSDL::GetDisplayDPI(int displayIndex, float* ddpi, float* hdpi, float* vdpi) {
  EnterCall("CSDL::GetDisplayDPI");
  return SDL_GetDisplayDPI(displayIndex, ddpi, hdpi, vdpi) == 0;
}

bool CSDL::GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
  EnterCall("CSDL::GetDisplayUsableBounds");
  return SDL_GetDisplayUsableBounds(displayIndex, rect) == 0;
}

void CSDL::GetWindowSize(SDL_Window* window, int* w, int* h) {
  EnterCall("CSDL::GetWindowSize");
  SDL_GetWindowSize(window, w, h);
}

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
  EnterCall("CSDL::CreateTexture");
  SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
  if (texture == nullptr) Fatal("CSDL::CreateTexture");
  return texture;
}

// The pitch is the length of a source row in bytes, not pixels: 640 pixels of 4 bytes make 2560. A
// null rect updates the whole texture.
void CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels,
                         int pitch) {
  EnterCall("CSDL::UpdateTexture");
  if (SDL_UpdateTexture(texture, rect, pixels, pitch) != 0) Fatal("CSDL::UpdateTexture");
}

void CSDL::DestroyTexture(SDL_Texture* texture) {
  EnterCall("CSDL::DestroyTexture");
  SDL_DestroyTexture(texture);
}

int CSDL::PollEvent(SDL_Event* event) {
  EnterCall("CSDL::PollEvent");
  // A caught signal is answered before SDL is asked, so the queue is left as it was, and this quit
  // does not pass through the event filter.
  if (quit_signals::Take()) {
    // What SDL's handlers would queue, without waiting behind the queue.
    *event = SDL_Event{};
    event->type = SDL_QUIT;
    return 1;
  }
  const int taken = SDL_PollEvent(event);
  // The event is examined only if SDL filled it in. A false answer from the hook ends the process
  // instead of handing the event on.
  if (taken == 1 && !window_system::Taken(*event)) Fatal("CSDL::PollEvent");
  return taken;
}

int CSDL::PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 minType,
                     Uint32 maxType) {
  EnterCall("CSDL::PeepEvents");
  const int count = SDL_PeepEvents(events, numevents, action, minType, maxType);
  // Zero is a valid count, the one CInput::Poll looks for to learn that the queue has run dry.
  if (count < 0) Fatal("CSDL::PeepEvents");
  return count;
}

void CSDL::CatchQuitSignals() { quit_signals::Catch(); }

int CSDL::PushEvent(SDL_Event* event) {
  EnterCall("CSDL::PushEvent");
  const int queued = SDL_PushEvent(event);
  // Only a negative result is an error. Zero is an ordinary refusal, as when CInput::Admit turns a
  // motion away with 256 events waiting.
  if (queued < 0) Fatal("CSDL::PushEvent");
  return queued;
}

void CSDL::Delay(Uint32 ms) { SDL_Delay(ms); }

bool CSDL::WaitEventTimeout(int ms) {
  EnterCall("CSDL::WaitEventTimeout");
  // A signal waits for no event: the next poll takes it.
  if (quit_signals::Pending()) return true;
  // With no record the event stays queued, for the next poll.
  return SDL_WaitEventTimeout(nullptr, ms) == 1;
}

void CSDL::SetEventFilter(SDL_EventFilter filter, void* userdata) {
  // SDL 2 also discards the events already queued when a filter is set. It keeps the userdata
  // pointer, so the object behind it must live as long as the filter is in place.
  SDL_SetEventFilter(filter, userdata);
}
