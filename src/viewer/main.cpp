// Tessal 2: the Julia set of z -> z * z + c for the c under the mouse
// pointer, refined in 64 passes in Bayer order and presented after each.
//
// A pass computes one pixel of every 8 x 8 cell, so a coarse picture of the
// new c is on screen after 1/64 of the work, and input is looked at after
// every pass.  A pointer move restarts the passes for the new c, and a zoom
// or a drag for the new view; a finished picture is computed again for the
// same c; closing the window ends it.

// SDL.h supplies the process entry where the platform needs it (Windows),
// calling main as SDL_main.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "display/CColor.h"
#include "display/CInput.h"
#include "display/CScreen.h"
#include "viewer/Notifier.h"
#include "viewer/Options.h"
#include "viewer/PicturesFolder.h"
#include "viewer/RenderPass.h"
#include "viewer/SavePicture.h"
#include "viewer/Viewer.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// The page reports the pointer, fingers, keys and links itself, as c and the
// view they show: c pixel (cx, cy) of the plane
// sampled 2^cl times finer, the view at level z from (vx, vy).  Integers up
// to 2^53 are exact as JavaScript's numbers; the view is kept within the
// plane.
extern "C" EMSCRIPTEN_KEEPALIVE void tessal2_show(int cl, double cx, double cy, int z, double vx,
                                                  double vy) {
  cl = std::max(0, std::min(escape::kMaxLevel, cl));
  z = std::max(0, std::min(escape::kMaxLevel, z));
  input.PushShow(
      escape::GridPoint::Of(cl, static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cy)),
      {z, static_cast<std::int64_t>(vx), static_cast<std::int64_t>(vy)});
}
namespace {
double answer[3];
}  // namespace
// The page's zooms, moves and grid points, by the program's own arithmetic:
// of the view at level z from (vx, vy) and its frame pixel (px, py), kind
// 1 zooms in, -1 out, 2 moves by (px, py), 0 keeps it within the plane;
// three numbers: the new view's level, vx and vy.
extern "C" EMSCRIPTEN_KEEPALIVE const double* tessal2_view_step(int kind, int z, double vx,
                                                                double vy, double px, double py) {
  const escape::View view =
      escape::View{std::max(0, std::min(escape::kMaxLevel, z)), static_cast<std::int64_t>(vx),
                   static_cast<std::int64_t>(vy)}
          .Limited();
  const int x = static_cast<int>(std::max(-1e9, std::min(1e9, px)));
  const int y = static_cast<int>(std::max(-1e9, std::min(1e9, py)));
  const escape::View next =
      kind == 1    ? view.In(x, y)
      : kind == -1 ? view.Out(x, y)
      : kind == 2  ? view.Moved(static_cast<std::int64_t>(px), static_cast<std::int64_t>(py))
                   : view;
  answer[0] = next.level;
  answer[1] = static_cast<double>(next.ox);
  answer[2] = static_cast<double>(next.oy);
  return answer;
}
// The grid point of the view's frame pixel (px, py): its level, x and y.
extern "C" EMSCRIPTEN_KEEPALIVE const double* tessal2_grid_point(int z, double vx, double vy,
                                                                 int px, int py) {
  const escape::GridPoint p =
      escape::View{z, static_cast<std::int64_t>(vx), static_cast<std::int64_t>(vy)}.At(px, py);
  answer[0] = p.level;
  answer[1] = static_cast<double>(p.x);
  answer[2] = static_cast<double>(p.y);
  return answer;
}
// The c of grid point (x, y) at level l: re and im.
extern "C" EMSCRIPTEN_KEEPALIVE const double* tessal2_point(int l, double x, double y) {
  const CComplex c =
      escape::GridPoint::Of(l, static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)).Point();
  answer[0] = c.re;
  answer[1] = c.im;
  return answer;
}
// The page's WebGL context came back after a loss, without the renderer's
// objects: the next present makes them again.
extern "C" EMSCRIPTEN_KEEPALIVE void tessal2_context_restored() { screen.RendererLost(); }
// Events that wait to be taken, one per pass: while none waits, the cycle in
// progress is that of the pointer's last position, and its picture is
// complete 64 passes after it started.  The page rests once it is.
extern "C" EMSCRIPTEN_KEEPALIVE int tessal2_events_waiting() { return input.Waiting(); }
// The picture as the program holds it, 640 x 480 CColors (blue, green, red,
// alpha) row by row: the page saves it as a PNG.
extern "C" EMSCRIPTEN_KEEPALIVE const CColor* tessal2_pixels() { return screen.pixels; }
// The map of c beside the picture: row v of 320 x 240 pixels, pixel (u, v)
// standing for the c of window pixel (2u, 2v) and coloured as the picture
// colours a pixel whose starting point is 0 (the written loop, black where
// it never escapes); as red, green, blue, alpha bytes for the page's canvas,
// in a row of the function's own, which the page copies out.  The page asks
// for a few rows at a time between passes, once the first picture is shown.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* tessal2_map_row(int v) {
  static std::uint8_t row[320 * 4];
  for (int u = 0; u < 320; ++u) {
    const int steps = escape::Steps({0, 0}, PlanePoint(2 * u, 2 * v));
    const CColor colour = steps == escape::kMaxSteps ? CColor(0, 0, 0, 255) : palette[steps];
    std::uint8_t* p = row + 4 * u;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = 255;
  }
  return row;
}
#endif

const std::uint8_t kBayerOrder[64] = {
    0,  32, 8,  40, 2,  34, 10, 42,  //
    48, 16, 56, 24, 50, 18, 58, 26,  //
    12, 44, 4,  36, 14, 46, 6,  38,  //
    60, 28, 52, 20, 62, 30, 54, 22,  //
    3,  35, 11, 43, 1,  33, 9,  41,  //
    51, 19, 59, 27, 49, 17, 57, 25,  //
    15, 47, 7,  39, 13, 45, 5,  37,  //
    63, 31, 55, 23, 61, 29, 53, 21,  //
};

namespace {

// A key asked for a save: the picture of the pixel that the window shows
// (or is about to show, after an arrow key), computed afresh, so that it is
// complete and exact whatever the pass in progress; into the pictures
// folder, made if missing, under a name no file has.  A failure is said and
// the viewer goes on.
void SaveRequested() {
  notifier::Pump();
  const int scale = input.TakeSaveRequest();
  if (scale == 0) return;
#if defined(__EMSCRIPTEN__)
    // In a web page the keys are the page's, which saves with its own button.
#else
  const std::string folder = PicturesFolder();
  const std::string name = PictureName(input.c, input.view, scale);
  std::string saved, error;
  if (!MakeFolder(folder, &error)) {
    error = "cannot write " + folder + "/" + name + ": " + error;
  } else if (SaveNewPicture(folder, name, input.c.Point(), input.view, scale, palette, &saved,
                            &error)) {
    // A zoomed view says how to make it again.
    if (input.c.level == 0 && input.view == escape::View::Whole())
      std::fprintf(stderr, "Saved %s\n", saved.c_str());
    else
      std::fprintf(stderr, "Saved %s (tessal2 --save FILE %s)\n", saved.c_str(),
                   SaveOptions(input.c, input.view, scale).c_str());
    notifier::Saved(saved);
    return;
  }
  std::fprintf(stderr, "tessal2: %s\n", error.c_str());
  notifier::Failed(error);
#endif
}

// What --help and --version print, with status 1 and a line if it cannot
// be written (a closed or full standard output), as coreutils do.
int Print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  const int cause = errno;
  std::fprintf(stderr, "tessal2: cannot write the standard output: %s\n", std::strerror(cause));
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  constexpr int kPasses = 64;

  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "tessal2: %s\n", error.c_str());
    return 2;
  }
  switch (options.action) {
    case Options::Action::kHelp:
      return Print(Usage());
    case Options::Action::kVersion:
      return Print(std::string("tessal2 ") + Version() + "\n");
    case Options::Action::kSave: {
#if defined(__EMSCRIPTEN__)
      std::fputs("tessal2: --save: the web page saves with its Save button\n", stderr);
      return 2;
#else
      // No window, and no SDL at all: it works without a display.  A PNG is
      // no text for a terminal.
#if defined(_WIN32)
      const bool terminal = _isatty(_fileno(stdout)) != 0;
#else
      const bool terminal = isatty(STDOUT_FILENO) != 0;
#endif
      if (options.file == "-" && terminal) {
        std::fputs(
            "tessal2: --save -: the standard output is a terminal; redirect it to a file or a "
            "pipe\n",
            stderr);
        return 2;
      }
      BuildPalette();
      const escape::GridPoint c = escape::GridPoint::Of(options.atLevel, options.x, options.y);
      const escape::View view{options.zoom, options.cornerX, options.cornerY};
      if (!SavePicture(options.file, c.Point(), view, options.scale, palette, &error)) {
        std::fprintf(stderr, "tessal2: %s\n", error.c_str());
        return 1;
      }
      return 0;
#endif
    }
    case Options::Action::kView:
      break;
  }

  screen.Init("Tessal 2", 640, 480);
  screen.CreateBuffer();
  screen.Clear(CColor(0, 0, 0, 255));
  BuildPalette();

  while (!input.Quit()) {
    const escape::GridPoint shownC = input.c;
    const escape::View shownView = input.view;
    const CComplex c = shownC.Point();
    int phase = 0;
    bool complete = false;
    for (int pass = 0;;) {
      RenderPass(phase & 7, phase >> 3, c, palette, shownView);
      screen.Present();
      input.Poll();
      SaveRequested();
      if (input.c != shownC || input.view != shownView || input.Quit()) break;
      if (++pass == kPasses) {
        complete = true;
        break;
      }
      phase = 1;  // entry 0 is pass 0
      while (kBayerOrder[phase] != pass) ++phase;
    }
    // Every cycle end takes one more event before the loop head looks again.
    input.Poll();
    SaveRequested();
    // With --rest, a complete picture is not computed again: the viewer
    // waits for events, showing the picture again after each (the window
    // may have been uncovered or resized), until one moves c or the view,
    // or quits.
    while (options.rest && complete && !input.Quit() && input.c == shownC &&
           input.view == shownView) {
      notifier::Flush();  // a save's notification, before the wait
      input.WaitForEvent();
      screen.Present();
      input.Poll();
      SaveRequested();
    }
  }

  notifier::Flush();
  screen.Destroy();
  return 0;
}
