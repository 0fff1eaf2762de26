#pragma once

#include <SDL.h>

// What the window systems under SDL need beside SDL's own calls: guards
// that the facade (CSDL) calls at its few points.  Each that can fail
// returns false with SDL's error text set, and the facade then fails with
// its one line.
//
// Everywhere: standard descriptors that the program was started without are
// opened on /dev/null, and a video driver that shows no window to anyone is
// refused, and on an X server without GLX the accelerated renderer is
// reached through EGL (WindowSystem.cpp).  Under X11 also: Xlib's errors end
// the process with the program's line, and the window asks for key presses but no
// releases, whose modifiers come from the X events (WindowSystemX11.cpp).  Under
// Wayland: a compositor that would crash SDL_Init is refused, and its loss,
// which SDL reports as a quit, is told from a close (WindowSystemWayland.cpp).
namespace window_system {

// Before SDL_Init(flags).
bool BeforeInit(Uint32 flags);
// After SDL_Init(flags) has succeeded.  It may start SDL's video again.
bool AfterInit(Uint32 flags);
// The window has its renderer, which may have replaced the window system's
// window.
void WindowUp(SDL_Window* window);
// SDL_PollEvent has taken the event.
bool Taken(const SDL_Event& event);
// An event on its way into SDL's queue (the program's event filter): false
// for one meant only for the guard, which is then dropped; it may mend the
// event (under X11, a key's modifiers).
bool Admit(SDL_Event* event);
// Before SDL_Quit, which closes the window system's connection.
void BeforeQuit();

// Whether the comma-separated list (SDL_VIDEODRIVER's form) names the
// driver, in any case; false for a null list.
bool ListNames(const char* list, const char* driver);

}  // namespace window_system
