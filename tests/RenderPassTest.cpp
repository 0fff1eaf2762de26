#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "PinnedPictures.h"
#include "Reference.h"
#include "ScreenFixture.h"
#include "viewer/RenderPass.h"
#include "viewer/Viewer.h"

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kUntouched = 0x12345678;  // alpha 0x12: no pass writes it

// A palette whose entry i is the value i (alpha 0), so a picture reads as
// the escape counts; black (alpha 255) stays apart.
std::array<CColor, 256> CountingPalette() {
  std::array<CColor, 256> p;
  for (std::uint32_t i = 0; i < 256; ++i) p[i] = CColor(i);
  return p;
}

std::uint32_t Count(int steps) { return steps == 256 ? kBlack : static_cast<std::uint32_t>(steps); }

class RenderPassTest : public BufferedScreenTest {
 protected:
  const std::array<CColor, 256> counts = CountingPalette();

  using Pass = void (*)(int, int, CComplex, const CColor*, const escape::View&);
  void RenderAll(CComplex c, Pass pass = RenderPass,
                 const escape::View& view = escape::View::Whole()) {
    for (int p = 0; p < 64; ++p) pass(p % 8, p / 8, c, counts.data(), view);
  }

  // Compares the whole buffer with the straightforward computation.
  void ExpectPicture(reference::Point c, const std::string& label,
                     const reference::Frame& frame = {0, 0, 0}) {
    int wrong = 0;
    std::string first;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const std::uint32_t want =
            Count(reference::EscapeSteps(reference::FramePlane(frame, x, y), c));
        const std::uint32_t got = screen.GetPixel(x, y).Argb();
        if (got != want && wrong++ == 0)
          first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): got " +
                  std::to_string(got) + ", want " + std::to_string(want);
      }
    }
    EXPECT_EQ(wrong, 0) << label << ": " << wrong << " wrong pixels, first at " << first;
  }
};

struct PixelCase {
  const char* what;
  CComplex c;
  int x, y;
  int steps;  // 256: black
};

TEST_F(RenderPassTest, KnownPixels) {
  const PixelCase cases[] = {
      {"worked example", {0.75, -0.5}, 240, 80, 6},
      {"origin stays put", {0, 0}, 320, 240, 256},
      {"norm exactly 16 does not escape", {0, 0}, 0, 240, 2},
      {"top left corner escapes at once", {-2, -1.5}, 0, 0, 1},
      {"norm 12.497 does not escape", {0.25, 0}, 480, 240, 4},
  };
  for (const PixelCase& k : cases) {
    SCOPED_TRACE(k.what);
    Fill(kUntouched);
    RenderPass(k.x % 8, k.y % 8, k.c, counts.data());
    EXPECT_EQ(screen.GetPixel(k.x, k.y).Argb(), Count(k.steps));
  }
}

TEST_F(RenderPassTest, UsesThePaletteEntryOfTheCountAndOpaqueBlackInside) {
  std::array<CColor, 256> colours;
  for (int i = 0; i < 256; ++i) colours[i] = CColor(i, 255 - i, 7, 255);
  RenderPass(0, 0, CComplex(0.75, -0.5), colours.data());
  EXPECT_EQ(screen.GetPixel(240, 80).Argb(), colours[6].Argb());
  RenderPass(0, 0, CComplex(0, 0), colours.data());
  EXPECT_EQ(screen.GetPixel(320, 240).Argb(), kBlack);
}

TEST_F(RenderPassTest, EachPhaseWritesExactlyItsPixelsAndNothingElse) {
  // The 64 phases partition the window, so together they write every pixel
  // exactly once.
  for (int p = 0; p < 64; ++p) {
    Fill(kUntouched);
    RenderPass(p % 8, p / 8, CComplex(-2, -1.5), counts.data());
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool inPhase = x % 8 == p % 8 && y % 8 == p / 8;
        const bool written = screen.GetPixel(x, y).Argb() != kUntouched;
        wrong += inPhase != written;
      }
    EXPECT_EQ(wrong, 0) << "phase (" << p % 8 << ", " << p / 8 << ")";
  }
}

TEST_F(RenderPassTest, WholePicturesEqualTheStraightforwardComputation) {
  struct Pointer {
    int x, y;
  };
  std::vector<Pointer> pointers = {{440, 160}, {320, 240},   {200, 240},         {0, 0},
                                   {639, 0},   {0, 479},     {639, 479},         {360, 240},
                                   {300, 121}, {-500, 9000}, {INT_MIN, INT_MAX}, {200, -480}};
  for (int y = 0; y < 480; y += 96)
    for (int x = 0; x < 640; x += 128) pointers.push_back({x + 37, y + 29});
  for (const Pointer& p : pointers) {
    const reference::Point c = reference::Plane(p.x, p.y);
    Fill(kUntouched);
    RenderAll(CComplex(c.re, c.im));
    ExpectPicture(c, "pointer (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
  }
}

// The straightforward loop that the render pass is measured against.
TEST_F(RenderPassTest, TheReferencePassGivesTheStraightforwardComputation) {
  for (const reference::Point c : {reference::Point{0, 0}, reference::Point{-2, -1.5},
                                   reference::Point{-0.8, 0.15625}, reference::Point{0.75, -4.5}}) {
    Fill(kUntouched);
    RenderAll(CComplex(c.re, c.im), RenderPassReference);
    ExpectPicture(c, "c = " + std::to_string(c.re) + " + " + std::to_string(c.im) + "i");
  }
}

// The pass may reuse what it computed for the same c earlier in a cycle:
// whatever the order of phases and pointers, each call must write exactly
// the pixels that computing them afresh gives.
TEST_F(RenderPassTest, AnyOrderOfPhasesAndPointersGivesEachPhaseItsExactPixels) {
  // Pairs that share re, and pairs that share im: a cache must tell them apart.
  const reference::Point cs[] = {{0, 0},          {-0.8, 0.15625},  {-0.75, -4.5},
                                 {0.25, 0.00625}, {-0.8, -0.15625}, {0, 0.00625}};
  std::vector<std::vector<std::uint32_t>> want;
  for (const reference::Point& c : cs) {
    std::vector<std::uint32_t> picture(640 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) picture[x + 640 * y] = Count(reference::EscapeSteps(x, y, c));
    want.push_back(picture);
  }
  std::mt19937 random(4800);
  int c = 0;
  for (int call = 0; call < 1500; ++call) {
    if (random() % 16 == 0) c = static_cast<int>(random() % std::size(cs));  // the pointer moved
    // Mostly the next phase of a cycle, at times any other.
    const int phase = random() % 4 == 0 ? static_cast<int>(random() % 64) : call % 64;
    const int px = phase % 8, py = phase / 8;
    RenderPass(px, py, CComplex(cs[c].re, cs[c].im), counts.data());
    int wrong = 0;
    for (int y = py; y < 480; y += 8)
      for (int x = px; x < 640; x += 8)
        wrong += screen.GetPixel(x, y).Argb() != want[c][x + 640 * y];
    ASSERT_EQ(wrong, 0) << "call " << call << ": phase (" << px << ", " << py
                        << ") for c = " << cs[c].re << " + " << cs[c].im << "i";
  }
}

// Views, centred (whose passes copy the mirror half) and not, through the
// whole render pass, and the reference pass.
TEST_F(RenderPassTest, ViewsGiveTheStraightforwardComputationOfTheirFrames) {
  const reference::Point c = reference::Plane(300, 359);
  for (const escape::View& view :
       {escape::View::Centred(1), escape::View::Centred(25), escape::View{25, 12345, -678},
        escape::View::Centred(12).Moved(1, 0),
        escape::View{40, 412064212944549, 286164372726923}}) {
    const std::string label = "level " + std::to_string(view.level) + " at (" +
                              std::to_string(view.ox) + ", " + std::to_string(view.oy) + ")";
    for (const Pass pass : {Pass(RenderPass), Pass(RenderPassReference)}) {
      Fill(kUntouched);
      RenderAll(CComplex(c.re, c.im), pass, view);
      ExpectPicture(c, label, {view.level, view.ox, view.oy});
    }
  }
}

// What a cycle keeps is of its view: the same c in another view, even one
// whose passes copy their mirror half too, is computed afresh, also in the
// middle of a cycle.
TEST_F(RenderPassTest, TheSameCInAnotherViewIsComputedAfresh) {
  const reference::Point c = reference::Plane(192, 265);
  const escape::View pairs[][2] = {{escape::View::Whole(), escape::View::Centred(1)},
                                   {escape::View::Centred(3), escape::View::Whole()},
                                   {escape::View::Whole(), escape::View{0, 1, 0}}};
  for (const auto& pair : pairs) {
    // The first half of the phases (rows 0 to 3 of the cells) in one view,
    // the other half, whose mirrors those are, in the other.
    for (int p = 0; p < 32; ++p)
      RenderPass(p % 8, p / 8, CComplex(c.re, c.im), counts.data(), pair[0]);
    Fill(kUntouched);
    for (int p = 32; p < 64; ++p)
      RenderPass(p % 8, p / 8, CComplex(c.re, c.im), counts.data(), pair[1]);
    const reference::Frame frame{pair[1].level, pair[1].ox, pair[1].oy};
    int wrong = 0;
    for (int y = 4; y < 480; y += y % 8 == 7 ? 5 : 1)
      for (int x = 0; x < 640; ++x)
        wrong += screen.GetPixel(x, y).Argb() !=
                 Count(reference::EscapeSteps(reference::FramePlane(frame, x, y), c));
    EXPECT_EQ(wrong, 0) << "level " << pair[1].level << " after level " << pair[0].level;
  }
}

// The pinned pictures through the whole render pass (the kernels, the
// mirror copy, the strips it computes itself), with the phases in the
// loop's Bayer order and in row order: the counts, and the colours of the
// program's palette.
TEST_F(RenderPassTest, EveryPinnedPictureInBayerOrderAndInRowOrder) {
  BuildPalette();
  int bayer[64];
  for (int p = 0; p < 64; ++p) bayer[kBayerOrder[p]] = p;
  for (const pinned::Picture& pin : pinned::kPictures) {
    const reference::Point point = reference::Plane(pin.x, pin.y);
    const CComplex c(point.re, point.im);
    SCOPED_TRACE("pointer (" + std::to_string(pin.x) + ", " + std::to_string(pin.y) +
                 "): " + pin.why);
    Fill(kUntouched);
    for (const int p : bayer) RenderPass(p & 7, p >> 3, c, counts.data());
    pinned::Hash countsHash;
    for (int i = 0; i < 640 * 480; ++i) {
      const std::uint32_t v = screen.pixels[i].Argb();
      const int n = v == kBlack ? 256 : static_cast<int>(v);
      countsHash.Add(static_cast<std::uint8_t>(n));
      countsHash.Add(static_cast<std::uint8_t>(n >> 8));
    }
    EXPECT_EQ(countsHash.Value(), pin.counts) << "counts, Bayer order";
    Fill(kUntouched);
    for (int p = 0; p < 64; ++p) RenderPass(p & 7, p >> 3, c, palette);
    pinned::Hash rgbHash;
    for (int i = 0; i < 640 * 480; ++i) {
      const CColor colour = screen.pixels[i];
      const bool black = colour.Argb() == kBlack;
      for (const std::uint8_t byte : {colour.r, colour.g, colour.b}) rgbHash.Add(black ? 0 : byte);
    }
    EXPECT_EQ(rgbHash.Value(), pin.rgb) << "colours, row order";
  }
}

TEST_F(RenderPassTest, NoPixelTakesPaletteEntryZero) {
  for (const CComplex& c : {CComplex(-2, -1.5), CComplex(1.99375, 1.49375), CComplex(0, 0)}) {
    RenderAll(c);
    int zeros = 0;
    for (int i = 0; i < 640 * 480; ++i) zeros += screen.pixels[i].Argb() == 0;
    EXPECT_EQ(zeros, 0) << c.re << " + " << c.im << "i";
  }
}

}  // namespace
