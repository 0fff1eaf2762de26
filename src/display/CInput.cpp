#include "display/CInput.h"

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
    // A position refused while the queue was full is newer than anything
    // taken since: once the queue has run dry, it is this poll's event.
    if (queued == 0 && refusedMotion) {
      refusedMotion = false;
      MoveTo(refusedX, refusedY);
    }
    return;
  }
  if (queued > 0) --queued;
  if (event.type == SDL_QUIT) {
    quit = true;
  } else if (event.type == SDL_MOUSEMOTION) {
    MoveTo(event.motion.x, event.motion.y);
  } else if (event.type == SDL_KEYDOWN) {
    Press(event.key.keysym);
  }
  // Every other event has been taken from the queue and is dropped.
}

namespace {

// One step of the arrow keys, kept within int as a drag's positions are.
std::int32_t Step(std::int32_t p, int by) {
  const long long moved = static_cast<long long>(p) + by;
  return static_cast<std::int32_t>(moved < INT_MIN ? INT_MIN : moved > INT_MAX ? INT_MAX : moved);
}

}  // namespace

void CInput::Press(const SDL_Keysym& key) {
  // As on the web page: a picture pixel a press, eight with Shift; the next
  // motion picks the pixel under the pointer again.
  const int by = (key.mod & KMOD_SHIFT) != 0 ? 8 : 1;
  switch (key.sym) {
    case SDLK_LEFT:
      mouseX = Step(mouseX, -by);
      break;
    case SDLK_RIGHT:
      mouseX = Step(mouseX, by);
      break;
    case SDLK_UP:
      mouseY = Step(mouseY, -by);
      break;
    case SDLK_DOWN:
      mouseY = Step(mouseY, by);
      break;
    case SDLK_s:
      if ((key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0) saveRequest = by == 8 ? 4 : 1;
      break;
    default:
      break;
  }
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
  // A refused motion is taken by the next poll, which finds the queue dry.
  if (refusedMotion) return;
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
  const bool motion = event->type == SDL_MOUSEMOTION;
  // A window event is let in however full the queue is: SDL's renderer
  // learns a new window size from it, on its way into the queue.
  if (event->type != SDL_QUIT && event->type != SDL_WINDOWEVENT && self.queued >= kQueueRoom) {
    if (motion) {
      self.refusedMotion = true;
      self.refusedX = event->motion.x;
      self.refusedY = event->motion.y;
    }
    return 0;
  }
  // An admitted motion is taken after any refused one, and is newer.
  if (motion) self.refusedMotion = false;
  ++self.queued;
  return 1;
}
