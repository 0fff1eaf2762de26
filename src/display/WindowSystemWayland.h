#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// The Wayland guards of window_system (WindowSystem.h).
namespace window_system::wayland {

// Before SDL_Init: false, with the reason as SDL's error, for a compositor
// that SDL 2.26 would crash under.
bool MayStart(Uint32 flags);
void WindowUp(const SDL_SysWMinfo& info);
// False, with the reason, for a quit that is the compositor's loss.
bool Taken(const SDL_Event& event);
void BeforeQuit();

}  // namespace window_system::wayland
