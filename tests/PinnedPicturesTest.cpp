// Every kernel's whole pictures against hashes computed once in strict
// double arithmetic (PinnedPictures.h): on every CPU and with every
// compiler the program is built with, the same numbers.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KernelPicture.h"
#include "PinnedPictures.h"
#include "Reference.h"
#include "escape/DenseCounts.h"
#include "escape/EscapeCounts.h"

namespace {

using escape::Isa;

// Computes the window's 640 x 480 counts one pixel at a time with reference::EscapeSteps, as the
// yardstick for the kernels. Pixels are stored row by row, x running fastest, and the hashes below
// read them in that order; FNV-1a depends on the order of its bytes, so another layout would give
// other numbers.
std::vector<int> ReferenceCounts(reference::Point c) {
  std::vector<int> picture(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) picture[x + 640 * y] = reference::EscapeSteps(x, y, c);
  return picture;
}

// Two bytes for each count, as 256 does not fit in one: it goes in as 0x00, 0x01, where the low
// byte alone would look like a count of 0. Shifting, rather than reading memory, gives the same
// bytes on any byte order.
std::uint64_t CountsHash(const std::vector<int>& picture) {
  pinned::Hash hash;
  for (const int n : picture) {
    hash.Add(static_cast<std::uint8_t>(n));
    hash.Add(static_cast<std::uint8_t>(n >> 8));
  }
  return hash.Value();
}

// Colours the counts with the reference palette and hashes red, green and blue of each pixel,
// leaving out the top byte of the palette entry.
std::uint64_t RgbHash(const std::vector<int>& picture) {
  static const auto palette = reference::Palette();
  pinned::Hash hash;
  for (const int n : picture) {
    // 256 is drawn black and is never used as an index into the palette.
    const std::uint32_t p = n == 256 ? 0 : palette[n];
    for (const int shift : {16, 8, 0}) hash.Add(static_cast<std::uint8_t>(p >> shift));
  }
  return hash.Value();
}

// Always 16 digits, so 255 reads 0x00000000000000ff. The tests compare these texts instead of the
// numbers, so that a failure shows hashes in the form PrintTable writes them.
std::string Hex(std::uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, v);
  return text;
}

// Kernels give counts, not colours, so only the counts hash is compared here.
TEST(PinnedPictures, EveryKernelGivesThePinnedPictures) {
  for (const pinned::Picture& pin : pinned::kPictures) {
    const reference::Point c = reference::Plane(pin.x, pin.y);
    for (const Isa isa : escape::Kernels()) {
      // A kernel this CPU cannot run is passed over, as its instructions would end the whole test
      // program.
      if (!escape::Supported(isa)) continue;
      EXPECT_EQ(Hex(CountsHash(KernelCounts(isa, c))), Hex(pin.counts))
          << escape::Name(isa) << ", pointer (" << pin.x << ", " << pin.y << "): " << pin.why;
    }
  }
}

// The tests' own computation and palette, which the other tests trust.
TEST(PinnedPictures, TheWrittenComputationGivesThePinnedPictures) {
  for (const pinned::Picture& pin : pinned::kPictures) {
    const std::vector<int> picture = ReferenceCounts(reference::Plane(pin.x, pin.y));
    EXPECT_EQ(Hex(CountsHash(picture)), Hex(pin.counts))
        << "pointer (" << pin.x << ", " << pin.y << "): " << pin.why;
    // Checked apart from the counts: if this fails while the counts agree, the palette or the
    // colouring has changed, not the arithmetic.
    EXPECT_EQ(Hex(RgbHash(picture)), Hex(pin.rgb))
        << "colours, pointer (" << pin.x << ", " << pin.y << "): " << pin.why;
  }
}

// The same byte order as RgbHash, but from pixels that are coloured already; bits above the lowest
// 24 do not count.
std::uint64_t DenseRgbHash(const std::vector<std::uint32_t>& rgb) {
  pinned::Hash hash;
  for (const std::uint32_t p : rgb) {
    hash.Add(static_cast<std::uint8_t>(p >> 16));
    hash.Add(static_cast<std::uint8_t>(p >> 8));
    hash.Add(static_cast<std::uint8_t>(p));
  }
  return hash.Value();
}

// Millions of pixels each: builds that run many times slower leave them to
// the native ones (DenseCountsTest checks their kernels there).
bool SlowBuild() { return std::getenv("TESSAL2_SLOW_BUILD") != nullptr; }

TEST(PinnedPictures, TheWrittenComputationGivesThePinnedDensePictures) {
  if (SlowBuild()) GTEST_SKIP() << "a slow build";
  for (const pinned::DensePicture& pin : pinned::kDensePictures) {
    const std::vector<std::uint32_t> rgb =
        reference::DensePicture(reference::Plane(pin.x, pin.y), pin.scale);
    EXPECT_EQ(Hex(DenseRgbHash(rgb)), Hex(pin.rgb))
        << "pointer (" << pin.x << ", " << pin.y << ") at scale " << pin.scale << ": " << pin.why;
  }
}

// The kernels' side of the test above: counts are fetched band by band, coloured here, and must
// hash to the same pinned number.
TEST(PinnedPictures, EveryKernelGivesThePinnedDensePictures) {
  if (SlowBuild()) GTEST_SKIP() << "a slow build";
  static const auto palette = reference::Palette();
  for (const pinned::DensePicture& pin : pinned::kDensePictures) {
    const reference::Point c = reference::Plane(pin.x, pin.y);
    for (const Isa isa : escape::Kernels()) {
      if (!escape::Supported(isa)) continue;
      const escape::DenseCounts dense(pin.scale, {c.re, c.im}, isa);
      // One buffer of kRows full rows, refilled on every pass. The cast comes before the
      // multiplication, so the product is formed in size_t.
      std::vector<std::uint16_t> band(static_cast<std::size_t>(dense.Width()) * escape::kRows);
      std::vector<std::uint32_t> rgb;
      // Every pass asks for kRows rows and appends the whole band, so Height() must be a multiple
      // of kRows for rgb to hold exactly the picture.
      for (int top = 0; top < dense.Height(); top += escape::kRows) {
        dense.Rows(top, escape::kRows, band.data());
        for (const std::uint16_t n : band) rgb.push_back(n == 256 ? 0 : palette[n] & 0xFFFFFF);
      }
      EXPECT_EQ(Hex(DenseRgbHash(rgb)), Hex(pin.rgb))
          << escape::Name(isa) << ", pointer (" << pin.x << ", " << pin.y << ") at scale "
          << pin.scale << ": " << pin.why;
    }
  }
}

// The written computation and each supported kernel are held to the same pin, so a failure of one
// of them alone shows which side drifted. The frame is given by level and corner, while c still
// comes from a window pixel.
TEST(PinnedPictures, EveryKernelAndTheWrittenComputationGiveThePinnedViews) {
  for (const pinned::ViewPicture& pin : pinned::kViewPictures) {
    const std::string label = "level " + std::to_string(pin.level) + ": " + pin.why;
    const std::vector<int> written =
        reference::FrameCounts({pin.level, pin.ox, pin.oy}, reference::Plane(pin.x, pin.y));
    EXPECT_EQ(Hex(CountsHash(written)), Hex(pin.counts)) << "the written computation, " << label;
    EXPECT_EQ(Hex(RgbHash(written)), Hex(pin.rgb)) << "colours, " << label;
    for (const Isa isa : escape::Kernels()) {
      if (!escape::Supported(isa)) continue;
      EXPECT_EQ(Hex(CountsHash(KernelCounts(isa, reference::Plane(pin.x, pin.y),
                                            {pin.level, pin.ox, pin.oy}))),
                Hex(pin.counts))
          << escape::Name(isa) << ", " << label;
    }
  }
}

TEST(PinnedPictures, EveryKernelAndTheWrittenComputationGiveThePinnedViewsSavedLarger) {
  if (SlowBuild()) GTEST_SKIP() << "a slow build";
  static const auto palette = reference::Palette();
  for (const pinned::ViewDensePicture& pin : pinned::kViewDensePictures) {
    const reference::Point c = reference::Plane(pin.x, pin.y);
    // FramePicture returns finished colours, so these pins hold no counts hash and the kernels'
    // counts have to be coloured below before they can be compared.
    EXPECT_EQ(Hex(DenseRgbHash(reference::FramePicture({pin.level, pin.ox, pin.oy}, c, pin.scale))),
              Hex(pin.rgb))
        << "the written computation, " << pin.why;
    for (const Isa isa : escape::Kernels()) {
      if (!escape::Supported(isa)) continue;
      // Takes the frame ahead of the scale; the rest goes as for the dense pictures, in full bands
      // from top to bottom.
      const escape::DenseCounts dense({pin.level, pin.ox, pin.oy}, pin.scale, {c.re, c.im}, isa);
      std::vector<std::uint16_t> band(static_cast<std::size_t>(dense.Width()) * escape::kRows);
      std::vector<std::uint32_t> rgb;
      for (int top = 0; top < dense.Height(); top += escape::kRows) {
        dense.Rows(top, escape::kRows, band.data());
        for (const std::uint16_t n : band) rgb.push_back(n == 256 ? 0 : palette[n] & 0xFFFFFF);
      }
      EXPECT_EQ(Hex(DenseRgbHash(rgb)), Hex(pin.rgb)) << escape::Name(isa) << ", " << pin.why;
    }
  }
}

// Prints the table's lines from the written computation, for a new position.
TEST(PinnedPictures, DISABLED_PrintTable) {
  // Only the position and the text of an entry are used; its stored hashes are not read. A new
  // position can therefore be entered with any hashes, and the printed line then replaces it.
  for (const pinned::Picture& pin : pinned::kPictures) {
    const std::vector<int> picture = ReferenceCounts(reference::Plane(pin.x, pin.y));
    std::printf("{%d, %d, %sull, %sull, \"%s\"},\n", pin.x, pin.y, Hex(CountsHash(picture)).c_str(),
                Hex(RgbHash(picture)).c_str(), pin.why);
  }
  for (const pinned::ViewPicture& pin : pinned::kViewPictures) {
    const std::vector<int> picture =
        reference::FrameCounts({pin.level, pin.ox, pin.oy}, reference::Plane(pin.x, pin.y));
    // Each line comes out as an initializer in the order of ViewPicture's fields, with LL and ull
    // suffixes to make the numbers 64-bit literals.
    std::printf("{%d, %d, %d, %lldLL, %lldLL, %sull, %sull, \"%s\"},\n", pin.x, pin.y, pin.level,
                pin.ox, pin.oy, Hex(CountsHash(picture)).c_str(), Hex(RgbHash(picture)).c_str(),
                pin.why);
  }
  // These have one hash, of the colours, and the scale stands before it, as in ViewDensePicture.
  for (const pinned::ViewDensePicture& pin : pinned::kViewDensePictures) {
    const std::uint64_t rgb = DenseRgbHash(reference::FramePicture(
        {pin.level, pin.ox, pin.oy}, reference::Plane(pin.x, pin.y), pin.scale));
    std::printf("{%d, %d, %d, %lldLL, %lldLL, %d, %sull, \"%s\"},\n", pin.x, pin.y, pin.level,
                pin.ox, pin.oy, pin.scale, Hex(rgb).c_str(), pin.why);
  }
}

}  // namespace
