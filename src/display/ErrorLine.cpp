/*
 * Remembers a name by its pointer alone, so the string must outlive later reads.
 */
#include "display/ErrorLine.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>

namespace {
const char* inProgress = "CSDL::Init";
}  // namespace

void EnterCall(const char* name) { inProgress = name; }

const char* CallInProgress() { return inProgress; }

void PrintErrorLine(const char* name) {
#if defined(SIGPIPE)
  // Writing to a closed pipe would otherwise kill the process.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::printf("Error in %s : %s\n", name, SDL_GetError());
}
