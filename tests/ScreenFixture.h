#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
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
