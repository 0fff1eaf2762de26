/*
 * Implements the SDL functions on one process-wide state that tests set up beforehand and read
 * afterwards. An entry point passes its name and arguments to Enter, which writes the log line and
 * says whether this call has to fail; the entry point turns that into SDL's own error value, such
 * as -1 or null. Events reach the queue through the installed filter, from tests or from the
 * program, and leave it at the front when polled. Because the state outlives a test, it has to be
 * reset before the next one.
 */
#include "fake_sdl/FakeSdl.h"

// The declarations alone: the fake fills in no window system's details.
#define SDL_PROTOTYPES_ONLY
#include <SDL_syswm.h>

#include <unistd.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <type_traits>

// The SDL objects are opaque to their users; the fake gives them a body.
struct SDL_Window {
  int unused;
};
struct SDL_Renderer {
  int unused;
};
struct SDL_Texture {
  int unused;
};

namespace fake {
namespace {

// Their addresses serve as the handles given to the program, and Name recognises them by address.
SDL_Window theWindow;
SDL_Renderer theRenderer;
SDL_Texture theTexture;

// Raw addresses stay out of the log, since they could differ from run to run and tests compare its
// lines as text.
std::string Name(const void* p) {
  if (p == nullptr) return "null";
  if (p == &theWindow) return "window";
  if (p == &theRenderer) return "renderer";
  if (p == &theTexture) return "texture";
  return "ptr";
}

void Put(std::ostringstream& out, const char* s) {
  if (s == nullptr) {
    out << "null";
  } else {
    out << '"' << s << '"';
  }
}
// A rectangle prints as its fields, {x, y, w, h}.
void Put(std::ostringstream& out, const SDL_Rect* rect) {
  if (rect == nullptr) {
    out << "null";
  } else {
    out << '{' << rect->x << ", " << rect->y << ", " << rect->w << ", " << rect->h << '}';
  }
}
// Takes whatever the two overloads above don't match exactly. The branch must be if constexpr,
// because Name(value) would not compile for a number.
template <typename T>
void Put(std::ostringstream& out, T value) {
  if constexpr (std::is_pointer_v<T>) {
    out << Name(value);
  } else {
    out << +value;  // + prints bytes as numbers
  }
}

// Records the call; returns true when this call is the one to fail.
template <typename... Args>
bool Enter(const char* function, Args... args) {
  Sdl& s = State();
  // Checked before logging, so the offending call does not appear in calls.
  if (s.failed) {
    std::fprintf(stderr, "%s called after a failed SDL call\n", function);
    // _exit skips the usual flushing of stdio at exit, so the message is flushed by hand.
    std::fflush(stderr);
    _exit(99);
  }
  std::ostringstream line;
  line << function << '(';
  // With no arguments the fold below expands to nothing and leaves this unused. Otherwise it
  // starts empty and becomes a comma after the first argument, so f with 1 and 2 logs "f(1, 2)".
  [[maybe_unused]] const char* separator = "";
  ((line << separator, Put(line, args), separator = ", "), ...);
  line << ')';
  // Logged before the failure checks, so a failing call is on record too. SDL_PollEvent later
  // extends this last line.
  s.calls.push_back(line.str());
  // failing is not cleared: where a caller resets failed, the next call of the same function fails
  // again. failingQuietly below works once.
  if (s.failing == function) {
    s.failed = true;
    return true;
  }
  if (s.failingQuietly == function) {
    s.failingQuietly.clear();
    return true;
  }
  return false;
}

}  // namespace

Sdl& State() {
  static Sdl state;
  return state;
}

// Assigns into the same object, so references from State() stay valid, but text pointers handed
// out earlier, as by SDL_GetError, do not.
void Reset() { State() = Sdl(); }

SDL_Window* Window() { return &theWindow; }
SDL_Renderer* Renderer() { return &theRenderer; }
SDL_Texture* Texture() { return &theTexture; }

SDL_Event OfType(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

SDL_Event Motion(Sint32 x, Sint32 y) {
  SDL_Event event = OfType(SDL_MOUSEMOTION);
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

SDL_Event Quit() { return OfType(SDL_QUIT); }

bool Push(SDL_Event event) {
  Sdl& s = State();
  // The filter comes before the limit, so an event it refuses is not counted in dropped even when
  // the queue is full.
  if (s.filter != nullptr && s.filter(s.filterData, &event) == 0) return false;
  if (s.events.size() >= kQueueLimit) {
    ++s.dropped;
    return false;
  }
  s.events.push_back(event);
  return true;
}

}  // namespace fake

using fake::Enter;
using fake::State;

extern "C" {

int SDL_Init(Uint32 flags) {
  if (Enter("SDL_Init", flags)) return -1;
  if (State().onInit) State().onInit();
  return 0;
}

void SDL_Quit(void) { Enter("SDL_Quit"); }

const char* SDL_GetError(void) { return State().error.c_str(); }

// Bypasses Enter, so it is neither logged nor stopped after a failure. Text beyond 1023 characters
// is cut. The constant -1 lets callers return its result directly.
int SDL_SetError(const char* fmt, ...) {
  char text[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  State().error = text;
  return -1;
}

const char* SDL_GetCurrentVideoDriver(void) {
  Enter("SDL_GetCurrentVideoDriver");
  return State().videoDriver.c_str();
}

const char* SDL_GetHint(const char* name) {
  Enter("SDL_GetHint", name);
  const auto& hints = State().hints;
  const auto it = hints.find(name);
  return it == hints.end() ? nullptr : it->second.c_str();
}

SDL_bool SDL_SetHint(const char* name, const char* value) {
  Enter("SDL_SetHint", name, value);
  State().hints[name] = value;
  return SDL_TRUE;
}

SDL_bool SDL_GetHintBoolean(const char* name, SDL_bool default_value) {
  Enter("SDL_GetHintBoolean", name, +default_value);
  const auto& hints = State().hints;
  const auto it = hints.find(name);
  if (it == hints.end()) return default_value;
  return it->second == "0" || it->second == "false" ? SDL_FALSE : SDL_TRUE;
}

void SDL_QuitSubSystem(Uint32 flags) { Enter("SDL_QuitSubSystem", flags); }

int SDL_GL_LoadLibrary(const char* path) {
  Enter("SDL_GL_LoadLibrary", path);
  // This failure leaves failed unset, so the program may set the EGL hint and try again.
  return State().glxMissing && State().hints["SDL_VIDEO_X11_FORCE_EGL"] != "1"
             ? SDL_SetError("GLX is not supported")
             : 0;
}

void SDL_GL_UnloadLibrary(void) { Enter("SDL_GL_UnloadLibrary"); }

// The fake has no window system to describe.
SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* /*info*/) {
  Enter("SDL_GetWindowWMInfo", window);
  return SDL_FALSE;
}

void SDL_SetEventFilter(SDL_EventFilter filter, void* userdata) {
  // A function pointer does not convert to void* implicitly, which Name needs, hence the cast.
  Enter("SDL_SetEventFilter", reinterpret_cast<void*>(filter), userdata);
  State().filter = filter;
  State().filterData = userdata;
  // Events queued before the filter is installed are lost, so a test must push its events after
  // this call, for example from onPoll.
  State().events.clear();  // as SDL does
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  return Enter("SDL_CreateWindow", title, x, y, w, h, flags) ? nullptr : fake::Window();
}

void SDL_DestroyWindow(SDL_Window* window) { Enter("SDL_DestroyWindow", window); }

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  return Enter("SDL_CreateRenderer", window, index, flags) ? nullptr : fake::Renderer();
}

void SDL_DestroyRenderer(SDL_Renderer* renderer) { Enter("SDL_DestroyRenderer", renderer); }

int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  return Enter("SDL_SetRenderDrawColor", renderer, r, g, b, a) ? -1 : 0;
}

int SDL_RenderClear(SDL_Renderer* renderer) { return Enter("SDL_RenderClear", renderer) ? -1 : 0; }

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                   const SDL_Rect* dstrect) {
  return Enter("SDL_RenderCopy", renderer, texture, srcrect, dstrect) ? -1 : 0;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  Enter("SDL_RenderPresent", renderer);
  fake::Sdl& s = State();
  // With a limit of 2, the third present aborts.
  if (++s.presents > s.presentLimit) {
    std::fprintf(stderr, "fake SDL: more than %d presents, the main loop did not end\n",
                 s.presentLimit);
    std::abort();
  }
}

int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
  if (Enter("SDL_GetRendererOutputSize", renderer)) return -1;
  *w = State().outputWidth;
  *h = State().outputHeight;
  return 0;
}

int SDL_GetDisplayDPI(int displayIndex, float* ddpi, float* hdpi, float* vdpi) {
  if (Enter("SDL_GetDisplayDPI", displayIndex)) {
    // Only the check is lifted; the call still reports failure and leaves the outputs untouched.
    State().failed = false;  // the program goes on from this one
    return -1;
  }
  *ddpi = *hdpi = *vdpi = State().dpi;
  return 0;
}

int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
  if (Enter("SDL_GetDisplayUsableBounds", displayIndex)) {
    State().failed = false;  // the program goes on from this one
    return -1;
  }
  *rect = State().usable;
  return 0;
}

void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
  Enter("SDL_GetWindowSize", window);
  // Width and height fall back separately: windowWidth 320 with outputWidth 640 acts as a display
  // scaled by two, while 0 gives 640.
  const fake::Sdl& s = State();
  *w = s.windowWidth != 0 ? s.windowWidth : s.outputWidth;
  *h = s.windowHeight != 0 ? s.windowHeight : s.outputHeight;
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
  return Enter("SDL_CreateTexture", renderer, format, access, w, h) ? nullptr : fake::Texture();
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
  if (Enter("SDL_UpdateTexture", texture, rect, pixels, pitch)) return -1;
  fake::Sdl& s = State();
  // Keeps the caller's address, not a copy of the pixels; a test that needs their contents should
  // read them in onUpload.
  s.lastUpload = pixels;
  if (s.onUpload) s.onUpload(pixels, pitch);
  return 0;
}

void SDL_DestroyTexture(SDL_Texture* texture) { Enter("SDL_DestroyTexture", texture); }

// Logged with what it took: "SDL_PollEvent(ptr) -> 1024" or "-> none".
int SDL_PollEvent(SDL_Event* event) {
  Enter("SDL_PollEvent", event);
  fake::Sdl& s = State();
  // polls advances only while a hook is set. An SDL call logged inside the hook would become the
  // last line and receive the result suffix meant for this poll; fake::Push itself logs nothing.
  if (s.onPoll) s.onPoll(++s.polls);
  // An empty poll is used up only when an event is waiting: with emptyPolls 1 and one event
  // queued, the first poll returns 0 and the second delivers it.
  if (s.emptyPolls > 0 && !s.events.empty()) {
    --s.emptyPolls;
    s.calls.back() += " -> none";
    return 0;
  }
  if (s.events.empty()) {
    s.calls.back() += " -> none";
    return 0;
  }
  *event = s.events.front();
  s.events.pop_front();
  s.calls.back() += " -> " + std::to_string(event->type);
  return 1;
}

Uint8 SDL_EventState(Uint32 type, int state) {
  Enter("SDL_EventState", type, state);
  return SDL_DISABLE;
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  Enter("SDL_WaitEventTimeout", event, timeout);
  fake::Sdl& s = State();
  if (s.onWait) s.onWait();
  // Returns at once without sleeping and takes nothing from the queue: 1 means that a following
  // poll has something to find.
  return s.events.empty() ? 0 : 1;
}

// Counts only: the program peeks with a null array.
int SDL_PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 minType,
                   Uint32 maxType) {
  if (Enter("SDL_PeepEvents", events, numevents, +action, minType, maxType)) return -1;
  // Both ends of the type range count, and the queue is left as it was.
  int count = 0;
  for (const SDL_Event& event : State().events)
    count += event.type >= minType && event.type <= maxType;
  return count;
}

int SDL_PushEvent(SDL_Event* event) {
  // Logs the event's type rather than its pointer, so tests can tell which event was pushed.
  if (Enter("SDL_PushEvent", event->type)) return -1;
  fake::Sdl& s = State();
  if (s.filter != nullptr && s.filter(s.filterData, event) == 0) return 0;
  // A full queue gives -1 with its own error text, but sets neither failed nor dropped; a refusal
  // by the filter gives 0.
  if (s.events.size() >= fake::kQueueLimit) return SDL_SetError("Event queue is full");
  s.events.push_back(*event);
  return 1;
}

// Does not sleep, so tests check the requested delay in the log without waiting for it.
void SDL_Delay(Uint32 ms) { Enter("SDL_Delay", ms); }

}  // extern "C"
