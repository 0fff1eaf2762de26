#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// The X11 guards of window_system (WindowSystem.h).
namespace window_system::x11 {

// SDL_Init has chosen the x11 driver (again): Xlib's errors end the process
// with the program's line, instead of SDL's handler's and Xlib's words.
void HandleErrors();
// The window is up: it asks for key presses, not releases, and SDL hands
// on the X events (SDL_SYSWMEVENT) for Admit; a connection of the guard's
// own watches the releases.
void WindowUp(const SDL_SysWMinfo& info);
// Drops SDL_SYSWMEVENT, keeping the modifiers of the last key press and
// whether it repeats a held key, and gives a key's SDL event those: without
// releases, SDL's own would keep Shift or Super down for ever after its
// first press, and take every later press as a repeat.
bool Admit(SDL_Event* event);
// Before SDL_Quit: the guard's own connection is closed.
void BeforeQuit();

}  // namespace window_system::x11
