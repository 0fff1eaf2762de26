#include "display/CInput.h"

#include <algorithm>
#include <climits>

#include "display/CSDL.h"
#include "display/WindowSystem.h"

CInput input;

namespace {

// Kept within int as a drag's positions are.
std::int32_t Clamp(long long p) {
  return static_cast<std::int32_t>(p < INT_MIN ? INT_MIN : p > INT_MAX ? INT_MAX : p);
}

// A motion with the right or middle button down moves the view.
bool Dragging(const SDL_MouseMotionEvent& motion) {
  return (motion.state & (SDL_BUTTON_RMASK | SDL_BUTTON_MMASK)) != 0;
}

}  // namespace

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
      if (step.show) TakeShow();
      if (step.move) MoveTo(step.x, step.y, step.drag);
      Take(step.action);
    }
    return;
  }
  if (queued > 0) --queued;
  if (event.type == SDL_QUIT) {
    quit = true;
  } else if (event.type == SDL_MOUSEMOTION) {
    MoveTo(event.motion.x, event.motion.y, Dragging(event.motion));
  } else if (event.type == SDL_KEYDOWN) {
    Take(ActionOf(event.key));
  } else if (event.type == SDL_MOUSEWHEEL) {
    Take(ActionOf(event.wheel));
  } else if (event.type == SDL_USEREVENT && event.user.code == kShowCode) {
    TakeShow();
  }
  // Every other event has been taken from the queue and is dropped.
}

CInput::KeyAction CInput::ActionOf(const SDL_KeyboardEvent& key) {
  // As on the web page: a picture pixel a press, eight with Shift; the next
  // motion picks the pixel under the pointer again.  A held arrow moves on
  // with the key's repeats; a held S saves once.
  const int by = (key.keysym.mod & KMOD_SHIFT) != 0 ? 8 : 1;
  const bool plain = (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
  KeyAction action;
  switch (key.keysym.sym) {
    // + is Shift+= on many keyboards; a held key zooms on.
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
      if (plain) action.zoom = 1;
      break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      if (plain) action.zoom = -1;
      break;
    case SDLK_HOME:
      if (plain) action.home = true;
      break;
    case SDLK_SPACE:
      if (plain && key.repeat == 0) action.hold = 1;
      break;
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
      if (plain && key.repeat == 0) action.save = by == 8 ? 4 : 1;
      break;
    default:
      break;
  }
  return action;
}

CInput::KeyAction CInput::ActionOf(const SDL_MouseWheelEvent& wheel) {
  // Away from the person zooms in.  A trackpad's small turns are fractions
  // of a notch where SDL tells them, added up when taken.
#if SDL_VERSION_ATLEAST(2, 0, 18)
  const float turn = wheel.preciseY;
#else
  const float turn = static_cast<float>(wheel.y);
#endif
  KeyAction action;
  action.wheel = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -turn : turn;
  return action;
}

void CInput::Take(const KeyAction& action) {
  if (action.home) {
    view = escape::View::Whole();
    follows = false;
  }
  // A flick of hundreds of notches zooms as far as there is to zoom.
  wheelTurn = std::max(-64.0f, std::min(64.0f, wheelTurn + action.wheel));
  const int notches = static_cast<int>(wheelTurn);  // towards 0: what is left waits
  wheelTurn -= static_cast<float>(notches);
  Zoom(notches + action.zoom);
  if (action.dx != 0 || action.dy != 0) {
    if (follows) {
      mouseX = Clamp(mouseX + action.dx);
      mouseY = Clamp(mouseY + action.dy);
      c = view.At(mouseX, mouseY);
    } else {
      c = c.Moved(view.level, action.dx, action.dy);
    }
  }
  if (action.hold % 2 != 0) {
    held = !held;
    follows = false;  // until the next move, after Space again
  }
  if (action.save != 0) saveRequest = action.save;
}

void CInput::Zoom(int notches) {
  if (notches != 0) follows = false;
  const bool inside = mouseX >= 0 && mouseX < 640 && mouseY >= 0 && mouseY < 480;
  const int x = inside ? mouseX : 320, y = inside ? mouseY : 240;
  for (int i = 0; i < std::min(notches, escape::kMaxLevel + 1); ++i) view = view.In(x, y);
  for (int i = 0; i < std::min(-notches, escape::kMaxLevel + 1); ++i) view = view.Out(x, y);
}

void CInput::FoldMotion(std::int32_t windowX, std::int32_t windowY, bool drag) {
  // A position replaces the steps before it that only moved the pointer
  // (arrows, or a position of the same kind), else it starts a step of its
  // own: a drag's move is from the position before it.
  if (foldedCount > 0) {
    Folded& last = folded[foldedCount - 1];
    const Group kind = last.action.GroupOf();
    const bool moveOnly = last.action.save == 0 &&
                          (kind == Group::kNone || (kind == Group::kArrows && !drag)) &&
                          (!last.move || last.drag == drag);
    if (moveOnly || foldedCount == kFoldedRoom) {
      last.move = true;
      last.drag = drag;
      last.x = windowX;
      last.y = windowY;
      last.action.dx = last.action.dy = 0;
      return;
    }
  }
  Folded step;
  step.move = true;
  step.drag = drag;
  step.x = windowX;
  step.y = windowY;
  folded[foldedCount++] = step;
}

void CInput::FoldShow() {
  foldedKeys = true;  // nothing overtakes it
  // What the page shows replaces the steps before it that only showed.
  if (foldedCount > 0) {
    Folded& last = folded[foldedCount - 1];
    if ((last.show && !last.move && !last.action.Acts()) || foldedCount == kFoldedRoom) {
      last.show = true;
      return;
    }
  }
  Folded step;
  step.show = true;
  folded[foldedCount++] = step;
}

void CInput::FoldKey(const KeyAction& action) {
  foldedKeys = true;
  const Group kind = action.GroupOf();
  bool merge = false;
  if (foldedCount > 0) {
    const KeyAction& a = folded[foldedCount - 1].action;
    const Group lastKind = a.GroupOf();
    // Zooms add up only in one direction: in at the deepest level (out at
    // the whole view) does nothing, so in and out do not cancel.
    const float turn = a.wheel + static_cast<float>(a.zoom);
    const float more = action.wheel + static_cast<float>(action.zoom);
    const bool opposite = !action.home && ((turn > 0 && more < 0) || (turn < 0 && more > 0));
    merge = foldedCount == kFoldedRoom ||
            (a.save == 0 &&
             (lastKind == Group::kNone || kind == Group::kNone || (lastKind == kind && !opposite)));
  }
  if (!merge) folded[foldedCount++] = Folded();
  KeyAction& last = folded[foldedCount - 1].action;
  if (action.home) {
    last.home = true;
    last.wheel = 0;
    last.zoom = 0;
  }
  // Bounded, as each step taken is: the sum of a storm of arrows stays far
  // within long long, and is clamped when taken; beyond 64 notches a zoom
  // has gone as far as it goes.
  last.wheel = std::max(-64.0f, std::min(64.0f, last.wheel + action.wheel));
  last.zoom = std::max(-64, std::min(64, last.zoom + action.zoom));
  last.dx = std::max(-(1LL << 40), std::min(1LL << 40, last.dx + action.dx));
  last.dy = std::max(-(1LL << 40), std::min(1LL << 40, last.dy + action.dy));
  last.hold = (last.hold + action.hold) % 2;
  if (action.save != 0) last.save = action.save;
}

int CInput::TakeSaveRequest() {
  const int scale = saveRequest;
  saveRequest = 0;
  return scale;
}

void CInput::MoveTo(std::int32_t windowX, std::int32_t windowY, bool drag) {
  const std::int32_t x = PictureCoordinate(windowX, viewX);
  const std::int32_t y = PictureCoordinate(windowY, viewY);
  // The point under the pointer stays under it; c stays as it was.
  if (drag) {
    view = view.Moved(static_cast<std::int64_t>(mouseX) - x, static_cast<std::int64_t>(mouseY) - y);
    follows = false;
  }
  mouseX = x;
  mouseY = y;
  if (!held && !drag) {
    c = view.At(mouseX, mouseY);
    follows = true;
  }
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

void CInput::TakeShow() {
  c = pageC;
  view = pageView;
  follows = false;
}

void CInput::PushShow(const escape::GridPoint& shownC, const escape::View& shownView) {
  pageC = shownC;
  pageView = shownView.Limited();
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  event.user.code = kShowCode;
  sdl.PushEvent(&event);  // a refused one is kept by Admit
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
      self.FoldMotion(event->motion.x, event->motion.y, Dragging(event->motion));
      return 0;
    }
    // Taken after any refused position, and newer (a drag's move is from
    // the last position taken, and a refused position is folded only
    // where no drag's is).
    self.foldedCount = 0;
  } else if (event->type == SDL_USEREVENT && event->user.code == kShowCode) {
    // As a position: behind what is folded, and folded when full.
    if (full || self.foldedCount > 0) {
      self.FoldShow();
      return 0;
    }
  } else if (event->type == SDL_KEYDOWN || event->type == SDL_MOUSEWHEEL) {
    const KeyAction action =
        event->type == SDL_KEYDOWN ? ActionOf(event->key) : ActionOf(event->wheel);
    const bool acts = action.Acts();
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
