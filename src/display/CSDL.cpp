#include "display/CSDL.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#if defined(TESSAL2_HAVE_X11) || defined(TESSAL2_HAVE_WAYLAND)
#include <SDL_syswm.h>
#endif
#if defined(TESSAL2_HAVE_X11)
#include <X11/Xlib.h>

#include <cerrno>
#endif
#if defined(TESSAL2_HAVE_WAYLAND)
#include <wayland-client.h>
#endif

CSDL sdl;

namespace {

// Set by SIGINT or SIGTERM once the window is up, and taken by PollEvent as
// a quit.  A signal handler can do nothing but set such a flag.
volatile std::sig_atomic_t quitSignalled = 0;

extern "C" void OnQuitSignal(int /*signal*/) { quitSignalled = 1; }

// The facade method that was entered last: the one in progress when the
// window system fails between two of the program's own checks.
const char* inProgress = "CSDL::Init";

void Entering(const char* name) { inProgress = name; }

// The error line.  A reader of standard output that has gone loses the
// line, and the process still ends with status 1.
void PrintError(const char* name) {
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::printf("Error in %s : %s\n", name, SDL_GetError());
}

#if defined(TESSAL2_HAVE_X11)
// Xlib's default handlers print several lines on standard error and exit;
// these print the program's one line instead.  They end the process at
// once: an exit handler (Mesa's) could talk to the display that has just
// failed, and Xlib would call the handler again.
extern "C" int OnXError(Display* display, XErrorEvent* error) {
  char text[256] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  SDL_SetError("the X server refused request %d.%d: %s", error->request_code, error->minor_code,
               text);
  PrintError(inProgress);
  std::fflush(stdout);
  std::_Exit(1);
}

extern "C" int OnXIOError(Display* display) {
  const int cause = errno;
  SDL_SetError("the connection to the X server \"%s\" was lost (%s)", DisplayString(display),
               cause == 0 || cause == EAGAIN ? "closed by the server" : std::strerror(cause));
  PrintError(inProgress);
  std::fflush(stdout);
  std::_Exit(1);
}
#endif

// After SDL_Init, whose own handler would hand an X error on to Xlib's
// default.
void HandleXErrors() {
#if defined(TESSAL2_HAVE_X11)
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
#endif
}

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

#if defined(TESSAL2_HAVE_WAYLAND)
// The compositor's connection once the window is up on Wayland.  SDL turns
// its loss into a quit, as if the user had closed the window.
wl_display* waylandDisplay = nullptr;

// Whether SDL_Init tries Wayland first: when SDL_VIDEODRIVER names it
// first, or when there is no X display (SDL tries X11 before Wayland).
bool WaylandFirst() {
  const char* drivers = std::getenv("SDL_VIDEODRIVER");
  if (drivers != nullptr && *drivers != '\0') {
    const std::size_t length = std::strcspn(drivers, ",");
    return length == 7 && Named(std::string(drivers, length).c_str(), "wayland");
  }
  const char* display = std::getenv("DISPLAY");
  return display == nullptr || *display == '\0';
}

// What the compositor that SDL would connect to offers.  SDL 2.26 crashes
// in SDL_Init under one without an input seat, and under one that hangs up
// before it answers (a compositor dying as it starts).
enum class Compositor {
  kNone,  // none answers, or libwayland has nowhere to look: SDL says so itself
  kWithSeat,
  kSeatless,
  kHungUp,
};

Compositor ProbeCompositor() {
  const char* socket = std::getenv("WAYLAND_DISPLAY");
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr && std::getenv("WAYLAND_SOCKET") == nullptr &&
      (socket == nullptr || socket[0] != '/'))
    return Compositor::kNone;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return Compositor::kNone;
  bool seat = false;
  static const wl_registry_listener listener = {
      [](void* data, wl_registry* /*registry*/, std::uint32_t /*name*/, const char* interface,
         std::uint32_t /*version*/) {
        if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
      },
      [](void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &seat);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return Compositor::kHungUp;
  return seat ? Compositor::kWithSeat : Compositor::kSeatless;
}
#endif

}  // namespace

void CSDL::Fatal(const char* name) {
  PrintError(name);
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
  Entering("CSDL::Init");
#if defined(TESSAL2_HAVE_WAYLAND)
  if ((flags & SDL_INIT_VIDEO) != 0 && WaylandFirst()) {
    const Compositor compositor = ProbeCompositor();
    if (compositor == Compositor::kSeatless) {
      SDL_SetError(
          "the Wayland compositor offers no input seat, without which SDL cannot start; an X "
          "display (DISPLAY) or a compositor with a keyboard or pointer can show the window");
      Fatal("CSDL::Init");
    }
    if (compositor == Compositor::kHungUp) {
      SDL_SetError(
          "the Wayland compositor closed the connection before it answered (it may have "
          "stopped as it started); an X display (DISPLAY) or a running compositor can show the "
          "window");
      Fatal("CSDL::Init");
    }
  }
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
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  HandleXErrors();
  // SDL reaches OpenGL on X through GLX, and finds no accelerated renderer
  // on a server without it, though EGL would give one there.  The library
  // stays loaded until Quit, so the renderer does not load it again.
  if (!SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) &&
      SDL_GL_LoadLibrary(nullptr) != 0) {
    SDL_QuitSubSystem(flags);
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(flags) != 0) Fatal("CSDL::Init");
    HandleXErrors();
    SDL_GL_LoadLibrary(nullptr);  // if EGL fails too, the renderer says so
  }
}

void CSDL::WatchDisplay([[maybe_unused]] SDL_Window* window) {
#if defined(TESSAL2_HAVE_X11) || defined(TESSAL2_HAVE_WAYLAND)
  Entering("CSDL::WatchDisplay");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
#endif
#if defined(TESSAL2_HAVE_WAYLAND)
  if (info.subsystem == SDL_SYSWM_WAYLAND) waylandDisplay = info.info.wl.display;
#endif
#if defined(TESSAL2_HAVE_X11)
  if (info.subsystem != SDL_SYSWM_X11) return;
  // SDL 2.26 looks through every pending X event at each key release, so a
  // burst of keys would delay a close by seconds; the program reads none.
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return;
  XSelectInput(display, info.info.x11.window,
               attributes.your_event_mask & ~(KeyPressMask | KeyReleaseMask));
#endif
}

void CSDL::Quit() {
  Entering("CSDL::Quit");
#if defined(TESSAL2_HAVE_WAYLAND)
  waylandDisplay = nullptr;  // SDL closes it
#endif
  SDL_GL_UnloadLibrary();  // Init's load, if it made one; nothing otherwise
  SDL_Quit();
  for (const int signal : {SIGINT, SIGTERM}) {
    // Only the program's own handler goes; an ignored signal stays ignored.
    void (*const previous)(int) = std::signal(signal, SIG_DFL);
    if (previous != OnQuitSignal && previous != SIG_ERR) std::signal(signal, previous);
  }
  quitSignalled = 0;
}

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  Entering("CSDL::CreateWindow");
  SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
  if (window == nullptr) Fatal("CSDL::CreateWindow");
  return window;
}

void CSDL::DestroyWindow(SDL_Window* window) {
  Entering("CSDL::DestroyWindow");
  SDL_DestroyWindow(window);
}

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  Entering("CSDL::CreateRenderer");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
  if (renderer == nullptr) Fatal("CSDL::CreateRenderer");
  return renderer;
}

void CSDL::DestroyRenderer(SDL_Renderer* renderer) {
  Entering("CSDL::DestroyRenderer");
  SDL_DestroyRenderer(renderer);
}

void CSDL::SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  Entering("CSDL::SetRenderDrawColor");
  if (SDL_SetRenderDrawColor(renderer, r, g, b, a) != 0) Fatal("CSDL::SetRenderDrawColor");
}

void CSDL::RenderClear(SDL_Renderer* renderer) {
  Entering("CSDL::RenderClear");
  if (SDL_RenderClear(renderer) != 0) Fatal("CSDL::RenderClear");
}

void CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                      const SDL_Rect* dstrect) {
  Entering("CSDL::RenderCopy");
  if (SDL_RenderCopy(renderer, texture, srcrect, dstrect) != 0) Fatal("CSDL::RenderCopy");
}

void CSDL::RenderPresent(SDL_Renderer* renderer) {
  Entering("CSDL::RenderPresent");
  SDL_RenderPresent(renderer);
}

void CSDL::GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
  Entering("CSDL::GetRendererOutputSize");
  if (SDL_GetRendererOutputSize(renderer, w, h) != 0) Fatal("CSDL::GetRendererOutputSize");
}

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
  Entering("CSDL::CreateTexture");
  SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
  if (texture == nullptr) Fatal("CSDL::CreateTexture");
  return texture;
}

void CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels,
                         int pitch) {
  Entering("CSDL::UpdateTexture");
  if (SDL_UpdateTexture(texture, rect, pixels, pitch) != 0) Fatal("CSDL::UpdateTexture");
}

void CSDL::DestroyTexture(SDL_Texture* texture) {
  Entering("CSDL::DestroyTexture");
  SDL_DestroyTexture(texture);
}

int CSDL::PollEvent(SDL_Event* event) {
  Entering("CSDL::PollEvent");
  if (quitSignalled != 0) {
    // What SDL's handlers would queue, without waiting behind the queue.
    quitSignalled = 0;
    *event = SDL_Event{};
    event->type = SDL_QUIT;
    return 1;
  }
  const int taken = SDL_PollEvent(event);
#if defined(TESSAL2_HAVE_WAYLAND)
  if (taken == 1 && event->type == SDL_QUIT && waylandDisplay != nullptr &&
      wl_display_get_error(waylandDisplay) != 0) {
    SDL_SetError("the connection to the Wayland compositor was lost (%s)",
                 std::strerror(wl_display_get_error(waylandDisplay)));
    Fatal("CSDL::PollEvent");
  }
#endif
  return taken;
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
  Entering("CSDL::PushEvent");
  const int queued = SDL_PushEvent(event);
  if (queued < 0) Fatal("CSDL::PushEvent");
  return queued;
}

void CSDL::Delay(Uint32 ms) { SDL_Delay(ms); }

void CSDL::SetEventFilter(SDL_EventFilter filter, void* userdata) {
  SDL_SetEventFilter(filter, userdata);
}
