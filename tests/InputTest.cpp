#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <utility>
#include <vector>

#include "ScreenFixture.h"
#include "display/CSDL.h"

namespace {

using InputTest = FakeSdlTest;

std::deque<SDL_Event>& Queue() { return fake::State().events; }

TEST_F(InputTest, EmptyQueueChangesNothing) {
  input.Poll();
  EXPECT_EQ(input.mouseX, 0);
  EXPECT_EQ(input.mouseY, 0);
  EXPECT_FALSE(input.Quit());
  // And counts the queue afresh: every type, from 0 to 0xFFFF.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SDL_PollEvent(ptr) -> none",
                                               "SDL_PeepEvents(null, 0, 1, 0, 65535)"}));
}

TEST_F(InputTest, TakesOneEventPerCallOldestFirst) {
  Queue() = {fake::Motion(1, 2), fake::Motion(3, 4)};
  input.Poll();
  EXPECT_EQ(input.mouseX, 1);
  EXPECT_EQ(input.mouseY, 2);
  EXPECT_EQ(Queue().size(), 1u);
  input.Poll();
  EXPECT_EQ(input.mouseX, 3);
  EXPECT_EQ(input.mouseY, 4);
}

TEST_F(InputTest, MotionCopiesCoordinatesAsReported) {
  const struct {
    int x, y;
  } cases[] = {{639, 479}, {-1, 480}, {-70000, 123456}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}};
  for (const auto& c : cases) {
    Queue().push_back(fake::Motion(c.x, c.y));
    input.Poll();
    EXPECT_EQ(input.mouseX, c.x);
    EXPECT_EQ(input.mouseY, c.y);
  }
}

TEST_F(InputTest, QuitStaysSetAndMotionStillCounts) {
  Queue() = {fake::Quit(), fake::Motion(5, 6)};
  input.Poll();
  EXPECT_TRUE(input.Quit());
  input.Poll();
  EXPECT_TRUE(input.Quit());
  EXPECT_EQ(input.mouseX, 5);
  EXPECT_EQ(input.mouseY, 6);
  input.Poll();
  EXPECT_TRUE(input.Quit());
}

// (A key with these bytes is a 'd', which moves nothing.)
TEST_F(InputTest, OtherEventsAreTakenAndDropped) {
  Queue().push_back(fake::Motion(7, 8));
  input.Poll();
  for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP, SDL_TEXTINPUT, SDL_MOUSEBUTTONDOWN,
                            SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_WINDOWEVENT, SDL_USEREVENT}) {
    SDL_Event e = fake::OfType(type);
    e.motion.x = 100;  // the same bytes as a motion's coordinates
    e.motion.y = 200;
    Queue() = {e, fake::Motion(9, 9)};
    input.Poll();
    EXPECT_EQ(Queue().size(), 1u) << "type " << type << " taken";
    EXPECT_EQ(input.mouseX, 7) << "type " << type;
    EXPECT_EQ(input.mouseY, 8) << "type " << type;
    EXPECT_FALSE(input.Quit()) << "type " << type;
  }
}

SDL_Event Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e = fake::OfType(SDL_KEYDOWN);
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

// The arrows move the pixel by one, with Shift by eight, one key a poll,
// and a held arrow's repeats go on moving it; S asks for a save at the
// window's size, Shift+S at four times it, and a held S's repeats ask for
// none; other keys (a 'd', S with Ctrl, Alt or Super) change nothing.
TEST_F(InputTest, KeysMoveThePixelAndAskForSaves) {
  Queue().push_back(fake::Motion(100, 200));
  input.Poll();
  const struct {
    SDL_Event key;
    int x, y, save;
  } cases[] = {
      {Key(SDLK_RIGHT), 101, 200, 0},
      {Key(SDLK_LEFT, KMOD_LSHIFT), 93, 200, 0},
      {Key(SDLK_DOWN, KMOD_RSHIFT), 93, 208, 0},
      {Key(SDLK_UP), 93, 207, 0},
      {Key(SDLK_s), 93, 207, 1},
      {Key(SDLK_s, KMOD_LSHIFT), 93, 207, 4},
      {Key(SDLK_s, KMOD_LCTRL), 93, 207, 0},
      {Key(SDLK_s, KMOD_RALT), 93, 207, 0},
      {Key(SDLK_s, KMOD_LGUI), 93, 207, 0},
      {Key(SDLK_s, KMOD_NONE, 1), 93, 207, 0},
      {Key(SDLK_s, KMOD_LSHIFT, 1), 93, 207, 0},
      {Key(SDLK_d), 93, 207, 0},
      {Key(SDLK_LEFT, KMOD_NUM), 92, 207, 0},
      {Key(SDLK_LEFT, KMOD_NONE, 1), 91, 207, 0},
      {Key(SDLK_DOWN, KMOD_LSHIFT, 1), 91, 215, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key.key.keysym.sym) + " mod " +
                 std::to_string(c.key.key.keysym.mod));
    Queue() = {c.key, Key(SDLK_RIGHT)};
    input.Poll();
    EXPECT_EQ(Queue().size(), 1u) << "not one event a poll";
    EXPECT_EQ(input.mouseX, c.x);
    EXPECT_EQ(input.mouseY, c.y);
    EXPECT_EQ(input.TakeSaveRequest(), c.save);
    EXPECT_EQ(input.TakeSaveRequest(), 0) << "a request is taken once";
  }
  // The next motion picks the pointer's pixel again; the int range holds.
  Queue() = {fake::Motion(INT_MAX, INT_MIN), Key(SDLK_RIGHT, KMOD_SHIFT), Key(SDLK_UP)};
  for (int i = 0; i < 3; ++i) input.Poll();
  EXPECT_EQ(input.mouseX, INT_MAX);
  EXPECT_EQ(input.mouseY, INT_MIN);
}

SDL_Event Wheel(float notches, bool flipped = false) {
  SDL_Event e = fake::OfType(SDL_MOUSEWHEEL);
  e.wheel.y = static_cast<Sint32>(notches);
  e.wheel.preciseY = notches;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event Drag(Sint32 x, Sint32 y, Uint32 buttons) {
  SDL_Event e = fake::Motion(x, y);
  e.motion.state = buttons;
  return e;
}

void TakeAll(std::deque<SDL_Event> events) {
  Queue() = std::move(events);
  while (!Queue().empty()) input.Poll();
}

escape::View Zoomed(int notches, int x, int y) {
  escape::View v;
  for (int i = 0; i < notches; ++i) v = v.In(x, y);
  return v;
}

// A notch zooms in (away from the person, or towards them where the
// system flips the wheel) or out around the pointer; a trackpad's fractions
// add up to whole notches; c stays as it was.
TEST_F(InputTest, TheWheelZoomsAroundThePointerByWholeNotches) {
  TakeAll({fake::Motion(100, 200), Wheel(1)});
  EXPECT_EQ(input.view, Zoomed(1, 100, 200));
  EXPECT_EQ(input.c, escape::GridPoint::Of(0, 100, 200)) << "a zoom moved c";
  TakeAll({Wheel(-1, true), Wheel(0.25f), Wheel(0.25f), Wheel(0.25f)});
  EXPECT_EQ(input.view, Zoomed(2, 100, 200)) << "a flipped notch, and three quarters";
  TakeAll({Wheel(0.25f)});
  EXPECT_EQ(input.view, Zoomed(3, 100, 200)) << "the fourth quarter";
  TakeAll({Wheel(-0.5f), Wheel(-0.75f)});
  EXPECT_EQ(input.view, Zoomed(2, 100, 200)) << "a notch and a quarter out";
  // A flick: as deep as it goes, and back out to the whole view.
  std::deque<SDL_Event> flick(300, Wheel(1));
  TakeAll(flick);
  EXPECT_EQ(input.view.level, escape::kMaxLevel);
  TakeAll(std::deque<SDL_Event>(300, Wheel(-1)));
  EXPECT_EQ(input.view.level, 0);
  EXPECT_EQ(input.c, escape::GridPoint::Of(0, 100, 200));
}

// + (or =) and - zoom around the pointer, or the centre when it is beyond
// the picture; Home shows the whole view; with Ctrl they do nothing.
TEST_F(InputTest, ZoomKeysZoomAroundThePointerOrTheCentreAndHomeReturns) {
  TakeAll({fake::Motion(10, 20), Key(SDLK_EQUALS, KMOD_LSHIFT), Key(SDLK_KP_PLUS)});
  EXPECT_EQ(input.view, Zoomed(2, 10, 20));
  TakeAll({Key(SDLK_MINUS)});
  EXPECT_EQ(input.view, Zoomed(1, 10, 20));
  TakeAll({Key(SDLK_PLUS, KMOD_LCTRL), Key(SDLK_MINUS, KMOD_LALT), Key(SDLK_HOME, KMOD_LGUI)});
  EXPECT_EQ(input.view, Zoomed(1, 10, 20)) << "with Ctrl, Alt or Super";
  TakeAll({Key(SDLK_HOME)});
  EXPECT_EQ(input.view, escape::View::Whole());
  TakeAll({fake::Motion(-5, 700), Key(SDLK_PLUS)});
  EXPECT_EQ(input.view, Zoomed(1, 320, 240)) << "the pointer beyond the picture";
  EXPECT_EQ(input.c, escape::GridPoint::Of(0, -5, 700));
  // Zoomed in, the pointer picks c in the finer grid.
  TakeAll({fake::Motion(321, 241)});
  EXPECT_EQ(input.c, escape::GridPoint::Of(1, 320 + 321, 240 + 241));
  // And the arrows move the pointer's pixel again, a pixel of the view.
  TakeAll({Key(SDLK_RIGHT)});
  EXPECT_EQ(input.c, escape::GridPoint::Of(1, 320 + 322, 240 + 241));
  EXPECT_EQ(input.mouseX, 322);
}

// Space holds c: motions no longer change it, the arrows move it by a pixel
// of the view; Space again lets the next motion pick it.
TEST_F(InputTest, SpaceHoldsCWhileThePointerMovesAndTheArrowsStillMoveIt) {
  TakeAll({fake::Motion(100, 200), Key(SDLK_SPACE), Key(SDLK_SPACE, KMOD_NONE, 1)});
  EXPECT_TRUE(input.held) << "a repeat of a held Space lets go";
  TakeAll({fake::Motion(300, 300), Wheel(2)});
  EXPECT_EQ(input.c, escape::GridPoint::Of(0, 100, 200));
  TakeAll({Key(SDLK_RIGHT), Key(SDLK_UP, KMOD_LSHIFT)});
  EXPECT_EQ(input.c, escape::GridPoint::Of(2, 400 + 1, 800 - 8)) << "pixels of level 2";
  EXPECT_EQ(input.mouseX, 300) << "the pointer stays where it is";
  TakeAll({Key(SDLK_SPACE)});
  EXPECT_FALSE(input.held);
  EXPECT_EQ(input.c, escape::GridPoint::Of(2, 401, 792)) << "until the next motion";
  TakeAll({fake::Motion(1, 2)});
  EXPECT_EQ(input.c, input.view.At(1, 2));
}

// With the right or middle button down a motion moves the view, pixel for
// pixel, and c stays; the left button picks c as before.
TEST_F(InputTest, ARightOrMiddleDragMovesTheViewAndKeepsC) {
  TakeAll({fake::Motion(100, 200), Key(SDLK_PLUS), Drag(110, 190, SDL_BUTTON_RMASK),
           Drag(130, 170, SDL_BUTTON_RMASK)});
  const escape::View zoomed = Zoomed(1, 100, 200);
  EXPECT_EQ(input.view, zoomed.Moved(-30, 30));
  EXPECT_EQ(input.c, escape::GridPoint::Of(0, 100, 200));
  TakeAll({Drag(120, 170, SDL_BUTTON_MMASK | SDL_BUTTON_LMASK)});
  EXPECT_EQ(input.view, zoomed.Moved(-20, 30));
  TakeAll({Drag(50, 60, SDL_BUTTON_LMASK)});
  EXPECT_EQ(input.view, zoomed.Moved(-20, 30));
  EXPECT_EQ(input.c, input.view.At(50, 60));
}

// What only the window system's guard reads never reaches the queue.
TEST_F(InputTest, WindowSystemEventsAreNotQueued) {
  SDL_Event e = fake::OfType(SDL_SYSWMEVENT);
  EXPECT_EQ(CInput::Admit(&input, &e), 0);
  EXPECT_EQ(input.Waiting(), 0);
  SDL_Event key = Key(SDLK_s);
  EXPECT_EQ(CInput::Admit(&input, &key), 1);
  EXPECT_EQ(input.Waiting(), 1);
}

}  // namespace

namespace {

// SDL's queue behind the program's event filter, as SDL_PushEvent fills it.
class EventFilterTest : public FakeSdlTest {
 protected:
  void SetUp() override {
    FakeSdlTest::SetUp();
    sdl.SetEventFilter(CInput::Admit, &input);
  }
  // Pushes n motions numbered from first (x = number % 1000, y = number /
  // 1000); gives how many were queued.
  static int PushMotions(int first, int n) {
    int queued = 0;
    for (int i = first; i < first + n; ++i) queued += fake::Push(fake::Motion(i % 1000, i / 1000));
    return queued;
  }
};

TEST_F(EventFilterTest, ABurstKeepsTheQueueShortTheQuitNextAndTheNewestPositionLast) {
  const int admitted = PushMotions(0, 70000);
  EXPECT_EQ(admitted, CInput::kQueueRoom);
  EXPECT_TRUE(fake::Push(fake::Quit()));
  EXPECT_EQ(fake::State().events.size(), std::size_t{CInput::kQueueRoom} + 1);
  EXPECT_EQ(fake::State().dropped, 0) << "SDL never had to drop an event";
  // The admitted motions come first, in order, then the quit.
  int taken = 0;
  while (!input.Quit() && taken <= admitted) {
    input.Poll();
    if (input.Quit()) break;
    ASSERT_EQ(input.mouseX + 1000 * input.mouseY, taken) << "event " << taken;
    ++taken;
  }
  EXPECT_TRUE(input.Quit());
  EXPECT_EQ(taken, admitted);
  // The poll that finds the queue empty takes the newest refused position.
  input.Poll();
  EXPECT_EQ(input.mouseX + 1000 * input.mouseY, 69999);
  input.Poll();
  EXPECT_EQ(input.mouseX + 1000 * input.mouseY, 69999) << "taken once";
}

TEST_F(EventFilterTest, ARefusedPositionGivesWayToANewerAdmittedOne) {
  PushMotions(0, CInput::kQueueRoom + 10);  // 266 refused, the newest kept
  input.Poll();                             // room for one more
  EXPECT_TRUE(fake::Push(fake::Motion(1, 999)));
  while (!fake::State().events.empty()) input.Poll();
  EXPECT_EQ(input.mouseX, 1);
  EXPECT_EQ(input.mouseY, 999);
  input.Poll();  // empty: nothing older comes back
  EXPECT_EQ(input.mouseX, 1);
  EXPECT_EQ(input.mouseY, 999);
}

// Keys that a full queue refuses are not lost: the arrows' steps are summed,
// a save is kept after the steps before it, a motion replaces the steps
// before it; and until they are taken, the keys and motions after them are
// folded behind them, however much room the queue has again.  A key that
// does nothing is refused as before.
TEST_F(EventFilterTest, RefusedKeysAreFoldedAndTakenInOrderOnceTheQueueRunsDry) {
  PushMotions(0, CInput::kQueueRoom);  // the last admitted: (255, 0)
  for (const SDL_Event& e : {Key(SDLK_RIGHT), Key(SDLK_RIGHT, KMOD_NONE, 1), Key(SDLK_RIGHT),
                             Key(SDLK_d), Key(SDLK_s), Key(SDLK_s, KMOD_NONE, 1)})
    EXPECT_FALSE(fake::Push(e));
  EXPECT_EQ(input.Waiting(), CInput::kQueueRoom + 1) << "the queue, then R R R S";
  input.Poll();  // room again, but the keys wait
  for (const SDL_Event& e : {Key(SDLK_DOWN), Key(SDLK_s, KMOD_LSHIFT), fake::Motion(7, 7),
                             Key(SDLK_LEFT), Key(SDLK_UP, KMOD_LSHIFT)})
    EXPECT_FALSE(fake::Push(e));
  EXPECT_EQ(input.Waiting(), CInput::kQueueRoom - 1 + 3);
  while (!fake::State().events.empty()) input.Poll();
  EXPECT_EQ(input.mouseX + 1000 * input.mouseY, 255);
  EXPECT_EQ(input.TakeSaveRequest(), 0);
  const struct { int x, y, save; } steps[] = {{258, 0, 1}, {258, 1, 4}, {6, -1, 0}};
  for (const auto& step : steps) {
    input.Poll();
    EXPECT_EQ(input.mouseX, step.x);
    EXPECT_EQ(input.mouseY, step.y);
    EXPECT_EQ(input.TakeSaveRequest(), step.save);
  }
  EXPECT_EQ(input.Waiting(), 0);
  // Then events are admitted again.
  EXPECT_TRUE(fake::Push(Key(SDLK_s)));
  input.Poll();
  EXPECT_EQ(input.TakeSaveRequest(), 1);
}

// A storm of arrows far past the queue: the sum of every step, clamped to
// the int range as each step is.
TEST_F(EventFilterTest, AStormOfRefusedArrowsIsTheirSum) {
  PushMotions(0, CInput::kQueueRoom);
  for (int i = 0; i < 100000; ++i) fake::Push(Key(SDLK_LEFT, KMOD_LSHIFT));
  for (int i = 0; i < 3; ++i) fake::Push(Key(SDLK_DOWN));
  while (input.Waiting() > 0) input.Poll();
  EXPECT_EQ(input.mouseX, 255 - 8 * 100000);
  EXPECT_EQ(input.mouseY, 3);
  fake::State().events.clear();
  input.Poll();
  PushMotions(0, CInput::kQueueRoom);
  for (int i = 0; i < 300; ++i) fake::Push(Key(SDLK_LEFT, KMOD_LSHIFT));
  Queue().clear();
  input.mouseX = INT_MIN + 5;
  while (input.Waiting() > 0) input.Poll();
  EXPECT_EQ(input.mouseX, INT_MIN);
}

// A flick while the queue is full: every notch is kept, in order with the
// motions and keys around it, and the view is the one that taking each
// event would give.
TEST_F(EventFilterTest, RefusedWheelsZoomKeysAndDragsEndOnTheViewOfEveryEvent) {
  std::vector<SDL_Event> events = {fake::Motion(100, 200)};
  for (int i = 0; i < 300; ++i) events.push_back(Wheel(i % 3 == 0 ? 0.5f : 1));
  events.push_back(Key(SDLK_MINUS));
  events.push_back(fake::Motion(600, 400));
  events.push_back(Drag(610, 390, SDL_BUTTON_RMASK));
  events.push_back(Drag(650, 300, SDL_BUTTON_RMASK));
  events.push_back(Key(SDLK_SPACE));
  events.push_back(fake::Motion(5, 5));
  events.push_back(Key(SDLK_LEFT));
  events.push_back(Key(SDLK_s));
  for (int i = 0; i < 40; ++i) events.push_back(Wheel(-1));
  events.push_back(Key(SDLK_HOME));
  events.push_back(Key(SDLK_PLUS));
  // One event at a time, as an empty queue takes them.
  for (const SDL_Event& e : events) {
    fake::Push(e);
    input.Poll();
  }
  const escape::View view = input.view;
  const escape::GridPoint c = input.c;
  const int save = input.TakeSaveRequest();
  // The same behind a full queue.
  SetUp();
  PushMotions(0, CInput::kQueueRoom);
  for (const SDL_Event& e : events) fake::Push(e);
  while (input.Waiting() > 0) input.Poll();
  EXPECT_EQ(input.view, view);
  EXPECT_EQ(input.c, c);
  EXPECT_EQ(input.TakeSaveRequest(), save);
  EXPECT_EQ(save, 1);
  EXPECT_EQ(view, Zoomed(1, 5, 5));
}

TEST_F(EventFilterTest, AnEmptyQueueWithNothingRefusedChangesNothing) {
  PushMotions(5, 1);
  input.Poll();
  input.Poll();
  EXPECT_EQ(input.mouseX, 5);
  EXPECT_EQ(input.mouseY, 0);
}

TEST_F(EventFilterTest, TakenEventsMakeRoomAgainAndAnEmptyQueueResetsTheCount) {
  EXPECT_EQ(PushMotions(0, CInput::kQueueRoom), CInput::kQueueRoom);
  EXPECT_EQ(PushMotions(0, 1), 0) << "full";
  input.Poll();
  EXPECT_EQ(PushMotions(0, 2), 1) << "one taken, one more admitted";
  // SDL may remove events on its own; once the queue is seen empty, the
  // count starts again from zero.
  fake::State().events.clear();
  input.Poll();
  EXPECT_EQ(PushMotions(0, CInput::kQueueRoom + 1), CInput::kQueueRoom);
}

// The web page's pointer: pushed motions queue behind the window system's
// and pass the same filter.
TEST_F(EventFilterTest, APushedMotionIsTakenInQueueOrderWithItsExactPosition) {
  PushMotions(5, 1);
  const struct {
    int x, y;
  } cases[] = {{0, 0}, {639, 479}, {-641, 240}, {200, -480}, {INT_MIN, INT_MAX}};
  for (const auto& c : cases) input.PushMotion(c.x, c.y);
  input.Poll();
  EXPECT_EQ(input.mouseX, 5) << "the older motion first";
  for (const auto& c : cases) {
    input.Poll();
    EXPECT_EQ(input.mouseX, c.x);
    EXPECT_EQ(input.mouseY, c.y);
  }
}

TEST_F(EventFilterTest, APushedMotionRefusedByAFullQueueIsTakenOnceItRunsDry) {
  PushMotions(0, CInput::kQueueRoom);
  input.PushMotion(321, 123);
  EXPECT_EQ(fake::State().events.size(), std::size_t{CInput::kQueueRoom}) << "refused";
  EXPECT_EQ(input.Waiting(), CInput::kQueueRoom + 1) << "the queue and the refused motion";
  while (!fake::State().events.empty()) input.Poll();
  EXPECT_EQ(input.Waiting(), 1);
  input.Poll();
  EXPECT_EQ(input.Waiting(), 0);
  EXPECT_EQ(input.mouseX, 321);
  EXPECT_EQ(input.mouseY, 123);
}

// SDL 2.26's poll takes nothing at the marker that ends each round of
// polls, though events wait behind it (as may any poll): the count stays
// that of the queue, and a refused position waits until the queue has run
// dry, so the pointer still ends on it and the page rests only then.
TEST_F(EventFilterTest, APollThatTakesNothingWhileEventsWaitKeepsThemCounted) {
  PushMotions(0, CInput::kQueueRoom);
  input.PushMotion(321, 123);  // refused, kept
  for (int i = 0; i < 100; ++i) input.Poll();
  ASSERT_EQ(input.mouseX, 99);
  for (const int emptyPolls : {1, 3}) {
    SCOPED_TRACE(std::to_string(emptyPolls) + " polls that take nothing");
    fake::State().emptyPolls = emptyPolls;
    const int before = input.Waiting();
    for (int i = 0; i < emptyPolls; ++i) input.Poll();
    EXPECT_EQ(input.Waiting(), before) << "the queue is still there";
    EXPECT_EQ(input.Waiting(), static_cast<int>(fake::State().events.size()) + 1);
    EXPECT_NE(input.mouseX, 321) << "the refused position taken before the queue ran dry";
  }
  while (!fake::State().events.empty()) input.Poll();
  EXPECT_EQ(input.mouseX + 1000 * input.mouseY, CInput::kQueueRoom - 1);
  EXPECT_EQ(input.Waiting(), 1);
  input.Poll();
  EXPECT_EQ(input.mouseX, 321);
  EXPECT_EQ(input.mouseY, 123);
  EXPECT_EQ(input.Waiting(), 0);
}

// A window event passes too: SDL's renderer learns a new window size from
// it on its way into the queue, and would draw into the old size without it.
TEST_F(EventFilterTest, OnlyQuitAndWindowEventsPassAFullQueueAndEveryQuitIsKept) {
  PushMotions(0, CInput::kQueueRoom);
  for (const Uint32 type : {SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL, SDL_MOUSEMOTION})
    EXPECT_FALSE(fake::Push(fake::OfType(type))) << "type " << type;
  EXPECT_TRUE(fake::Push(fake::OfType(SDL_WINDOWEVENT)));
  EXPECT_TRUE(fake::Push(fake::Quit()));
  EXPECT_TRUE(fake::Push(fake::Quit()));
  EXPECT_EQ(fake::State().events.back().type, SDL_QUIT);
}

}  // namespace
