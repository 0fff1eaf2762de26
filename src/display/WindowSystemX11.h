#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// The X11 guards of window_system (WindowSystem.h).
namespace window_system::x11 {

// SDL_Init has chosen the x11 driver (again): Xlib's errors end the process
// with the program's line, instead of SDL's handler's and Xlib's words.
void HandleErrors();
// The window is up: it asks for key presses, not releases, and SDL hands
// on the X events (SDL_SYSWMEVENT) for Admit.
void WindowUp(const SDL_SysWMinfo& info);
// Drops SDL_SYSWMEVENT, keeping the modifiers of the last key press, and
// gives a key's SDL event those modifiers: without releases, SDL's own
// would keep Shift down for ever after its first press.
bool Admit(SDL_Event* event);

}  // namespace window_system::x11
