// Preloaded into the real program (LD_PRELOAD) to see what it asks of the
// real SDL: every SDL_RenderPresent and SDL_PollEvent, in order, written to
// the file named by TESSAL2_SDL_TRACE as one letter each: P for a present;
// for a poll, m (motion), q (quit), o (another event) or - (none).  The
// first present is written at once, the rest at the program's exit.

#include <SDL.h>
#include <dlfcn.h>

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
