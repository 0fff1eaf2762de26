/*
 * Checks two tables, the 256 palette colours and the 8 x 8 pass order, against what the reference
 * functions compute and against numbers written out here. The palette tests call BuildPalette
 * before they read palette, while kBayerOrder is read as it stands. OffsetOfPass turns that order
 * round, from pass number to position.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "Reference.h"
#include "viewer/Viewer.h"

namespace {

TEST(Palette, EveryEntryFollowsTheSineFormulaWithAlpha255) {
  BuildPalette();
  const auto want = reference::Palette();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(palette[i].Argb(), want[i]) << "entry " << i;
}

TEST(Palette, SampleRows) {
  BuildPalette();
  struct Row {
    int i, r, g, b;
  };
  const Row rows[] = {{0, 250, 46, 30},    {1, 251, 49, 26},    {2, 252, 53, 22},  {6, 255, 68, 10},
                      {13, 255, 98, 0},    {64, 105, 255, 218}, {128, 25, 49, 44}, {146, 84, 4, 0},
                      {192, 243, 98, 203}, {255, 129, 245, 66}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.i);
    EXPECT_EQ(palette[row.i].Argb(), CColor(row.r, row.g, row.b, 255).Argb());
  }
}

TEST(BayerOrder, IsTheRecursiveBayerMatrix) {
  const auto bayer = reference::Bayer8();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(kBayerOrder[8 * y + x], bayer[y][x]) << x << "," << y;
}

// The offset (x, y) computed by pass k.
std::pair<int, int> OffsetOfPass(int k) {
  // The table is row-major: cell p = 56 gives x = 56 % 8 = 0 and y = 56 / 8 = 7.
  for (int p = 0; p < 64; ++p)
    if (kBayerOrder[p] == k) return {p % 8, p / 8};
  return {-1, -1};
}

TEST(BayerOrder, PassOrderSpreadsSamplesEvenly) {
  const std::pair<int, int> first[] = {{0, 0}, {4, 4}, {4, 0}, {0, 4},
                                       {2, 2}, {6, 6}, {6, 2}, {2, 6}};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(OffsetOfPass(k), first[k]) << "pass " << k;
  EXPECT_EQ(OffsetOfPass(63), std::make_pair(0, 7));

  // After 4 passes one sample in every 4 x 4 block, after 16 in every 2 x 2.
  for (const int block : {4, 2}) {
    // For block 4 this is 2 * 2 = 4 passes, whose offsets (0, 0), (4, 4), (4, 0) and (0, 4) divide
    // down to four different blocks. The set drops duplicates, so two passes in one block would
    // leave it smaller than passes.
    const int passes = (8 / block) * (8 / block);
    std::set<std::pair<int, int>> blocks;
    for (int k = 0; k < passes; ++k) {
      const auto offset = OffsetOfPass(k);
      blocks.insert({offset.first / block, offset.second / block});
    }
    EXPECT_EQ(blocks.size(), static_cast<std::size_t>(passes)) << block << " x " << block;
  }
}

}  // namespace
