// Renders the application icon from the program's own picture: the Julia
// set for c = -0.8 + 0.15625i, the centre square of the window, averaged
// down to each icon size and written as
// <dir>/<n>x<n>/apps/tessal2.png.
//
//   tessal2_make_icons <dir> <size>...

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Png.h"
#include "display/CScreen.h"
#include "viewer/RenderPass.h"
#include "viewer/Viewer.h"

namespace {

void MakeDirectories(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <dir> <size>...\n", argv[0]);
    return 2;
  }
  // Only the pixel buffer of the screen is used: no window is opened.
  std::vector<CColor> buffer(640 * 480);
  screen.width = 640;
  screen.height = 480;
  screen.pixels = buffer.data();
  BuildPalette();
  const CComplex c = PlanePoint(192, 265);
  for (int phase = 0; phase < 64; ++phase) RenderPass(phase % 8, phase / 8, c, palette);

  constexpr int kSide = 480, kLeft = (640 - kSide) / 2;
  for (int a = 2; a < argc; ++a) {
    const int n = std::atoi(argv[a]);
    if (n < 1 || n > kSide) {
      std::fprintf(stderr, "bad size %s\n", argv[a]);
      return 2;
    }
    // Each icon pixel is the average of the window pixels its square covers,
    // weighted by the area covered.
    std::vector<std::uint32_t> icon(static_cast<std::size_t>(n) * n);
    const double scale = static_cast<double>(kSide) / n;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        double sum[3] = {0, 0, 0}, weight = 0;
        for (int sy = static_cast<int>(y * scale); sy < (y + 1) * scale; ++sy) {
          const double wy = std::min(sy + 1.0, (y + 1) * scale) - std::max<double>(sy, y * scale);
          for (int sx = static_cast<int>(x * scale); sx < (x + 1) * scale; ++sx) {
            const double wx = std::min(sx + 1.0, (x + 1) * scale) - std::max<double>(sx, x * scale);
            const CColor p = screen.GetPixel(kLeft + sx, sy);
            sum[0] += wx * wy * p.r;
            sum[1] += wx * wy * p.g;
            sum[2] += wx * wy * p.b;
            weight += wx * wy;
          }
        }
        std::uint32_t rgb = 0;
        for (const double s : sum)
          rgb = rgb << 8 | static_cast<std::uint32_t>(std::lround(s / weight));
        icon[static_cast<std::size_t>(x) + static_cast<std::size_t>(n) * y] = rgb;
      }
    }
    const std::string dir =
        std::string(argv[1]) + "/" + std::to_string(n) + "x" + std::to_string(n) + "/apps";
    MakeDirectories(dir);
    if (!WritePng(dir + "/tessal2.png", icon, n, n)) {
      std::fprintf(stderr, "cannot write %s/tessal2.png\n", dir.c_str());
      return 1;
    }
  }
  screen.pixels = nullptr;
  return 0;
}
