#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// The X11 guards of window_system (WindowSystem.h).
namespace window_system::x11 {

// SDL_Init has chosen the x11 driver (again): Xlib's errors end the process
// with the program's line, instead of SDL's handler's and Xlib's words.
void HandleErrors();
// The window is up: it asks for no keys.
void WindowUp(const SDL_SysWMinfo& info);

}  // namespace window_system::x11
