#include "display/WindowSystemWayland.h"

#include <wayland-client.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/WindowSystem.h"

namespace window_system::wayland {
namespace {

// The compositor's connection once the window is up on Wayland.  SDL turns
// its loss into a quit, as if the user had closed the window.
wl_display* connection = nullptr;

// Whether SDL_Init tries Wayland first: when SDL_VIDEODRIVER names it
// first, or when there is no X display (SDL tries X11 before Wayland).
bool WaylandFirst() {
  const char* drivers = std::getenv("SDL_VIDEODRIVER");
  if (drivers != nullptr && *drivers != '\0') {
    const std::size_t length = std::strcspn(drivers, ",");
    return length == 7 && ListNames(std::string(drivers, length).c_str(), "wayland");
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

// libwayland's messages, as its own handler writes them, but for the one
// that says it has no runtime folder to look in (su, cron, containers): SDL
// then tries Wayland in vain before it goes on, and the program says what
// failed in its own line.
extern "C" void OnWaylandLog(const char* format, va_list arguments) {
  if (std::strstr(format, "XDG_RUNTIME_DIR") != nullptr) return;
  std::vfprintf(stderr, format, arguments);
}

}  // namespace

bool MayStart(Uint32 flags) {
  wl_log_set_handler_client(OnWaylandLog);
  if ((flags & SDL_INIT_VIDEO) == 0 || !WaylandFirst()) return true;
  switch (ProbeCompositor()) {
    case Compositor::kSeatless:
      SDL_SetError(
          "the Wayland compositor offers no input seat, without which SDL cannot start; an X "
          "display (DISPLAY) or a compositor with a keyboard or pointer can show the window");
      return false;
    case Compositor::kHungUp:
      SDL_SetError(
          "the Wayland compositor closed the connection before it answered (it may have "
          "stopped as it started); an X display (DISPLAY) or a running compositor can show the "
          "window");
      return false;
    default:
      return true;
  }
}

void WindowUp(const SDL_SysWMinfo& info) { connection = info.info.wl.display; }

bool Taken(const SDL_Event& event) {
  if (event.type != SDL_QUIT || connection == nullptr || wl_display_get_error(connection) == 0)
    return true;
  SDL_SetError("the connection to the Wayland compositor was lost (%s)",
               std::strerror(wl_display_get_error(connection)));
  return false;
}

void BeforeQuit() { connection = nullptr; }  // SDL closes it

}  // namespace window_system::wayland
