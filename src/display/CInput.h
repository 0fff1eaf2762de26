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
  // move by that many passes: once kQueueRoom events wait, only a quit and
  // the window's events are let in.  What a refused event does is kept,
  // folded, to be taken when the queue has run dry: of the motions the
  // newest position, of the keys that do something their sum (the arrows'
  // steps, a save asked for), in the order that matters (a save after the
  // steps before it).  Once a key is folded, the keys and motions after it
  // are folded behind it, so that none overtakes it.  Counting here rather
  // than asking SDL keeps each event's cost constant.
  static int SDLCALL Admit(void* userdata, SDL_Event* event);
  static constexpr int kQueueRoom = 256;  // about four cycles of passes

  // Events admitted and not yet taken, and the folded ones that wait for
  // the queue to run dry.
  int Waiting() const { return queued + foldedCount; }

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
  // What a key does: the arrows move the pixel, S asks for a save (a
  // repeat of a held S none).
  struct KeyAction {
    long long dx = 0, dy = 0;
    int save = 0;
  };
  static KeyAction ActionOf(const SDL_KeyboardEvent& key);
  // Takes a motion to window position (x, y).
  void MoveTo(std::int32_t windowX, std::int32_t windowY);
  // Takes a key's action.
  void Take(const KeyAction& action);
  // Keeps what a refused motion or key does, after what is kept already.
  void FoldMotion(std::int32_t windowX, std::int32_t windowY);
  void FoldKey(const KeyAction& action);

  int saveRequest = 0;

  bool quit = false;
  int queued = 0;  // events admitted and not yet taken
  // Refused events, folded in order: each step moves to a window position
  // if it has one, then by the arrows' sum, then asks for its save.
  struct Folded {
    bool move = false;
    std::int32_t x = 0, y = 0;
    long long dx = 0, dy = 0;
    int save = 0;
  };
  static constexpr int kFoldedRoom = 16;
  Folded folded[kFoldedRoom];
  int foldedCount = 0;
  bool foldedKeys = false;  // a key among them
  // Empty: window positions are picture pixels.
  ViewAxis viewX{0, 0, 0, 0, 0};
  ViewAxis viewY{0, 0, 0, 0, 0};
};

extern CInput input;
