#pragma once

#include <SDL.h>

#include <cstdint>

// The pointer position and the quit request, updated from at most one SDL
// event per Poll.
class CInput {
 public:
  // Takes at most one pending event, without waiting.
  void Poll();
  // True from the first quit event on.
  bool Quit() const { return quit; }
  void Delay(Uint32 ms);

  // Window coordinates of the last motion event taken, as reported: a drag
  // can carry them outside the window.
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;

 private:
  bool quit = false;
};

extern CInput input;
