// The refinement loop of the program, run against the fake SDL with scripted
// events.  Every presented frame is checked: which pass it shows, for which
// c, and that nothing else in the buffer changed.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Reference.h"
#include "ScreenFixture.h"
#include "viewer/Viewer.h"

int RunViewer(int argc, char* argv[]);  // the program's main, renamed for the tests

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kUntouched = 0x00C0FFEE;  // alpha 0: no pass writes it

struct Frame {
  int phase = -1;                     // -1: the writes were not one phase
  std::vector<std::uint32_t> values;  // the phase's 4800 pixels, row by row
};

struct Expected {
  int pass;  // in Bayer order
  int x, y;  // the pointer position that gives c
};

class MainLoopTest : public FakeSdlTest {
 protected:
  // Events pushed at the start of the given poll (1-based).
  std::map<int, std::vector<SDL_Event>> script;
  std::vector<Frame> frames;

  int Run(const char* option = nullptr) {
    fake::Sdl& s = fake::State();
    s.presentLimit = 1000;
    s.onPoll = [this](int poll) {
      auto it = script.find(poll);
      if (it != script.end())
        for (const SDL_Event& e : it->second) fake::State().events.push_back(e);
    };
    // The buffer holds opaque black before the first pass and is reset to
    // kUntouched after every upload, so each frame shows what one pass wrote.
    s.onUpload = [this](const void* data, int pitch) {
      EXPECT_EQ(pitch, 640 * 4);
      RecordFrame(static_cast<const CColor*>(data), frames.empty() ? kBlack : kUntouched);
      for (int i = 0; i < 640 * 480; ++i) screen.pixels[i] = CColor(kUntouched);
    };
    // As at the program's start, whatever an earlier test built.
    for (CColor& entry : palette) entry = CColor();
    char name[] = "tessal2";
    std::string given = option != nullptr ? option : "";
    char* argv[] = {name, option != nullptr ? given.data() : nullptr, nullptr};
    return RunViewer(option != nullptr ? 2 : 1, argv);
  }

  void RecordFrame(const CColor* pixels, std::uint32_t before) {
    Frame frame;
    for (int i = 0; i < 640 * 480 && frame.phase != -2; ++i) {
      if (pixels[i].Argb() == before) continue;
      const int phase = (i % 640 % 8) + 8 * (i / 640 % 8);
      if (frame.phase == -1) frame.phase = phase;
      if (frame.phase != phase) frame.phase = -2;
    }
    if (frame.phase == -1 && before == kBlack) frame.phase = 0;  // an all-black pass 0
    if (frame.phase >= 0)
      for (int y = frame.phase / 8; y < 480; y += 8)
        for (int x = frame.phase % 8; x < 640; x += 8)
          frame.values.push_back(pixels[x + 640 * y].Argb());
    frame.phase = frame.phase < 0 ? -1 : frame.phase;
    frames.push_back(frame);
  }

  void ExpectFrames(const std::vector<Expected>& expected) {
    ASSERT_EQ(frames.size(), expected.size()) << "presented frames";
    const auto bayer = reference::Bayer8();
    // The palette as defined, so that a loop that never builds its own
    // palette shows wrong colours.
    static const auto colours = reference::Palette();
    for (std::size_t f = 0; f < expected.size(); ++f) {
      const Expected& e = expected[f];
      int phase = 0;
      while (bayer[phase / 8][phase % 8] != e.pass) ++phase;
      ASSERT_EQ(frames[f].phase, phase) << "frame " << f << " should show pass " << e.pass;
      const reference::Point c = reference::Plane(e.x, e.y);
      int wrong = 0, i = 0;
      for (int y = phase / 8; y < 480; y += 8)
        for (int x = phase % 8; x < 640; x += 8)
          wrong += frames[f].values[i++] != reference::Pixel(x, y, c, colours.data());
      EXPECT_EQ(wrong, 0) << "frame " << f << ": pixels not those of c from (" << e.x << ", " << e.y
                          << ")";
    }
  }

  // The calls from the first present on, with presents as "P", polls as "E"
  // plus what they took ("E-" for none, "Em" motion, "Eq" quit, "Eo" other),
  // and other calls in full.
  static std::string Trace() {
    std::string trace;
    bool started = false;
    for (const std::string& call : Calls()) {
      if (call.rfind("SDL_RenderPresent", 0) == 0) {
        started = true;
        trace += "P ";
      } else if (call.rfind("SDL_PollEvent", 0) == 0) {
        const std::string took = call.substr(call.find("->") + 3);
        trace += took == "none"                            ? "E- "
                 : took == std::to_string(SDL_MOUSEMOTION) ? "Em "
                 : took == std::to_string(SDL_QUIT)        ? "Eq "
                                                           : "Eo ";
      } else if (started && call.rfind("SDL_UpdateTexture", 0) != 0 &&
                 call.rfind("SDL_GetRendererOutputSize", 0) != 0 &&
                 call.rfind("SDL_GetWindowSize", 0) != 0 && call.rfind("SDL_RenderCopy", 0) != 0 &&
                 call.rfind("SDL_PeepEvents", 0) != 0) {
        trace += call.substr(4, call.find('(') - 4) + " ";
      }
    }
    return trace;
  }

  static std::vector<Expected> Cycle(int from, int to, int x, int y) {
    std::vector<Expected> v;
    for (int k = from; k <= to; ++k) v.push_back({k, x, y});
    return v;
  }
  static std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  }
};

const std::string kTeardown = "DestroyTexture DestroyRenderer DestroyWindow GL_UnloadLibrary Quit ";

TEST_F(MainLoopTest, StartsUpAndShowsTheFirstPassBeforeReadingAnyEvent) {
  script[1] = {fake::Quit()};
  EXPECT_EQ(Run(), 0);
  std::vector<std::string> want = InitCalls("Tessal 2");
  for (const std::string& call :
       {"SDL_CreateTexture(renderer, " + std::to_string(SDL_PIXELFORMAT_BGRA32) + ", 0, 640, 480)",
        std::string("SDL_UpdateTexture(texture, null, ptr, 2560)"),
        std::string("SDL_GetRendererOutputSize(renderer)"),
        std::string("SDL_GetWindowSize(window)"),
        std::string("SDL_RenderCopy(renderer, texture, null, null)"),
        std::string("SDL_RenderPresent(renderer)")})
    want.push_back(call);
  const std::vector<std::string> startup(Calls().begin(), Calls().begin() + want.size());
  EXPECT_EQ(startup, want);
  // Before any motion the pointer is taken to be at (0, 0): c = -2 - 1.5i.
  ExpectFrames({{0, 0, 0}});
  EXPECT_EQ(Trace(), "P Eq E- " + kTeardown);
}

TEST_F(MainLoopTest, RunsAllPassesInBayerOrderThenRestartsWithTheSameC) {
  script[67] = {fake::Quit()};
  EXPECT_EQ(Run(), 0);
  std::vector<Expected> expected = Cycle(0, 63, 0, 0);
  for (const Expected& e : Cycle(0, 1, 0, 0)) expected.push_back(e);
  ExpectFrames(expected);
  EXPECT_EQ(Trace(), Repeat("P E- ", 64) + "E- P E- P Eq E- " + kTeardown);
}

struct Scenario {
  const char* what;
  std::map<int, std::vector<SDL_Event>> script;
  std::vector<Expected> frames;
  std::string trace;
};

std::vector<Expected> Join(std::initializer_list<std::vector<Expected>> parts) {
  std::vector<Expected> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// With --rest, a complete picture is not computed again: the loop waits
// for an event, presents, takes it, and waits again until one moves c or
// quits.  A motion to the same pixel is taken at rest; one elsewhere starts
// the next cycle.
TEST_F(MainLoopTest, WithRestACompletePictureWaitsForEvents) {
  int waits = 0;
  fake::State().onWait = [&] {
    ++waits;
    if (waits == 2) fake::State().events.push_back(fake::Motion(0, 0));  // the same pixel
    if (waits == 4) fake::State().events.push_back(fake::Motion(440, 160));
    if (waits == 5) fake::State().events.push_back(fake::Quit());
  };
  EXPECT_EQ(Run("--rest"), 0);
  // The presents at rest show the picture again and write nothing.
  std::vector<Frame> passes;
  int unchanged = 0;
  for (const Frame& f : frames) {
    if (f.phase == -1 && f.values.empty()) {
      ++unchanged;
    } else {
      passes.push_back(f);
    }
  }
  frames = passes;
  EXPECT_EQ(unchanged, 3);
  ExpectFrames(Join({Cycle(0, 63, 0, 0), Cycle(0, 63, 440, 160)}));
  EXPECT_EQ(Trace(), Repeat("P E- ", 64) + "E- WaitEventTimeout WaitEventTimeout P Em " +
                         "WaitEventTimeout WaitEventTimeout P Em " + Repeat("P E- ", 64) +
                         "E- WaitEventTimeout P Eq " + kTeardown);
}

// At rest, a wait that brings more events than the queue admits: the motions
// to the same pixel are taken one a wait, and the refused one, to another
// pixel, once the queue has run dry, without a further event to wake it.
TEST_F(MainLoopTest, WithRestAMotionRefusedByAFullQueueIsTakenOnceItRunsDry) {
  int waits = 0;
  fake::State().onWait = [&] {
    ++waits;
    if (waits == 1) {
      for (int i = 0; i < CInput::kQueueRoom; ++i) fake::Push(fake::Motion(0, 0));
      EXPECT_FALSE(fake::Push(fake::Motion(440, 160)));
    }
    if (waits == CInput::kQueueRoom + 2 || waits > 1000)
      fake::State().events.push_back(fake::Quit());
  };
  EXPECT_EQ(Run("--rest"), 0);
  std::vector<Frame> passes;
  for (const Frame& f : frames)
    if (!(f.phase == -1 && f.values.empty())) passes.push_back(f);
  frames = passes;
  ExpectFrames(Join({Cycle(0, 63, 0, 0), Cycle(0, 63, 440, 160)}));
}

TEST_F(MainLoopTest, EventsEndOrKeepTheCycleAsScripted) {
  using fake::Motion;
  using fake::Quit;
  const SDL_Event key = fake::OfType(SDL_KEYDOWN);
  const Scenario scenarios[] = {
      {"a motion ends the cycle after the pass in progress and one more poll",
       {{3, {Motion(440, 160)}}, {6, {Quit()}}},
       Join({Cycle(0, 2, 0, 0), Cycle(0, 1, 440, 160)}),
       "P E- P E- P Em E- P E- P Eq E- "},
      {"the extra poll at the cycle end can move the pointer again",
       {{3, {Motion(440, 160), Motion(320, 240)}}, {5, {Quit()}}},
       Join({Cycle(0, 2, 0, 0), Cycle(0, 0, 320, 240)}),
       "P E- P E- P Em Em P Eq E- "},
      {"a motion to the saved position does not end the cycle",
       {{2, {Motion(0, 0)}}, {5, {Quit()}}},
       Cycle(0, 4, 0, 0),
       "P E- P Em P E- P E- P Eq E- "},
      {"a motion to the saved x but another y ends the cycle",
       {{2, {Motion(0, 7)}}, {4, {Quit()}}},
       Join({Cycle(0, 1, 0, 0), Cycle(0, 0, 0, 7)}),
       "P E- P Em E- P Eq E- "},
      {"other events use up a poll and change nothing",
       {{1,
         {key, fake::OfType(SDL_MOUSEBUTTONDOWN), fake::OfType(SDL_MOUSEWHEEL),
          fake::OfType(SDL_WINDOWEVENT), Quit()}}},
       Cycle(0, 4, 0, 0),
       "P Eo P Eo P Eo P Eo P Eq E- "},
      {"queued motions are taken one per pass and one per cycle end",
       {{1, {Motion(1, 1), Motion(2, 2), Motion(3, 3), Motion(4, 4), Quit()}}},
       Join({Cycle(0, 0, 0, 0), Cycle(0, 0, 2, 2), Cycle(0, 0, 4, 4)}),
       "P Em Em P Em Em P Eq E- "},
      {"a quit then a motion at the cycle end still ends the program",
       {{2, {Quit(), Motion(9, 9)}}},
       Cycle(0, 1, 0, 0),
       "P E- P Eq Em "},
      {"positions far outside the window are used as reported",
       {{1, {Motion(-100000, 2000000000)}}, {3, {Motion(INT_MIN, INT_MAX)}}, {5, {Quit()}}},
       Join({Cycle(0, 0, 0, 0), Cycle(0, 0, -100000, 2000000000), Cycle(0, 0, INT_MIN, INT_MAX)}),
       "P Em E- P Em E- P Eq E- "},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    SetUp();
    frames.clear();
    script = s.script;
    EXPECT_EQ(Run(), 0);
    ExpectFrames(s.frames);
    EXPECT_EQ(Trace(), s.trace + kTeardown);
  }
}

// A wheel notch restarts the passes at pass 0 for the new view, c kept;
// 64 passes later the frames have shown the view's exact picture.
TEST_F(MainLoopTest, AZoomRestartsThePassesForTheViewAndCompletesItsExactPicture) {
  SDL_Event wheel = fake::OfType(SDL_MOUSEWHEEL);
  wheel.wheel.y = 3;
  wheel.wheel.preciseY = 3;
  script[2] = {fake::Motion(100, 200)};
  script[5] = {wheel};
  script[80] = {fake::Quit()};
  EXPECT_EQ(Run(), 0);
  escape::View view;
  for (int i = 0; i < 3; ++i) view = view.In(100, 200);
  const reference::Frame frame{view.level, view.ox, view.oy};
  const reference::Point c = reference::Plane(100, 200);
  static const auto colours = reference::Palette();
  const auto bayer = reference::Bayer8();
  // Frames 0-1: c of (0, 0); 2-3: c of (100, 200) in the whole view (the
  // wheel is taken by the poll after frame 3); from 4 on the zoomed view's
  // 64 passes.
  ASSERT_GE(frames.size(), 4u + 64u);
  for (int pass = 0; pass < 64; ++pass) {
    const Frame& f = frames[4 + pass];
    int phase = 0;
    while (bayer[phase / 8][phase % 8] != pass) ++phase;
    ASSERT_EQ(f.phase, phase) << "pass " << pass;
    int wrong = 0, i = 0;
    for (int y = phase / 8; y < 480; y += 8)
      for (int x = phase % 8; x < 640; x += 8) {
        const int steps = reference::EscapeSteps(reference::FramePlane(frame, x, y), c);
        wrong += f.values[i++] != (steps == 256 ? kBlack : colours[steps]);
      }
    EXPECT_EQ(wrong, 0) << "pass " << pass << ": pixels not those of the view";
  }
}

}  // namespace

namespace {

// What the loop must do, stated on its own: the event each poll takes, the
// frames (pass and pointer position) and the calls' trace.
struct Model {
  std::vector<Expected> frames;
  std::string trace;

  explicit Model(const std::map<int, std::vector<SDL_Event>>& script) {
    std::deque<SDL_Event> queue;
    int polls = 0, x = 0, y = 0;
    bool quit = false;
    const auto poll = [&] {
      const auto it = script.find(++polls);
      if (it != script.end()) queue.insert(queue.end(), it->second.begin(), it->second.end());
      if (queue.empty()) {
        trace += "E- ";
        return;
      }
      const SDL_Event e = queue.front();
      queue.pop_front();
      if (e.type == SDL_QUIT) {
        quit = true;
        trace += "Eq ";
      } else if (e.type == SDL_MOUSEMOTION) {
        x = e.motion.x;
        y = e.motion.y;
        trace += "Em ";
      } else {
        trace += "Eo ";
      }
    };
    while (!quit) {
      const int savedX = x, savedY = y;
      for (int pass = 0; pass < 64; ++pass) {
        frames.push_back({pass, savedX, savedY});
        trace += "P ";
        poll();
        if (x != savedX || y != savedY || quit) break;
      }
      poll();
    }
    trace += kTeardown;
  }
};

TEST_F(MainLoopTest, RandomEventSequencesFollowTheModel) {
  std::mt19937 random(20261222);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const Uint32 others[] = {SDL_KEYDOWN,       SDL_KEYUP,      SDL_MOUSEBUTTONDOWN,
                           SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_WINDOWEVENT};
  const int extremes[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, 239, 240, 319, 320, 639, 640, INT_MAX};
  // Fewer in a slow build (TESSAL2_SLOW_BUILD: an emulator, the sanitizers),
  // where the full count takes minutes.
  const int sequences = std::getenv("TESSAL2_SLOW_BUILD") != nullptr ? 200 : 2000;
  for (int sequence = 0; sequence < sequences; ++sequence) {
    SetUp();
    frames.clear();
    script.clear();
    int lastX = 0, lastY = 0;
    const int events = 1 + pick(12);
    // Now and then a long quiet stretch, so that whole cycles complete.
    int poll = 1 + (pick(8) == 0 ? 60 + pick(10) : pick(4));
    for (int e = 0; e < events; ++e) {
      SDL_Event event;
      switch (pick(5)) {
        case 0:  // motion anywhere in the window
          lastX = pick(640), lastY = pick(480);
          event = fake::Motion(lastX, lastY);
          break;
        case 1:  // motion far out or on an edge
          lastX = extremes[pick(12)], lastY = extremes[pick(12)];
          event = fake::Motion(lastX, lastY);
          break;
        case 2:  // motion to where the pointer already is
          event = fake::Motion(lastX, lastY);
          break;
        default:
          event = fake::OfType(others[pick(6)]);
      }
      script[poll].push_back(event);
      poll += pick(3);  // several at one poll at times
    }
    script[poll + pick(3)].push_back(fake::Quit());
    if (pick(4) == 0) script[poll + 3].push_back(fake::Motion(5, 5));  // after the quit

    const Model model(script);
    ASSERT_EQ(Run(), 0) << "sequence " << sequence;
    ASSERT_EQ(Trace(), model.trace) << "sequence " << sequence;
    ASSERT_NO_FATAL_FAILURE(ExpectFrames(model.frames)) << "sequence " << sequence;
    if (HasFailure()) break;
  }
}

}  // namespace
