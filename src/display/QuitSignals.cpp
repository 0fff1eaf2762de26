#include "display/QuitSignals.h"

#include <csignal>
#include <initializer_list>

namespace quit_signals {
namespace {

// A signal handler can do nothing but set such a flag.
volatile std::sig_atomic_t signalled = 0;

extern "C" void OnQuitSignal(int /*signal*/) { signalled = 1; }

}  // namespace

void Catch() {
  signalled = 0;
  for (const int signal : {SIGINT, SIGTERM}) {
    if (std::signal(signal, OnQuitSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
}

bool Pending() { return signalled != 0; }

bool Take() {
  if (signalled == 0) return false;
  signalled = 0;
  return true;
}

void Release() {
  for (const int signal : {SIGINT, SIGTERM}) {
    // Only the program's own handler goes; an ignored signal stays ignored.
    void (*const previous)(int) = std::signal(signal, SIG_DFL);
    if (previous != OnQuitSignal && previous != SIG_ERR) std::signal(signal, previous);
  }
  signalled = 0;
}

}  // namespace quit_signals
