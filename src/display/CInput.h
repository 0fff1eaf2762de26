#pragma once

#include <SDL.h>

#include <cstdint>

#include "display/PictureFit.h"

// The pointer position and the quit request, updated from at most one SDL
// event per Poll.
class CInput {
 public:
  // Takes at most one pending event, without waiting.
  void Poll();
  // True from the first quit event on.
  bool Quit() const { return quit; }
  void Delay(Uint32 ms);
  // Waits until an event waits to be taken, or a signal asks to quit; the
  // viewer at rest.
  void WaitForEvent();
  // Queues a motion to window position (x, y), as SDL queues the window
  // system's: the web page reports the pointer and fingers this way, as the
  // canvas pixel under them, which it computes exactly at any scale.
  void PushMotion(std::int32_t x, std::int32_t y);

  // SDL's event filter, with the CInput as its user data.  The loop takes
  // one event per pass, so whatever waits in the queue delays a close or a
  // move by that many passes: once kQueueRoom events wait, only a quit is
  // let in, and of the motions refused only the newest position is kept, to
  // be taken when the queue has run dry.  Counting here rather than asking
  // SDL keeps each event's cost constant.
  static int SDLCALL Admit(void* userdata, SDL_Event* event);
  static constexpr int kQueueRoom = 256;  // about four cycles of passes

  // Events admitted and not yet taken, and a refused motion that waits for
  // the queue to run dry.
  int Waiting() const { return queued + (refusedMotion ? 1 : 0); }

  // Where the screen shows its picture in the window, for turning window
  // positions into picture pixels; until it is told, window positions are
  // picture pixels.
  void SetView(const ViewAxis& x, const ViewAxis& y);

  // A save asked for by a key since the last call: the scale (S: 1,
  // Shift+S: 4), or 0 for none.
  int TakeSaveRequest();

  // The picture pixel under the last motion event taken, or moved from it by
  // the arrow keys; a drag can carry it outside the picture.
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;

 private:
  // Takes a motion to window position (x, y).
  void MoveTo(std::int32_t windowX, std::int32_t windowY);
  // Takes a key: the arrows move the pixel, S asks for a save.
  void Press(const SDL_Keysym& key);

  int saveRequest = 0;

  bool quit = false;
  int queued = 0;  // events admitted and not yet taken
  // The newest motion refused while the queue was full, if no later one
  // was admitted.
  bool refusedMotion = false;
  std::int32_t refusedX = 0;
  std::int32_t refusedY = 0;
  // Empty: window positions are picture pixels.
  ViewAxis viewX{0, 0, 0, 0, 0};
  ViewAxis viewY{0, 0, 0, 0, 0};
};

extern CInput input;
