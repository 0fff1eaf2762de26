#include "display/CInput.h"

#include "display/CSDL.h"

CInput input;

void CInput::Poll() {
  SDL_Event event;
  if (sdl.PollEvent(&event) == 0) {
    // Empty: whatever SDL removed on its own is no longer counted.
    queued = 0;
    return;
  }
  if (queued > 0) --queued;
  if (event.type == SDL_QUIT) {
    quit = true;
  } else if (event.type == SDL_MOUSEMOTION) {
    mouseX = event.motion.x;
    mouseY = event.motion.y;
  }
  // Every other event has been taken from the queue and is dropped.
}

void CInput::Delay(Uint32 ms) { sdl.Delay(ms); }

// Runs on the thread that pushes the event: the program's own, since SDL
// reads the window system's events in SDL_PollEvent.
int CInput::Admit(void* userdata, SDL_Event* event) {
  CInput& self = *static_cast<CInput*>(userdata);
  if (event->type != SDL_QUIT && self.queued >= kQueueRoom) return 0;
  ++self.queued;
  return 1;
}
