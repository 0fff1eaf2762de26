#include <gtest/gtest.h>

#include <climits>

#include "ScreenFixture.h"

namespace {

using InputTest = FakeSdlTest;

std::deque<SDL_Event>& Queue() { return fake::State().events; }

TEST_F(InputTest, EmptyQueueChangesNothing) {
  input.Poll();
  EXPECT_EQ(input.mouseX, 0);
  EXPECT_EQ(input.mouseY, 0);
  EXPECT_FALSE(input.Quit());
  EXPECT_EQ(Calls(), std::vector<std::string>{"SDL_PollEvent(ptr) -> none"});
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

}  // namespace
