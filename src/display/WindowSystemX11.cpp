#include "display/WindowSystemX11.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/ErrorLine.h"

namespace window_system::x11 {
namespace {

// Xlib's default handlers print several lines on standard error and exit;
// these print the program's one line instead, naming the facade method in
// progress.  They end the process at once: an exit handler (Mesa's) could
// talk to the display that has just failed, and Xlib would call the handler
// again.
extern "C" int OnXError(Display* display, XErrorEvent* error) {
  char text[256] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  SDL_SetError("the X server refused request %d.%d: %s", error->request_code, error->minor_code,
               text);
  PrintErrorLine(CallInProgress());
  std::fflush(stdout);
  std::_Exit(1);
}

extern "C" int OnXIOError(Display* display) {
  const int cause = errno;
  SDL_SetError("the connection to the X server \"%s\" was lost (%s)", DisplayString(display),
               cause == 0 || cause == EAGAIN ? "closed by the server" : std::strerror(cause));
  PrintErrorLine(CallInProgress());
  std::fflush(stdout);
  std::_Exit(1);
}

}  // namespace

// After SDL_Init, whose own handler would hand an X error on to Xlib's
// default.
void HandleErrors() {
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
}

namespace {

// The modifiers of the last X key press that SDL handed on, once WindowUp
// has asked for them.
bool watching = false;
unsigned keyState = 0;

}  // namespace

void WindowUp(const SDL_SysWMinfo& info) {
  // SDL 2.26 looks through every pending X event at each key release, so a
  // burst of keys would delay a close by seconds; the program reads
  // presses only.
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return;
  XSelectInput(display, info.info.x11.window,
               (attributes.your_event_mask | KeyPressMask) & ~KeyReleaseMask);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  watching = true;
}

bool Admit(SDL_Event* event) {
  if (event->type == SDL_SYSWMEVENT) {
    const SDL_SysWMmsg* message = event->syswm.msg;
    if (message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
        message->msg.x11.event.type == KeyPress)
      keyState = message->msg.x11.event.xkey.state;
    return false;
  }
  if (watching && event->type == SDL_KEYDOWN) {
    // SDL handed on the X event before turning it into this one.
    auto mod = static_cast<unsigned>(event->key.keysym.mod) &
               ~static_cast<unsigned>(KMOD_SHIFT | KMOD_CTRL | KMOD_ALT);
    if ((keyState & ShiftMask) != 0) mod |= KMOD_LSHIFT;
    if ((keyState & ControlMask) != 0) mod |= KMOD_LCTRL;
    if ((keyState & Mod1Mask) != 0) mod |= KMOD_LALT;
    event->key.keysym.mod = static_cast<Uint16>(mod);
  }
  return true;
}

}  // namespace window_system::x11
