#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "display/CColor.h"
#include "display/CSDL.h"
#include "display/PictureFit.h"

namespace {

using Lines = std::vector<std::string>;

// The pixel buffer's byte order, blue, green, red, alpha: ARGB8888 read as a
// little-endian word.
const std::string kTextureFormat = std::to_string(SDL_PIXELFORMAT_BGRA32);

TEST(Color, BytesAreBlueGreenRedAlpha) {
  const CColor c(0x11, 0x22, 0x33, 0x44);
  unsigned char bytes[4];
  std::memcpy(bytes, &c, 4);
  EXPECT_EQ(bytes[0], 0x33);
  EXPECT_EQ(bytes[1], 0x22);
  EXPECT_EQ(bytes[2], 0x11);
  EXPECT_EQ(bytes[3], 0x44);
  EXPECT_EQ(c.Argb(), 0x44112233u);
}

TEST(Color, DefaultIsOpaqueBlackAndPackedValuesAreStoredUnchanged) {
  EXPECT_EQ(CColor().Argb(), 0xFF000000u);
  for (const std::uint32_t v : {0x00000000u, 0xFF000000u, 0x80FF7F01u, 0x12345678u}) {
    const CColor c(v);
    std::uint32_t word;
    std::memcpy(&word, &c, 4);
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
      EXPECT_EQ(word, v);
    }
    EXPECT_EQ(c.Argb(), v);
  }
}

using ScreenTest = FakeSdlTest;

TEST_F(ScreenTest, InitOpensAFixedWindowWithAnAcceleratedRenderer) {
  screen.Init("Tessal 2", 640, 480);
  EXPECT_EQ(Calls(), InitCalls("Tessal 2"));
  EXPECT_EQ(fake::State().filter, &CInput::Admit);
  EXPECT_EQ(fake::State().filterData, &input);
  EXPECT_EQ(screen.width, 640);
  EXPECT_EQ(screen.height, 480);
  EXPECT_EQ(screen.window, fake::Window());
  EXPECT_EQ(screen.renderer, fake::Renderer());
  EXPECT_EQ(screen.pixels, nullptr);
}

#if defined(_WIN32)
// Windows at 150 %, 200 %, 300 % and 500 %: the window at the largest whole
// scale in device pixels that the display's usable area holds; a display
// that tells no density is taken as unscaled, one that tells no usable area
// gets its density's scale.
TEST_F(ScreenTest, OnWindowsTheWindowIsMadeAtTheDisplaysWholeScale) {
  const struct {
    float dpi;
    const char* failing;  // the SDL function that fails, if any
    SDL_Rect usable;
    const char* size;
  } cases[] = {
      {96, "", {0, 0, 1920, 1040}, "640, 480"},
      {120, "", {0, 0, 1920, 1040}, "640, 480"},
      {144, "", {0, 0, 1920, 1040}, "640, 480"},
      {192, "", {0, 0, 3840, 2100}, "1280, 960"},
      {288, "", {0, 0, 3840, 2100}, "1920, 1440"},
      {192, "SDL_GetDisplayDPI", {0, 0, 3840, 2100}, "640, 480"},
      // 500 % on a 4K screen: 3200 x 2400 would not fit its 2,100 rows.
      {480, "", {0, 0, 3840, 2100}, "2560, 1920"},
      // 300 % on a screen whose task bar leaves 1,400 rows: 2x.
      {288, "", {0, 0, 2560, 1400}, "1280, 960"},
      // Not even 2x fits: 1x.
      {288, "", {0, 0, 1200, 900}, "640, 480"},
      {480, "SDL_GetDisplayUsableBounds", {0, 0, 1200, 900}, "3200, 2400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi, usable " + std::to_string(c.usable.w) + " x " +
                 std::to_string(c.usable.h) + (*c.failing != 0 ? ", failing " : "") + c.failing);
    fake::Reset();
    fake::State().dpi = c.dpi;
    fake::State().usable = c.usable;
    fake::State().failing = c.failing;
    screen.Init("Tessal 2", 640, 480);
    EXPECT_EQ(screen.width, 640);
    const std::string window =
        "SDL_CreateWindow(\"Tessal 2\", 536805376, 536805376, " + std::string(c.size) + ", 8196)";
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), window), Calls().end()) << "no " << window;
  }
}
#endif

// Under X11 without GLX, SDL starts again with EGL; where EGL is asked for
// already, or the driver is not X11, nothing is tried first.
TEST_F(ScreenTest, InitReachesTheRendererThroughEglWhereGlxIsMissing) {
  const struct {
    const char* what;
    const char* driver;
    bool glxMissing, eglAskedFor;
    Lines afterDriver;  // the calls between SDL_GetCurrentVideoDriver and the filter
  } cases[] = {
      {"GLX",
       "x11",
       false,
       false,
       {R"(SDL_GetHintBoolean("SDL_VIDEO_X11_FORCE_EGL", 0))", "SDL_GL_LoadLibrary(null)"}},
      {"no GLX",
       "x11",
       true,
       false,
       {R"(SDL_GetHintBoolean("SDL_VIDEO_X11_FORCE_EGL", 0))", "SDL_GL_LoadLibrary(null)",
        "SDL_QuitSubSystem(32)", R"(SDL_SetHint("SDL_VIDEO_X11_FORCE_EGL", "1"))", "SDL_Init(32)",
        "SDL_GL_LoadLibrary(null)"}},
      {"EGL asked for", "x11", true, true, {R"(SDL_GetHintBoolean("SDL_VIDEO_X11_FORCE_EGL", 0))"}},
      {"Wayland", "wayland", true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Reset();
    screen = CScreen();
    fake::State().videoDriver = c.driver;
    fake::State().glxMissing = c.glxMissing;
    if (c.eglAskedFor) fake::State().hints["SDL_VIDEO_X11_FORCE_EGL"] = "1";
    screen.Init("t", 640, 480);
    const Lines& calls = Calls();
    const auto driver = std::find(calls.begin(), calls.end(), "SDL_GetCurrentVideoDriver()");
    const auto filter = std::find(calls.begin(), calls.end(), "SDL_SetEventFilter(ptr, ptr)");
    ASSERT_TRUE(driver < filter);
    EXPECT_EQ(Lines(driver + 1, filter), c.afterDriver);
    EXPECT_EQ(screen.renderer, fake::Renderer());
    screen.Destroy();
  }
}

TEST_F(ScreenTest, CreateBufferMakesAnArgbTextureAndAnAllZeroBuffer) {
  screen.Init("t", 640, 480);
  Calls().clear();
  screen.CreateBuffer();
  EXPECT_EQ(Calls(), Lines{"SDL_CreateTexture(renderer, " + kTextureFormat + ", 0, 640, 480)"});
  EXPECT_EQ(screen.texture, fake::Texture());
  ASSERT_NE(screen.pixels, nullptr);
  int nonzero = 0;
  for (int i = 0; i < 640 * 480; ++i) nonzero += screen.pixels[i].Argb() != 0;
  EXPECT_EQ(nonzero, 0) << "a fresh buffer is 0x00000000, not opaque black";
  screen.Destroy();
}

TEST_F(ScreenTest, ClearAndPresentWithoutBufferUseTheRenderer) {
  screen.Init("t", 640, 480);
  Calls().clear();
  screen.Clear(CColor(1, 2, 3, 4));
  screen.Present();
  EXPECT_EQ(Calls(), (Lines{"SDL_SetRenderDrawColor(renderer, 1, 2, 3, 4)",
                            "SDL_RenderClear(renderer)", "SDL_RenderPresent(renderer)"}));
}

TEST_F(ScreenTest, DestroyWithoutBufferReleasesNoTexture) {
  screen.Init("t", 640, 480);
  Calls().clear();
  screen.Destroy();
  Lines want = {"SDL_DestroyRenderer(renderer)"};
  for (const std::string& call : QuitCalls()) want.push_back(call);
  EXPECT_EQ(Calls(), want);
}

TEST_F(ScreenTest, DestroyReleasesInReverseOrderOfCreation) {
  screen.Init("t", 640, 480);
  screen.CreateBuffer();
  Calls().clear();
  screen.Destroy();
  Lines want = {"SDL_DestroyTexture(texture)", "SDL_DestroyRenderer(renderer)"};
  for (const std::string& call : QuitCalls()) want.push_back(call);
  EXPECT_EQ(Calls(), want);
  EXPECT_EQ(screen.pixels, nullptr);
}

TEST_F(ScreenTest, BufferOfOtherSizesIsRowByRow) {
  screen.Init("t", 5, 3);
  screen.CreateBuffer();
  EXPECT_EQ(Calls().back(), "SDL_CreateTexture(renderer, " + kTextureFormat + ", 0, 5, 3)");
  screen.Clear(CColor(9, 9, 9, 255));
  screen.SetPixel(4, 2, CColor(0x01020304u));
  EXPECT_EQ(screen.Index(4, 2), 14);
  EXPECT_EQ(screen.pixels[14].Argb(), 0x01020304u);
  EXPECT_EQ(screen.pixels[13].Argb(), CColor(9, 9, 9, 255).Argb());
  Calls().clear();
  screen.Present();
  EXPECT_EQ(Calls().front(), "SDL_UpdateTexture(texture, null, ptr, 20)");
  screen.Destroy();
}

using BufferedTest = BufferedScreenTest;

TEST_F(BufferedTest, ClearFillsOnlyTheBuffer) {
  screen.Clear(CColor(10, 20, 30, 40));
  EXPECT_EQ(Calls(), Lines{});
  int other = 0;
  for (int i = 0; i < 640 * 480; ++i) other += screen.pixels[i].Argb() != 0x280A141Eu;
  EXPECT_EQ(other, 0);
}

TEST_F(BufferedTest, PresentUploadsTheWholeBufferThenCopiesAndPresents) {
  screen.Present();
  EXPECT_EQ(Calls(), (Lines{"SDL_UpdateTexture(texture, null, ptr, 2560)",
                            "SDL_GetRendererOutputSize(renderer)", "SDL_GetWindowSize(window)",
                            "SDL_RenderCopy(renderer, texture, null, null)",
                            "SDL_RenderPresent(renderer)"}));
  EXPECT_EQ(fake::State().lastUpload, screen.pixels);
}

// The window as window managers make it: as asked, fullscreen on 1280 x 1024
// (xfwm4, i3), tiled by i3, and smaller than the picture.
struct FitCase {
  int width, height;  // the window
  SDL_Rect view;      // where the picture goes
};
const FitCase kFits[] = {
    {640, 480, {0, 0, 640, 480}},
    {1280, 960, {0, 0, 1280, 960}},
    {1280, 1024, {0, 32, 1280, 960}},
    {1276, 980, {318, 250, 640, 480}},
    {1280, 480, {320, 0, 640, 480}},
    {1277, 481, {318, 0, 640, 480}},
    {641, 961, {0, 240, 640, 480}},
    {1000, 700, {180, 110, 640, 480}},
    {1920, 1080, {320, 60, 1280, 960}},
    {2000, 1500, {40, 30, 1920, 1440}},
    {500, 400, {0, 12, 500, 375}},
    {400, 500, {0, 100, 400, 300}},
    {384, 288, {0, 0, 384, 288}},
    {639, 480, {0, 0, 639, 479}},
    {1, 1, {0, 0, 1, 0}},
    {0, 0, {0, 0, 0, 0}},
};

TEST(PictureFit, WholeMultiplesCentredAndTheLargestFourToThreeBelowOne) {
  for (const FitCase& c : kFits) {
    const SDL_Rect r = FitPicture(640, 480, c.width, c.height);
    EXPECT_TRUE(r.x == c.view.x && r.y == c.view.y && r.w == c.view.w && r.h == c.view.h)
        << c.width << " x " << c.height << " gave {" << r.x << ", " << r.y << ", " << r.w << ", "
        << r.h << "}";
  }
}

TEST(PictureFit, AWindowPositionIsThePicturePixelDrawnAtItsCentre) {
  const struct {
    int p;
    ViewAxis axis;  // window units, output pixels, start, length, picture size
    int want;
  } cases[] = {
      // Unscaled, the picture covering the window.
      {0, {640, 640, 0, 640, 640}, 0},
      {639, {640, 640, 0, 640, 640}, 639},
      {-1, {640, 640, 0, 640, 640}, -1},
      {640, {640, 640, 0, 640, 640}, 640},
      // Enlarged to twice the picture, and centred in a larger window.
      {1279, {1280, 1280, 0, 1280, 640}, 639},
      {1, {1280, 1280, 0, 1280, 640}, 0},
      {-1, {1280, 1280, 0, 1280, 640}, -1},
      {-2, {1280, 1280, 0, 1280, 640}, -1},
      {-3, {1280, 1280, 0, 1280, 640}, -2},
      {180, {1000, 1000, 180, 640, 640}, 0},
      {179, {1000, 1000, 180, 640, 640}, -1},
      {819, {1000, 1000, 180, 640, 640}, 639},
      // Reduced to 0.6.
      {0, {384, 384, 0, 384, 640}, 0},
      {1, {384, 384, 0, 384, 640}, 2},
      {383, {384, 384, 0, 384, 640}, 639},
      {-1, {384, 384, 0, 384, 640}, -1},
      // A display scaled by 2 and 3: a window unit is a block of pixels.
      {0, {640, 1280, 0, 1280, 640}, 0},
      {639, {640, 1280, 0, 1280, 640}, 639},
      {-1, {640, 1280, 0, 1280, 640}, -1},
      {640, {640, 1280, 0, 1280, 640}, 640},
      {639, {640, 1920, 0, 1920, 640}, 639},
      {-1, {640, 1920, 0, 1920, 640}, -1},
      // Scaled by 1.5 (Windows at 150 %): the picture at 1x, centred in 960
      // pixels from pixel 160.  Unit 106 covers pixels 159 to 160.5, its
      // centre left of the picture; unit 107 covers 160.5 to 162.
      {105, {640, 960, 160, 640, 640}, -2},
      {106, {640, 960, 160, 640, 640}, -1},
      {107, {640, 960, 160, 640, 640}, 1},
      {532, {640, 960, 160, 640, 640}, 638},
      {533, {640, 960, 160, 640, 640}, 640},
      {0, {640, 960, 160, 640, 640}, -160},
      // Scaled by 2 and enlarged to 1000 units: 2x, centred in 2000 pixels.
      {180, {1000, 2000, 360, 1280, 640}, 0},
      {179, {1000, 2000, 360, 1280, 640}, -1},
      {819, {1000, 2000, 360, 1280, 640}, 639},
      // The int range, and what maps nothing.
      {INT_MAX, {1, 1, 0, 1, 640}, INT_MAX},
      {INT_MIN, {1, 1, 0, 1, 640}, INT_MIN},
      {INT_MIN, {640, 640, 0, 640, 640}, INT_MIN},
      {INT_MAX, {640, 1280, 0, 1280, 640}, INT_MAX},
      {INT_MIN, {640, 1920, 0, 1920, 640}, INT_MIN},
      // The longest lengths its guard admits: one window unit magnified
      // 65,536 times into a picture of 65,536 pixels, far from the start.
      {INT_MIN, {1, 65536, 65536, 1, 65536}, INT_MIN},
      {INT_MAX, {1, 65536, -65536, 1, 65536}, INT_MAX},
      {INT_MAX, {1, 65536, 65536, 1, 65536}, INT_MAX},
      {INT_MIN, {1, 65536, -65536, 1, 65536}, INT_MIN},
      {0, {1, 65536, 0, 65536, 65536}, 32768},
      {-1, {1, 65536, 0, 65536, 65536}, -32768},
      {-32768, {65536, 1, 0, 1, 65536}, -32768},
      {5, {640, 640, 0, 0, 640}, 5},
      {5, {0, 0, 0, 640, 640}, 5},  // no window size: unscaled
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureCoordinate(c.p, c.axis), c.want)
        << "p " << c.p << " over " << c.axis.length << " from " << c.axis.start << ", window "
        << c.axis.windowLength << " for output " << c.axis.outputLength;
  }
}

// Fullscreen on 1280 x 1024: the picture at twice its size, centred on black,
// and the pointer picks the picture pixel under it.
TEST_F(BufferedTest, AnEnlargedWindowShowsTheWholeMultipleCentredAndMapsThePointer) {
  fake::State().outputWidth = 1280;
  fake::State().outputHeight = 1024;
  screen.Present();
  EXPECT_EQ(Calls(),
            (Lines{"SDL_UpdateTexture(texture, null, ptr, 2560)",
                   "SDL_GetRendererOutputSize(renderer)", "SDL_GetWindowSize(window)",
                   "SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255)", "SDL_RenderClear(renderer)",
                   "SDL_RenderCopy(renderer, texture, null, {0, 32, 1280, 960})",
                   "SDL_RenderPresent(renderer)"}));
  const struct {
    int windowX, windowY, x, y;
  } moves[] = {{640, 512, 320, 240}, {0, 32, 0, 0},  {1279, 991, 639, 479},
               {0, 31, 0, -1},       {0, 0, 0, -16}, {1279, 1023, 639, 495}};
  for (const auto& m : moves) {
    fake::State().events.push_back(fake::Motion(m.windowX, m.windowY));
    input.Poll();
    EXPECT_EQ(input.mouseX, m.x) << "window (" << m.windowX << ", " << m.windowY << ")";
    EXPECT_EQ(input.mouseY, m.y) << "window (" << m.windowX << ", " << m.windowY << ")";
  }
  // Back to 640 x 480: the copy covers the window again, and positions are
  // picture pixels.
  fake::State().outputWidth = 640;
  fake::State().outputHeight = 480;
  Calls().clear();
  screen.Present();
  EXPECT_EQ(Calls()[3], "SDL_RenderCopy(renderer, texture, null, null)");
  fake::State().events.push_back(fake::Motion(639, 0));
  input.Poll();
  EXPECT_EQ(input.mouseX, 639);
  EXPECT_EQ(input.mouseY, 0);
}

// The window's output and its size in window units change from present to
// present: a tiling split in two rows (only the height), a scaled display
// (only the units), a scale between whole numbers, an odd excess.  Each
// present places the picture anew, and the pointer picks the picture pixel
// under it.
TEST_F(BufferedTest, EveryChangeOfTheOutputOrTheWindowUnitsPlacesThePictureAnew) {
  const struct {
    const char* what;
    int outputWidth, outputHeight, windowWidth, windowHeight;
    std::string copy;  // the RenderCopy's destination
    struct {
      int windowX, windowY, x, y;
    } moves[3];
  } cases[] = {
      {"fullscreen 1280 x 960",
       1280,
       960,
       1280,
       960,
       "null",
       {{320, 240, 160, 120}, {0, 0, 0, 0}, {1279, 959, 639, 479}}},
      {"split into two rows: only the height changes",
       1280,
       480,
       1280,
       480,
       "{320, 0, 640, 480}",
       {{320, 0, 0, 0}, {959, 479, 639, 479}, {319, 240, -1, 240}}},
      {"fullscreen again",
       1280,
       960,
       1280,
       960,
       "null",
       {{320, 240, 160, 120}, {0, 0, 0, 0}, {1279, 959, 639, 479}}},
      {"scaled by 2: the same output, fewer units",
       1280,
       960,
       640,
       480,
       "null",
       {{320, 240, 320, 240}, {0, 0, 0, 0}, {639, 479, 639, 479}}},
      {"scaled by 3",
       1920,
       1440,
       640,
       480,
       "null",
       {{100, 400, 100, 400}, {639, 0, 639, 0}, {-1, 480, -1, 480}}},
      {"scaled by 1.5: 1x, centred",
       960,
       720,
       640,
       480,
       "{160, 120, 640, 480}",
       {{320, 240, 320, 240}, {0, 0, -160, -120}, {107, 80, 1, 0}}},
      {"an odd excess",
       1277,
       481,
       1277,
       481,
       "{318, 0, 640, 480}",
       {{318, 0, 0, 0}, {957, 479, 639, 479}, {958, 480, 640, 480}}},
      {"back to 640 x 480",
       640,
       480,
       640,
       480,
       "null",
       {{0, 0, 0, 0}, {639, 479, 639, 479}, {320, 240, 320, 240}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake::State().outputWidth = c.outputWidth;
    fake::State().outputHeight = c.outputHeight;
    fake::State().windowWidth = c.windowWidth;
    fake::State().windowHeight = c.windowHeight;
    Calls().clear();
    screen.Present();
    EXPECT_EQ(Calls().end()[-2], "SDL_RenderCopy(renderer, texture, null, " + c.copy + ")");
    for (const auto& m : c.moves) {
      fake::State().events.push_back(fake::Motion(m.windowX, m.windowY));
      input.Poll();
      EXPECT_EQ(input.mouseX, m.x) << "window (" << m.windowX << ", " << m.windowY << ")";
      EXPECT_EQ(input.mouseY, m.y) << "window (" << m.windowX << ", " << m.windowY << ")";
    }
  }
}

// A web page's lost and restored WebGL context: the renderer and the
// texture are made again before the buffer is shown, once.
// The context lost again before the present could make the renderer (a
// second GPU reset at once, or a page that loses it inside the handling of
// its return): no renderer and nothing drawn, no error, until it comes back
// again; then the picture.
TEST_F(BufferedTest, AContextLostAgainAtOnceWaitsForTheNextReturn) {
  screen.RendererLost();
  fake::State().failingQuietly = "SDL_CreateRenderer";
  screen.Present();
  // Nothing to draw with; the pass still yields.
  EXPECT_EQ(Calls(), (Lines{"SDL_DestroyTexture(texture)", "SDL_DestroyRenderer(renderer)",
                            "SDL_CreateRenderer(window, -1, 2)", "SDL_Delay(0)"}));
  EXPECT_EQ(screen.renderer, nullptr);
  Calls().clear();
  screen.Present();
  EXPECT_EQ(Calls(), Lines{"SDL_Delay(0)"});
  Calls().clear();
  screen.RendererLost();
  screen.Present();
  EXPECT_EQ(Calls(), (Lines{"SDL_CreateRenderer(window, -1, 2)",
                            "SDL_CreateTexture(renderer, " + kTextureFormat + ", 0, 640, 480)",
                            "SDL_UpdateTexture(texture, null, ptr, 2560)",
                            "SDL_GetRendererOutputSize(renderer)", "SDL_GetWindowSize(window)",
                            "SDL_RenderCopy(renderer, texture, null, null)",
                            "SDL_RenderPresent(renderer)"}));
  // Lost again and closed meanwhile: only what exists is released.
  screen.RendererLost();
  fake::State().failingQuietly = "SDL_CreateRenderer";
  screen.Present();
  Calls().clear();
  screen.Destroy();
  EXPECT_EQ(Calls(), (Lines{"SDL_DestroyWindow(window)", "SDL_GL_UnloadLibrary()", "SDL_Quit()"}));
}

TEST_F(BufferedTest, AfterALostRendererThePresentMakesItAgainAndShowsTheBuffer) {
  screen.RendererLost();
  screen.Present();
  EXPECT_EQ(Calls(), (Lines{"SDL_DestroyTexture(texture)", "SDL_DestroyRenderer(renderer)",
                            "SDL_CreateRenderer(window, -1, 2)",
                            "SDL_CreateTexture(renderer, " + kTextureFormat + ", 0, 640, 480)",
                            "SDL_UpdateTexture(texture, null, ptr, 2560)",
                            "SDL_GetRendererOutputSize(renderer)", "SDL_GetWindowSize(window)",
                            "SDL_RenderCopy(renderer, texture, null, null)",
                            "SDL_RenderPresent(renderer)"}));
  Calls().clear();
  screen.Present();
  EXPECT_EQ(Calls().front(), "SDL_UpdateTexture(texture, null, ptr, 2560)");
}

TEST_F(BufferedTest, PixelsAreAddressedRowByRow) {
  EXPECT_EQ(screen.Index(0, 0), 0);
  EXPECT_EQ(screen.Index(0, 1), 640);
  EXPECT_EQ(screen.Index(639, 479), 640 * 480 - 1);
  const struct { int x, y; } points[] = {{0, 0}, {639, 0}, {0, 479}, {639, 479}, {123, 45}};
  for (const auto& p : points) {
    const CColor c(static_cast<std::uint8_t>(p.x), static_cast<std::uint8_t>(p.y), 7, 255);
    screen.SetPixel(p.x, p.y, c);
    EXPECT_EQ(screen.GetPixel(p.x, p.y).Argb(), c.Argb());
    EXPECT_EQ(screen.pixels[p.x + 640 * p.y].Argb(), c.Argb());
  }
  EXPECT_EQ(screen.GetPixel(1, 0).Argb(), 0u) << "neighbours are left alone";
}

// Every checked SDL call: its failure prints one line, exits 1 and makes no
// further SDL call (the fake exits 99 if one is made).
struct FailureCase {
  const char* sdlFunction;
  const char* facadeName;
  std::function<void()> reach;
};

void Open() { screen.Init("Tessal 2", 640, 480); }
void OpenBuffered() {
  Open();
  screen.CreateBuffer();
}

const FailureCase kFailures[] = {
    {"SDL_Init", "CSDL::Init", Open},
    {"SDL_CreateWindow", "CSDL::CreateWindow", Open},
    {"SDL_CreateRenderer", "CSDL::CreateRenderer", Open},
    {"SDL_SetRenderDrawColor", "CSDL::SetRenderDrawColor", [] { Open(), screen.Clear(CColor()); }},
    {"SDL_RenderClear", "CSDL::RenderClear", [] { Open(), screen.Clear(CColor()); }},
    {"SDL_CreateTexture", "CSDL::CreateTexture", OpenBuffered},
    {"SDL_UpdateTexture", "CSDL::UpdateTexture", [] { OpenBuffered(), screen.Present(); }},
    {"SDL_RenderCopy", "CSDL::RenderCopy", [] { OpenBuffered(), screen.Present(); }},
    {"SDL_GetRendererOutputSize", "CSDL::GetRendererOutputSize",
     [] { OpenBuffered(), screen.Present(); }},
    {"SDL_PushEvent", "CSDL::PushEvent", [] { OpenBuffered(), input.PushMotion(1, 2); }},
};

using FailureDeathTest = FakeSdlTest;

// Standard output of a death test's child, kept in a file that outlives it.
// Named by the test and the case, not the process: on Windows the child is
// a process of its own.
class StdoutFile {
 public:
  explicit StdoutFile(const std::string& name)
      : path_(::testing::TempDir() + "tessal2-stdout-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name) {}
  ~StdoutFile() { std::remove(path_.c_str()); }
  // In the child: standard output goes to the file from here on.
  void Redirect() const {
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  std::string Text() const {
    std::ifstream in(path_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string path_;
};

// The line goes to standard output and nothing to standard error; the
// following Destroy would be an SDL call after the failure.
TEST_F(FailureDeathTest, EachCheckedCallPrintsOneLineOnStandardOutputAndExits1) {
  for (const FailureCase& f : kFailures) {
    SCOPED_TRACE(f.sdlFunction);
    fake::Reset();
    screen = CScreen();
    fake::State().failing = f.sdlFunction;
    fake::State().error = std::string("no ") + f.sdlFunction + " today";
    const StdoutFile out(f.sdlFunction);
    EXPECT_EXIT(
        {
          out.Redirect();
          f.reach();
          screen.Destroy();
        },
        ::testing::ExitedWithCode(1), "^$");
    EXPECT_EQ(out.Text(),
              std::string("Error in ") + f.facadeName + " : no " + f.sdlFunction + " today\n");
  }
}

#if !defined(_WIN32)  // POSIX pipes and signals
TEST_F(FailureDeathTest, ABrokenPipeOnStandardOutputStillExits1) {
  fake::State().failing = "SDL_CreateRenderer";
  EXPECT_EXIT(
      {
        int pipe[2];
        if (::pipe(pipe) != 0) _exit(98);
        close(pipe[0]);  // nobody will read
        dup2(pipe[1], STDOUT_FILENO);
        std::signal(SIGPIPE, SIG_DFL);
        Open();
      },
      ::testing::ExitedWithCode(1), "");
}
#endif

// SDL falls back to a driver without windows when no display can be opened.
struct DriverCase {
  const char* driver;
  const char* videoDriverHint;  // SDL_VIDEODRIVER, or null when unset
  bool fails;
};

TEST_F(FailureDeathTest, ADriverThatShowsNoWindowFailsInitUnlessAskedForByName) {
  const DriverCase cases[] = {
      {"offscreen", nullptr, true},      {"dummy", nullptr, true},
      {"evdev", nullptr, true},          {"offscreen", "x11", true},
      {"offscreen", "offscreenx", true}, {"offscreen", "offscreen", false},
      {"dummy", "DUMMY", false},         {"offscreen", "wayland,offscreen", false},
      {"x11", nullptr, false},           {"wayland", nullptr, false},
      {"x11", "dummy", false},
  };
  for (const DriverCase& c : cases) {
    SCOPED_TRACE(std::string(c.driver) +
                 ", SDL_VIDEODRIVER=" + (c.videoDriverHint ? c.videoDriverHint : "(unset)"));
    fake::Reset();
    screen = CScreen();
    fake::State().videoDriver = c.driver;
    if (c.videoDriverHint != nullptr) fake::State().hints["SDL_VIDEODRIVER"] = c.videoDriverHint;
    if (!c.fails) {
      // In a child too: a fault here must not take the whole test binary.
      EXPECT_EXIT(
          {
            Open();
            _exit(screen.renderer == fake::Renderer() ? 0 : 3);
          },
          ::testing::ExitedWithCode(0), "^$");
      continue;
    }
    const StdoutFile out(std::string(c.driver) + "-" +
                         (c.videoDriverHint ? c.videoDriverHint : "unset"));
    EXPECT_EXIT(
        {
          out.Redirect();
          Open();
        },
        ::testing::ExitedWithCode(1), "^$");
    const std::string text = out.Text();
    EXPECT_EQ(text.rfind("Error in CSDL::Init : no display could be opened", 0), 0u) << text;
    EXPECT_NE(text.find(std::string("\"") + c.driver + "\""), std::string::npos) << text;
    // Advice that helps a viewer: a display, never a driver that shows nothing.
    EXPECT_NE(text.find("set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("SDL_VIDEODRIVER"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  }
}

#if !defined(_WIN32)  // POSIX signals
// While SDL_Init or the window's creation waits for a display, nothing reads
// events: SIGINT and SIGTERM end the process as by default.
TEST_F(FailureDeathTest, ASignalBeforeTheWindowIsUpEndsItAsByDefault) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    fake::Reset();
    screen = CScreen();
    fake::State().onInit = [signal] { std::raise(signal); };
    EXPECT_EXIT(Open(), ::testing::KilledBySignal(signal), "");
  }
  fake::Reset();
  fake::State().failing = "SDL_CreateWindow";
  fake::State().onInit = [] { std::raise(SIGTERM); };
  EXPECT_EXIT(Open(), ::testing::KilledBySignal(SIGTERM), "") << "no error line either";
}

// Once the window is up, a signal is a close, taken at the next poll ahead
// of whatever waits in the queue; after Destroy, signals act as by default.
TEST_F(FakeSdlTest, ASignalOnceTheWindowIsUpIsTheNextPollsQuit) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    fake::Reset();
    screen = CScreen();
    input = CInput();
    Open();
    fake::State().events = {fake::Motion(3, 4)};
    ASSERT_EQ(std::raise(signal), 0);
    input.Poll();
    EXPECT_TRUE(input.Quit());
    EXPECT_EQ(fake::State().events.size(), 1u) << "the queue waits";
    input.Poll();
    EXPECT_EQ(input.mouseX, 3) << "one quit per signal";
    screen.Destroy();
    EXPECT_EQ(std::signal(signal, SIG_DFL), SIG_DFL);
  }
}

// A signal the program was started with ignored (nohup, a background job)
// stays ignored.
TEST_F(FakeSdlTest, AnIgnoredSignalStaysIgnored) {
  std::signal(SIGINT, SIG_IGN);
  Open();
  ASSERT_EQ(std::raise(SIGINT), 0);
  input.Poll();
  EXPECT_FALSE(input.Quit());
  screen.Destroy();
  EXPECT_EQ(std::signal(SIGINT, SIG_DFL), SIG_IGN);
}
#endif

#if !defined(_WIN32)  // POSIX descriptors and /dev/null
// Started without some of descriptors 0, 1 and 2, the program has them on
// /dev/null before SDL can open a file under their numbers.
TEST_F(FakeSdlTest, ClosedStandardDescriptorsAreOpenedOnDevNullBeforeSdlStarts) {
  struct stat null {};
  ASSERT_EQ(stat("/dev/null", &null), 0);
  const std::vector<std::vector<int>> closed = {{0}, {1}, {2}, {0, 2}, {0, 1, 2}};
  for (const std::vector<int>& fds : closed) {
    int saved[3];
    for (int fd = 0; fd <= 2; ++fd) saved[fd] = dup(fd);
    for (const int fd : fds) close(fd);
    bool openAtInit[3] = {};
    fake::State().onInit = [&] {
      for (const int fd : fds) {
        struct stat st {};
        openAtInit[fd] = fstat(fd, &st) == 0 && st.st_rdev == null.st_rdev && S_ISCHR(st.st_mode);
      }
    };
    sdl.Init(SDL_INIT_VIDEO);
    for (int fd = 0; fd <= 2; ++fd) {
      dup2(saved[fd], fd);
      close(saved[fd]);
    }
    for (const int fd : fds) EXPECT_TRUE(openAtInit[fd]) << "descriptor " << fd;
    fake::Reset();
  }
}
#endif

TEST_F(FakeSdlTest, UncheckedCallsPassThrough) {
  input.Delay(17);
  sdl.Delay(0xFFFFFFFFu);
  EXPECT_EQ(Calls(), (Lines{"SDL_Delay(17)", "SDL_Delay(4294967295)"}));
}

}  // namespace
