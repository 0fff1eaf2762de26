#include "display/CInput.h"

#include <algorithm>
#include <climits>

#include "display/CSDL.h"
#include "display/WindowSystem.h"

CInput input;

void CInput::Poll() {
  SDL_Event event;
  if (sdl.PollEvent(&event) == 0) {
    // None taken, which need not mean that none waits: SDL 2.26 ends each
    // round of polls at a marker of its own, with events queued behind it.
    // The queue is counted afresh, which also forgets what SDL removed on
    // its own.
    queued = sdl.PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    // What was refused while the queue was full is newer than anything
    // taken since: once the queue has run dry, it is taken, a step a poll.
    if (queued == 0 && foldedCount > 0) {
      const Folded step = folded[0];
      for (int i = 1; i < foldedCount; ++i) folded[i - 1] = folded[i];
      if (--foldedCount == 0) foldedKeys = false;
      if (step.move) MoveTo(step.x, step.y);
      Take({step.dx, step.dy, step.save});
    }
    return;
  }
  if (queued > 0) --queued;
  if (event.type == SDL_QUIT) {
    quit = true;
  } else if (event.type == SDL_MOUSEMOTION) {
    MoveTo(event.motion.x, event.motion.y);
  } else if (event.type == SDL_KEYDOWN) {
    Take(ActionOf(event.key));
  }
  // Every other event has been taken from the queue and is dropped.
}

namespace {

// Kept within int as a drag's positions are.
std::int32_t Clamp(long long p) {
  return static_cast<std::int32_t>(p < INT_MIN ? INT_MIN : p > INT_MAX ? INT_MAX : p);
}

}  // namespace

CInput::KeyAction CInput::ActionOf(const SDL_KeyboardEvent& key) {
  // As on the web page: a picture pixel a press, eight with Shift; the next
  // motion picks the pixel under the pointer again.  A held arrow moves on
  // with the key's repeats; a held S saves once.
  const int by = (key.keysym.mod & KMOD_SHIFT) != 0 ? 8 : 1;
  KeyAction action;
  switch (key.keysym.sym) {
    case SDLK_LEFT:
      action.dx = -by;
      break;
    case SDLK_RIGHT:
      action.dx = by;
      break;
    case SDLK_UP:
      action.dy = -by;
      break;
    case SDLK_DOWN:
      action.dy = by;
      break;
    case SDLK_s:
      if ((key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0 && key.repeat == 0)
        action.save = by == 8 ? 4 : 1;
      break;
    default:
      break;
  }
  return action;
}

void CInput::Take(const KeyAction& action) {
  mouseX = Clamp(mouseX + action.dx);
  mouseY = Clamp(mouseY + action.dy);
  if (action.save != 0) saveRequest = action.save;
}

void CInput::FoldMotion(std::int32_t windowX, std::int32_t windowY) {
  // A position replaces the steps before it, but for a save among them.
  if (foldedCount == 0 || (folded[foldedCount - 1].save != 0 && foldedCount < kFoldedRoom))
    folded[foldedCount++] = Folded();
  Folded& last = folded[foldedCount - 1];
  last.move = true;
  last.x = windowX;
  last.y = windowY;
  last.dx = last.dy = 0;
}

void CInput::FoldKey(const KeyAction& action) {
  foldedKeys = true;
  if (foldedCount == 0 || (folded[foldedCount - 1].save != 0 && foldedCount < kFoldedRoom))
    folded[foldedCount++] = Folded();
  Folded& last = folded[foldedCount - 1];
  // Bounded, as each step taken is: the sum of a storm of arrows stays far
  // within long long, and is clamped when taken.
  last.dx = std::max(-(1LL << 40), std::min(1LL << 40, last.dx + action.dx));
  last.dy = std::max(-(1LL << 40), std::min(1LL << 40, last.dy + action.dy));
  if (action.save != 0) last.save = action.save;
}

int CInput::TakeSaveRequest() {
  const int scale = saveRequest;
  saveRequest = 0;
  return scale;
}

void CInput::MoveTo(std::int32_t windowX, std::int32_t windowY) {
  mouseX = PictureCoordinate(windowX, viewX);
  mouseY = PictureCoordinate(windowY, viewY);
}

void CInput::SetView(const ViewAxis& x, const ViewAxis& y) {
  viewX = x;
  viewY = y;
}

void CInput::Delay(Uint32 ms) { sdl.Delay(ms); }

void CInput::WaitForEvent() {
  // What was refused is taken by the next poll, which finds the queue dry.
  if (foldedCount > 0) return;
  // A signal does not wake SDL's wait: it is looked for ten times a second.
  while (!sdl.WaitEventTimeout(100)) {
  }
}

void CInput::PushMotion(std::int32_t x, std::int32_t y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  sdl.PushEvent(&event);  // a refused one is kept by Admit
}

// Runs on the thread that pushes the event: the program's own, since SDL
// reads the window system's events in SDL_PollEvent.
int CInput::Admit(void* userdata, SDL_Event* event) {
  CInput& self = *static_cast<CInput*>(userdata);
  // What only the window system's guard reads never enters the queue.
  if (!window_system::Admit(event)) return 0;
  const bool full = self.queued >= kQueueRoom;
  if (event->type == SDL_MOUSEMOTION) {
    if (full || self.foldedKeys) {
      self.FoldMotion(event->motion.x, event->motion.y);
      return 0;
    }
    // Taken after any refused position, and newer.
    self.foldedCount = 0;
  } else if (event->type == SDL_KEYDOWN) {
    const KeyAction action = ActionOf(event->key);
    const bool acts = action.dx != 0 || action.dy != 0 || action.save != 0;
    if (acts && (full || self.foldedCount > 0)) {
      self.FoldKey(action);
      return 0;
    }
    if (full) return 0;  // a key that does nothing
  } else if (full && event->type != SDL_QUIT && event->type != SDL_WINDOWEVENT) {
    // A window event is let in however full the queue is: SDL's renderer
    // learns a new window size from it, on its way into the queue.
    return 0;
  }
  ++self.queued;
  return 1;
}
