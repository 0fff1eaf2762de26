#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "display/CInput.h"
#include "display/CScreen.h"
#include "fake_sdl/FakeSdl.h"

// A fresh fake SDL, screen and input for every test.
class FakeSdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    screen = CScreen();
    input = CInput();
    // As a program starts: a test that opened the screen without Destroy
    // leaves its handlers behind.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
  }
  void TearDown() override { fake::Reset(); }

  static std::vector<std::string>& Calls() { return fake::State().calls; }

  // What CScreen::Init calls under X11 (the fake's default driver) with a
  // title, up to the window's renderer and its key mask.
  static std::vector<std::string> InitCalls(const std::string& title) {
    std::vector<std::string> calls = {
      R"(SDL_SetHint("SDL_NO_SIGNAL_HANDLERS", "1"))",
      "SDL_Init(32)",
      "SDL_GetCurrentVideoDriver()",
      R"(SDL_GetHintBoolean("SDL_VIDEO_X11_FORCE_EGL", 0))",
      "SDL_GL_LoadLibrary(null)",
      "SDL_SetEventFilter(ptr, ptr)",
#if defined(_WIN32)
      "SDL_GetDisplayDPI(0)",
#endif
      // Shown, at the display's density (0x2000).
      "SDL_CreateWindow(\"" + title + "\", 536805376, 536805376, 640, 480, 8196)",
      "SDL_CreateRenderer(window, -1, 2)"
    };
#if defined(TESSAL2_HAVE_X11) || defined(TESSAL2_HAVE_WAYLAND)
    calls.emplace_back("SDL_GetWindowWMInfo(window)");
#endif
    return calls;
  }
  // What CScreen::Destroy calls after the renderer.
  static std::vector<std::string> QuitCalls() {
    return {"SDL_DestroyWindow(window)", "SDL_GL_UnloadLibrary()", "SDL_Quit()"};
  }
};

// A 640 x 480 screen with its buffer, over the fake SDL.
class BufferedScreenTest : public FakeSdlTest {
 protected:
  void SetUp() override {
    FakeSdlTest::SetUp();
    screen.Init("Tessal 2", 640, 480);
    screen.CreateBuffer();
    Calls().clear();
  }
  void TearDown() override {
    screen.Destroy();
    FakeSdlTest::TearDown();
  }

  static void Fill(std::uint32_t argb) {
    for (int i = 0; i < 640 * 480; ++i) screen.pixels[i] = CColor(argb);
  }
};
