// Preloaded into the real program (LD_PRELOAD) to see what it asks of the
// real SDL: every SDL_RenderPresent and SDL_PollEvent, in order, written to
// the file named by TESSAL2_SDL_TRACE as one letter each: P for a present;
// for a poll, m (motion), q (quit), o (another event) or - (none).  The
// first present is written at once, the rest at the program's exit.  With
// TESSAL2_SDL_GAPS set, the longest time between two presents after the
// first is written into the file it names at the exit, in microseconds.

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

std::FILE* Trace() {
  static std::FILE* file = [] {
    const char* path = std::getenv("TESSAL2_SDL_TRACE");
    return path != nullptr ? std::fopen(path, "w") : nullptr;
  }();
  return file;  // flushed by the process's normal exit
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The longest gap between presents so far.
void Gap() {
  using Clock = std::chrono::steady_clock;
  static const char* path = std::getenv("TESSAL2_SDL_GAPS");
  if (path == nullptr) return;
  static Clock::time_point last;
  static long long longest = -1;
  const Clock::time_point now = Clock::now();
  if (longest < 0) {
    std::atexit([] {
      if (std::FILE* out = std::fopen(path, "w")) {
        std::fprintf(out, "%lld\n", longest);
        std::fclose(out);
      }
    });
    longest = 0;
  } else {
    longest = std::max<long long>(
        longest, std::chrono::duration_cast<std::chrono::microseconds>(now - last).count());
  }
  last = now;
}

}  // namespace

extern "C" {

int SDL_PollEvent(SDL_Event* event) {
  static const auto real = Real<int (*)(SDL_Event*)>("SDL_PollEvent");
  const int taken = real(event);
  if (std::FILE* trace = Trace()) {
    std::fputc(taken == 0                       ? '-'
               : event->type == SDL_MOUSEMOTION ? 'm'
               : event->type == SDL_QUIT        ? 'q'
                                                : 'o',
               trace);
  }
  return taken;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto real = Real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  real(renderer);
  Gap();
  if (std::FILE* trace = Trace()) {
    std::fputc('P', trace);
    // The first present reaches the file at once, so that a test can wait
    // for the program to be drawing; the rest waits for the exit.
    static bool flushed = false;
    if (!flushed) std::fflush(trace);
    flushed = true;
  }
}

}  // extern "C"
