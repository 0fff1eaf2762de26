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

  // SDL's event filter, with the CInput as its user data.  SDL's queue holds
  // at most kQueueLimit events and throws away what comes when it is full,
  // a quit included; so once kQueueRoom events wait, only a quit is let in.
  // Counting here rather than asking SDL keeps each event's cost constant.
  static int SDLCALL Admit(void* userdata, SDL_Event* event);
  static constexpr int kQueueLimit = 65535;
  static constexpr int kQueueRoom = kQueueLimit - 1024;  // room for SDL's own additions

  // Window coordinates of the last motion event taken, as reported: a drag
  // can carry them outside the window.
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;

 private:
  bool quit = false;
  int queued = 0;  // events admitted and not yet taken
};

extern CInput input;
