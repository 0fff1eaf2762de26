#include <gtest/gtest.h>

#include "display/WindowSystem.h"

namespace {

// SDL_VIDEODRIVER's list, as the check of a driver that shows no window
// reads it: a driver asked for by name is used even if it shows none.
TEST(WindowSystem, AListNamesADriverAsOneOfItsCommaSeparatedEntriesInAnyCase) {
  const struct {
    const char* list;
    const char* driver;
    bool named;
  } cases[] = {
      {"dummy", "dummy", true},
      {"DUMMY", "dummy", true},
      {"x11,dummy", "dummy", true},
      {"dummy,x11", "dummy", true},
      {",dummy", "dummy", true},
      {"dummy,", "dummy", true},
      {"dummy2", "dummy", false},
      {"dumm", "dummy", false},
      {"x11,wayland", "dummy", false},
      {"", "dummy", false},
      {",", "dummy", false},
      {nullptr, "dummy", false},
      {"offscreen,dummy", "offscreen", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window_system::ListNames(c.list, c.driver), c.named)
        << (c.list != nullptr ? c.list : "(null)") << " / " << c.driver;
  }
}

}  // namespace
