#pragma once

#include <SDL.h>

#include <cstdint>

#include "display/PictureFit.h"
#include "escape/View.h"

// The pointer position, c, the view and the quit request, updated from at
// most one SDL event per Poll.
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
  // Queues a motion to window position (x, y) through the filter, as SDL
  // queues the window system's.
  void PushMotion(std::int32_t x, std::int32_t y);
  // Queues c and the view that the web page shows (it reads its own pointer,
  // fingers, keys and address): taken in turn with the other events, the
  // newest when several wait.
  void PushShow(const escape::GridPoint& c, const escape::View& view);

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
  // What the window shows: the picture of c in the view.  Until a wheel, a
  // zoom key, Space or a right- or middle-button drag is used, the view is
  // the whole window's and c is the point of (mouseX, mouseY).
  escape::View view;
  escape::GridPoint c;
  // Space holds c: the pointer no longer changes it, the arrows still do.
  bool held = false;

 private:
  // What a key or a wheel does: Home shows the whole view, then the wheel's
  // turn (in notches, a trackpad's fractions added up) and the zoom keys
  // zoom around the pointer, the arrows move c, Space holds or lets go of
  // c, S asks for a save (a repeat of a held S none).
  struct KeyAction {
    bool home = false;
    float wheel = 0;
    int zoom = 0;
    long long dx = 0, dy = 0;
    int hold = 0;  // presses of Space
    int save = 0;
    bool Acts() const {
      return home || wheel != 0 || zoom != 0 || dx != 0 || dy != 0 || hold != 0 || save != 0;
    }
    // Its group but for a save, within which the order of actions does not
    // matter: the folded steps keep the groups apart.
    enum class Group { kNone, kZoom, kArrows, kHold };
    Group GroupOf() const {
      if (home || wheel != 0 || zoom != 0) return Group::kZoom;
      if (dx != 0 || dy != 0) return Group::kArrows;
      return hold != 0 ? Group::kHold : Group::kNone;
    }
  };
  using Group = KeyAction::Group;
  static KeyAction ActionOf(const SDL_KeyboardEvent& key);
  static KeyAction ActionOf(const SDL_MouseWheelEvent& wheel);
  // Takes a motion to window position (x, y), moving the view with it while
  // the right or middle button is down.
  void MoveTo(std::int32_t windowX, std::int32_t windowY, bool drag = false);
  // Takes a key's or a wheel's action.
  void Take(const KeyAction& action);
  // Zooms in (notches > 0) or out around the pointer's pixel, or the
  // centre's when the pointer is beyond the picture.
  void Zoom(int notches);
  // Keeps what a refused motion, key or wheel does, after what is kept
  // already.
  void FoldMotion(std::int32_t windowX, std::int32_t windowY, bool drag);
  void FoldKey(const KeyAction& action);
  void FoldShow();
  void TakeShow();
  static constexpr Sint32 kShowCode = 0x7e55;  // the page's user events
  float wheelTurn = 0;                         // of a notch, not yet a whole one
  // What the page asked to show last.
  escape::GridPoint pageC;
  escape::View pageView;
  // c is the point of (mouseX, mouseY): the arrows move that pixel, as they
  // always did.  Once c is held, or the view has changed under the pointer,
  // they move c by a pixel of the view, until the pointer picks c again.
  bool follows = true;

  int saveRequest = 0;

  bool quit = false;
  int queued = 0;  // events admitted and not yet taken
  // Refused events, folded in order: each step moves to a window position
  // if it has one (dragging or not), then takes its keys' action.
  struct Folded {
    bool move = false, drag = false;
    bool show = false;  // the page's newest c and view, before the rest
    std::int32_t x = 0, y = 0;
    KeyAction action;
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
