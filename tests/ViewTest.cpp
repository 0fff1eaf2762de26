// Views of the plane 2^n times finer: their arithmetic, zooming in and out
// around a pixel, the limits, and their pictures by every kernel this CPU
// runs against the straightforward loop written in the tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "KernelPicture.h"
#include "Reference.h"
#include "escape/DenseCounts.h"
#include "escape/EscapeCounts.h"
#include "escape/View.h"

namespace {

using escape::GridPoint;
using escape::Isa;
using escape::View;

reference::Frame FrameOf(const View& v) { return {v.level, v.ox, v.oy}; }

std::string Describe(const View& v) {
  return "level " + std::to_string(v.level) + " at (" + std::to_string(v.ox) + ", " +
         std::to_string(v.oy) + ")";
}

TEST(View, TheWholeWindowsViewIsThePlaneBitForBit) {
  const View whole = View::Whole();
  for (int n = -700; n < 1400; ++n) {
    ASSERT_EQ(whole.Re(n), reference::Plane(n, 0).re) << n;
    ASSERT_EQ(whole.Im(n), reference::Plane(0, n).im) << n;
    ASSERT_EQ(whole.At(n, n).Point().re, reference::Plane(n, 0).re) << n;
  }
}

// Every level's coordinates against the tests' own rule, at the edges of
// the plane's window and beyond the frame.
TEST(View, FramesAtEveryLevelHaveTheWrittenCoordinates) {
  for (int level = 0; level <= escape::kMaxLevel; ++level) {
    const std::int64_t s = std::int64_t{1} << level;
    for (const View& v : {View::Centred(level), View{level, -320 * s, -400 * s},
                          View{level, 960 * s - 639, 880 * s - 479},
                          View{level, 412064212944549 >> (40 - level), 7}}) {
      for (const int x : {-3, 0, 1, 319, 320, 639, 640, 5000}) {
        const reference::Point want = reference::FramePlane(FrameOf(v), x, x);
        ASSERT_EQ(v.Re(x), want.re) << Describe(v) << ", column " << x;
        ASSERT_EQ(v.Im(x), want.im) << Describe(v) << ", row " << x;
        const CComplex c = v.At(x, x).Point();
        ASSERT_EQ(c.re, want.re) << Describe(v) << ", the grid point of column " << x;
        ASSERT_EQ(c.im, want.im) << Describe(v) << ", the grid point of row " << x;
      }
    }
  }
}

// At level 40, neighbouring pixels are distinct doubles across the whole
// plane's window: the grid could go one level further.
TEST(View, AtTheDeepestLevelNeighbouringPixelsStayDistinct) {
  const std::int64_t s = std::int64_t{1} << escape::kMaxLevel;
  for (const std::int64_t ox : {-320 * s, std::int64_t{-1}, 320 * s - 320, 960 * s - 641}) {
    const View v{escape::kMaxLevel, ox, 0};
    for (int x = 0; x < 639; ++x) ASSERT_LT(v.Re(x), v.Re(x + 1)) << ox << ", " << x;
  }
}

TEST(View, ZoomingInKeepsThePointUnderThePointerAndOutAgainReturnsTheView) {
  const std::int64_t s40 = std::int64_t{1} << 40;
  const View views[] = {View::Whole(),
                        View::Centred(7),
                        View{12, 1234567, -765432},
                        View{39, 37, 11},
                        View{1, -640, -800},
                        View{3, 7680 - 639, 7040 - 479},
                        View{39, 960 * (s40 / 2) - 1000, 2}};
  const struct { int x, y; } pointers[] = {{0, 0}, {639, 479}, {320, 240}, {17, 402}, {600, 3}};
  for (const View& v : views)
    for (const auto& p : pointers) {
      SCOPED_TRACE(Describe(v) + ", pointer (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                   ")");
      const View in = v.In(p.x, p.y);
      ASSERT_EQ(in.level, v.level + 1);
      EXPECT_EQ(in.Re(p.x), v.Re(p.x));
      EXPECT_EQ(in.Im(p.y), v.Im(p.y));
      EXPECT_EQ(in.Out(p.x, p.y), v);
      if (v.level == 0) continue;
      // Out: the pixel of the coarser grid at or before the point, but for a
      // frame that the limits stop.
      const View out = v.Out(p.x, p.y);
      ASSERT_EQ(out.level, v.level - 1);
      if (out.Re(0) == -4 || out.Re(639) == 4 || out.Im(0) == -4 || out.Im(479) == 4) continue;
      EXPECT_LE(out.Re(p.x), v.Re(p.x));
      EXPECT_GT(out.Re(p.x + 1), v.Re(p.x));
      EXPECT_LE(out.Im(p.y), v.Im(p.y));
      EXPECT_GT(out.Im(p.y + 1), v.Im(p.y));
    }
}

TEST(View, TheZoomStopsAtLevel40AndZoomingOutReachesLevel0FromAnyView) {
  View v = View::Whole();
  for (int i = 0; i < 45; ++i) v = v.In(600, 5);
  EXPECT_EQ(v.level, escape::kMaxLevel);
  EXPECT_EQ(v.In(3, 3), v) << "beyond the deepest level";
  // Out from the plane's far corners, with the pointer anywhere.
  const std::int64_t s = std::int64_t{1} << escape::kMaxLevel;
  for (View w : {v, View{escape::kMaxLevel, 960 * s - 639, 880 * s - 479},
                 View{escape::kMaxLevel, -320 * s, -400 * s}}) {
    for (int i = 0; i < escape::kMaxLevel; ++i) w = w.Out(639 * (i % 2), 479);
    EXPECT_EQ(w.level, 0);
    EXPECT_EQ(w.Out(0, 0), w);
    EXPECT_EQ(w.Limited(), w);
  }
}

// Whatever the move, every point of the frame stays within +-4, and a
// frame that is within them is not moved.
TEST(View, MovesStopWhereThePointsWouldLeaveThePlanesWindow) {
  for (const int level : {0, 1, 20, 40}) {
    const View centred = View::Centred(level);
    for (const std::int64_t d : {-(std::int64_t{1} << 62), std::int64_t{-123456789},
                                 std::int64_t{0}, std::int64_t{1} << 62}) {
      const View v = centred.Moved(d, -d);
      SCOPED_TRACE(Describe(v));
      EXPECT_GE(v.Re(0), -4.0);
      EXPECT_LE(v.Re(639), 4.0);
      EXPECT_GE(v.Im(0), -4.0);
      EXPECT_LE(v.Im(479), 4.0);
      EXPECT_EQ(v.Limited(), v);
    }
  }
  // At the limits exactly: -4 and 4 themselves.
  const View corner = View::Whole().Moved(-100000, -100000);
  EXPECT_EQ(corner.Re(0), -4.0);
  EXPECT_EQ(corner.Im(0), -4.0);
  const View other = View::Whole().Moved(100000, 100000);
  EXPECT_EQ(other.Re(639), 4.0);
  EXPECT_EQ(other.Im(479), 4.0);
  EXPECT_EQ(View::Whole().Moved(5, -7), (View{0, 5, -7}));
}

TEST(GridPoint, EqualPointsAreEqualAndMovesAreInPixelsOfTheLevelGiven) {
  EXPECT_EQ(GridPoint::Of(3, 8 * 192, 8 * 265), GridPoint::Of(0, 192, 265));
  EXPECT_EQ(GridPoint::Of(3, 8 * 192, 8 * 265).level, 0);
  EXPECT_EQ(GridPoint::Of(3, -12, 4), (GridPoint{1, -3, 1}));
  const GridPoint c = GridPoint::Of(0, 192, 265);
  // One pixel of level 2 is a quarter of a window pixel.
  const GridPoint moved = c.Moved(2, 1, -1);
  EXPECT_EQ(moved, (GridPoint{2, 4 * 192 + 1, 4 * 265 - 1}));
  EXPECT_EQ(moved.Point().re, reference::Plane(192.25, 0).re);
  // A point finer than the level given moves by that level's pixels.
  EXPECT_EQ(moved.Moved(0, 1, 0), (GridPoint{2, 4 * 193 + 1, 4 * 265 - 1}));
  // Far out stays within the grid's coordinates, every one exact.
  const GridPoint far = GridPoint::Of(0, INT32_MAX, INT32_MIN).Moved(40, 1, 1);
  EXPECT_LE(far.XAt(40), escape::kMaxGridCoordinate);
  EXPECT_GE(far.YAt(40), -escape::kMaxGridCoordinate);
}

// Builds that run many times slower (an emulator, the sanitizers) check
// every twelfth row: another CPU's arithmetic shows in any.
int RowStep() { return std::getenv("TESSAL2_SLOW_BUILD") != nullptr ? 12 : 1; }

struct Place {
  const char* what;
  int cx, cy;  // the window pixel whose c it is
  View view;
};

// Views on the edge of the rabbit's Julia set (found by bisection along a
// ray from 0, then framed around it), deep inside it, and across the axes.
const Place kPlaces[] = {
    {"the rabbit's edge", 300, 359, {1, 429, 280}},
    {"the rabbit's edge", 300, 359, {3, 2678, 1842}},
    {"the rabbit's edge", 300, 359, {10, 383444, 266271}},
    {"the rabbit's edge", 300, 359, {20, 392974736, 272907372}},
    {"the rabbit's edge", 300, 359, {30, 402406457633, 279457395001}},
    {"the rabbit's edge", 300, 359, {40, 412064212944549, 286164372726923}},
    {"the basilica's edge", 160, 240, {20, 358445915, 327997716}},
    {"the basilica's edge", 160, 240, {40, 375858119359114, 343930785569714}},
    {"deep inside the rabbit", 300, 359, View::Centred(30)},
    // The basilica's fixed point (1 + sqrt 5) / 2, where its edge crosses
    // the real axis, at the frame's column 120 and row 290.
    {"across the axes", 160, 240, View::Centred(10).Moved(265099 - 200, 50)},
    {"across the axes", 160, 240, View::Centred(40).Moved(284647549562767 - 200, 50)},
    {"across the axes, centred", 192, 265, View::Centred(3)},
};

TEST(View, EveryKernelGivesTheWrittenPictureOfDeepViews) {
  for (const Place& place : kPlaces) {
    const reference::Point c = reference::Plane(place.cx, place.cy);
    const std::vector<int> want = reference::FrameCounts(FrameOf(place.view), c);
    // The views must show detail, not one colour.
    int distinct = 0;
    std::vector<bool> seen(257);
    for (const int n : want) distinct += !seen[n] ? (seen[n] = true, 1) : 0;
    if (place.what[0] != 'd') {
      EXPECT_GT(distinct, 10) << place.what << ", " << Describe(place.view);
    }
    for (const Isa isa : escape::Kernels()) {
      if (!escape::Supported(isa)) continue;
      const std::vector<int> got = KernelCounts(isa, c, place.view);
      int wrong = 0;
      std::string first;
      for (int y = 0; y < 480; y += RowStep())
        for (int x = 0; x < 640; ++x)
          if (got[x + 640 * y] != want[x + 640 * y] && wrong++ == 0)
            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      EXPECT_EQ(wrong, 0) << escape::Name(isa) << ", " << place.what << ", " << Describe(place.view)
                          << ": first wrong pixel " << first;
    }
  }
}

// Up to level 3, a view's pixel (x, y) is pixel (ox + x, oy + y) of the
// dense picture at scale 2^n; a view saved at a scale is the dense
// picture of its frame.
TEST(View, ShallowViewsArePartsOfTheDensePicturesAndSavedViewsAreTheirFrames) {
  const reference::Point c = reference::Plane(300, 359);
  for (const View& view : {View{1, 429, 280}, View{2, 1, 900}, View{3, 2678, 1842}}) {
    SCOPED_TRACE(Describe(view));
    const std::vector<int> shown = KernelCounts(escape::Best(), c, view);
    const escape::DenseCounts dense(1 << view.level, {c.re, c.im});
    std::vector<std::uint16_t> row(static_cast<std::size_t>(dense.Width()));
    int wrong = 0;
    for (int y = 0; y < 480; y += RowStep()) {
      dense.Rows(static_cast<int>(view.oy) + y, 1, row.data());
      for (int x = 0; x < 640; ++x) wrong += row[view.ox + x] != shown[x + 640 * y];
    }
    EXPECT_EQ(wrong, 0) << "pixels other than the dense picture's";
  }
  // A deep view at scale 2: its frame at level 41, against the loop.
  const View deep{40, 412064212944549, 286164372726923};
  const escape::DenseCounts saved(deep, 2, {c.re, c.im});
  const reference::Frame frame{41, 2 * deep.ox, 2 * deep.oy};
  std::vector<std::uint16_t> row(static_cast<std::size_t>(saved.Width()));
  int wrong = 0;
  for (int y = 0; y < saved.Height(); y += 7 * RowStep()) {
    saved.Rows(y, 1, row.data());
    for (int x = 0; x < saved.Width(); ++x)
      wrong += row[x] != reference::EscapeSteps(reference::FramePlane(frame, x, y), c);
  }
  EXPECT_EQ(wrong, 0) << "a deep view at scale 2";
}

}  // namespace
