#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// The X11 guards of window_system (WindowSystem.h).
namespace window_system::x11 {

// SDL_Init has chosen the x11 driver: Xlib's error handlers, and EGL where
// the server has no GLX (which starts SDL's video again).
bool Started(Uint32 flags);
// The window is up: it asks for no keys.
void WindowUp(const SDL_SysWMinfo& info);

}  // namespace window_system::x11
