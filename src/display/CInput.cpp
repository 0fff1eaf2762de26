#include "display/CInput.h"

#include "display/CSDL.h"

CInput input;

void CInput::Poll() {
  SDL_Event event;
  if (sdl.PollEvent(&event) == 0) return;
  if (event.type == SDL_QUIT) {
    quit = true;
  } else if (event.type == SDL_MOUSEMOTION) {
    mouseX = event.motion.x;
    mouseY = event.motion.y;
  }
  // Every other event has been taken from the queue and is dropped.
}

void CInput::Delay(Uint32 ms) { sdl.Delay(ms); }
