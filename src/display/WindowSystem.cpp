#include "display/WindowSystem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#if defined(TESSAL2_HAVE_X11) || defined(TESSAL2_HAVE_WAYLAND)
#include <SDL_syswm.h>
#endif
#if defined(TESSAL2_HAVE_X11)
#include "display/WindowSystemX11.h"
#endif
#if defined(TESSAL2_HAVE_WAYLAND)
#include "display/WindowSystemWayland.h"
#endif

namespace window_system {
namespace {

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

// Under X11: Xlib's errors as the program's line, and OpenGL through EGL on
// a server without GLX.
bool StartedOnX11(Uint32 flags) {
#if defined(TESSAL2_HAVE_X11)
  x11::HandleErrors();
#endif
  // SDL reaches OpenGL on X through GLX, and finds no accelerated renderer
  // on a server without it, though EGL would give one there.  The library
  // stays loaded until Quit, so the renderer does not load it again.
  if (!SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) &&
      SDL_GL_LoadLibrary(nullptr) != 0) {
    SDL_QuitSubSystem(flags);
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(flags) != 0) return false;
#if defined(TESSAL2_HAVE_X11)
    x11::HandleErrors();
#endif
    SDL_GL_LoadLibrary(nullptr);  // if EGL fails too, the renderer says so
  }
  return true;
}

}  // namespace

bool ListNames(const char* list, const char* driver) {
  if (list == nullptr) return false;
  const std::size_t n = std::strlen(driver);
  for (const char* p = list;; ++p) {
    const char* end = std::strchr(p, ',');
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
    bool same = length == n;
    for (std::size_t i = 0; same && i < n; ++i)
      same = std::tolower(static_cast<unsigned char>(p[i])) ==
             std::tolower(static_cast<unsigned char>(driver[i]));
    if (same) return true;
    if (end == nullptr) return false;
    p = end;
  }
}

bool BeforeInit([[maybe_unused]] Uint32 flags) {
  KeepStandardStreamsOpen();
#if defined(TESSAL2_HAVE_WAYLAND)
  return wayland::MayStart(flags);
#else
  return true;
#endif
}

bool AfterInit(Uint32 flags) {
  if ((flags & SDL_INIT_VIDEO) == 0) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (ShowsNoWindow(driver) && !ListNames(SDL_GetHint(SDL_HINT_VIDEODRIVER), driver)) {
    SDL_SetError(
        "no display could be opened (SDL fell back to its \"%s\" video driver, which shows no "
        "window); run it in a desktop session, or set DISPLAY (X11) or WAYLAND_DISPLAY "
        "(Wayland) to a display that is running",
        driver);
    return false;
  }
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) return StartedOnX11(flags);
  return true;
}

void WindowUp([[maybe_unused]] SDL_Window* window) {
#if defined(TESSAL2_HAVE_X11) || defined(TESSAL2_HAVE_WAYLAND)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
#endif
#if defined(TESSAL2_HAVE_WAYLAND)
  if (info.subsystem == SDL_SYSWM_WAYLAND) wayland::WindowUp(info);
#endif
#if defined(TESSAL2_HAVE_X11)
  if (info.subsystem == SDL_SYSWM_X11) x11::WindowUp(info);
#endif
}

bool Taken([[maybe_unused]] const SDL_Event& event) {
#if defined(TESSAL2_HAVE_WAYLAND)
  return wayland::Taken(event);
#else
  return true;
#endif
}

bool Admit(SDL_Event* event) {
#if defined(TESSAL2_HAVE_X11)
  if (!x11::Admit(event)) return false;
#endif
  // Nothing else reads the window system's own events.
  return event->type != SDL_SYSWMEVENT;
}

void BeforeQuit() {
#if defined(TESSAL2_HAVE_X11)
  x11::BeforeQuit();
#endif
#if defined(TESSAL2_HAVE_WAYLAND)
  wayland::BeforeQuit();
#endif
}

}  // namespace window_system
