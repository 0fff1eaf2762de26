#include "display/WindowSystemX11.h"

#include <X11/XKBlib.h>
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
// has asked for them, and whether that press repeats a held key.
bool watching = false;
unsigned keyState = 0;
bool pressRepeats = false;
bool pressSeen = false;  // since the last key event that SDL made of one
// A connection of the guard's own, which asks for the window's key presses
// and releases: SDL's own connection asks for no releases, so SDL takes
// every press after a key's first as a repeat.  Each key's state as this
// connection has seen it, and the time of its last release.
Display* keys = nullptr;
bool detectable = false;  // the server repeats a held key without releases
bool down[256] = {};
Time released[256] = {};

// Whether the press of keycode at time repeats a held key: the guard's
// connection's events are read up to that press (the same press reaches
// both connections), asking the server for the rest only when they have
// not all arrived yet.
bool Repeats(unsigned keycode, Time time) {
  if (keys == nullptr || keycode > 255) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) XSync(keys, False);  // every event sent before now
    while (XEventsQueued(keys, attempt == 0 ? QueuedAfterReading : QueuedAlready) > 0) {
      XEvent event;
      XNextEvent(keys, &event);
      if (event.type != KeyPress && event.type != KeyRelease) continue;
      const unsigned code = event.xkey.keycode & 255;
      if (event.type == KeyRelease) {
        down[code] = false;
        released[code] = event.xkey.time;
        continue;
      }
      // A server without detectable auto-repeat sends a release with the
      // same time as each repeated press (the rule of SDL's own).
      const bool repeat = down[code] || (!detectable && released[code] != 0 &&
                                         event.xkey.time - released[code] < 2);
      down[code] = true;
      if (code == keycode && event.xkey.time == time) return repeat;
    }
  }
  down[keycode] = true;
  return false;  // a press this connection never saw: a new one
}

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
  // Without it, a held key cannot be told from a key pressed again.
  keys = XOpenDisplay(DisplayString(display));
  if (keys != nullptr) {
    Bool supported = False;
    XkbSetDetectableAutoRepeat(keys, True, &supported);
    detectable = supported == True;
    XSelectInput(keys, info.info.x11.window, KeyPressMask | KeyReleaseMask);
    XFlush(keys);
  }
}

bool Admit(SDL_Event* event) {
  if (event->type == SDL_SYSWMEVENT) {
    const SDL_SysWMmsg* message = event->syswm.msg;
    if (message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
        message->msg.x11.event.type == KeyPress) {
      const XKeyEvent& press = message->msg.x11.event.xkey;
      keyState = press.state;
      pressRepeats = Repeats(press.keycode, press.time);
      pressSeen = true;
    }
    return false;
  }
  if (watching && event->type == SDL_KEYDOWN) {
    // SDL handed on the X event before turning it into this one.  Every
    // modifier is rebuilt from it: without releases, SDL's own would keep
    // Shift, or Super, down for ever after its first press.
    auto mod = static_cast<unsigned>(event->key.keysym.mod) &
               ~static_cast<unsigned>(KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_GUI);
    if ((keyState & ShiftMask) != 0) mod |= KMOD_LSHIFT;
    if ((keyState & ControlMask) != 0) mod |= KMOD_LCTRL;
    if ((keyState & Mod1Mask) != 0) mod |= KMOD_LALT;
    if ((keyState & Mod4Mask) != 0) mod |= KMOD_LGUI;
    event->key.keysym.mod = static_cast<Uint16>(mod);
    // A key event of SDL's own (its keyboard brought in line on focus)
    // follows no press of the user's: a repeat.
    event->key.repeat = (!pressSeen || pressRepeats) ? 1 : 0;
    pressSeen = false;
  }
  return true;
}

void BeforeQuit() {
  if (keys != nullptr) XCloseDisplay(keys);
  keys = nullptr;
  watching = false;
}

}  // namespace window_system::x11
