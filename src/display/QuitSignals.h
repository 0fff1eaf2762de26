#pragma once

// SIGINT and SIGTERM as a quit request, once the window is up: what SDL's
// own handlers would do, which the program turns off because they would
// also act while SDL_Init or the window's creation waits for a display,
// when nothing reads events (the signals would do nothing).  Before Catch,
// the signals keep their default action and end the process.
namespace quit_signals {

// From here until Release, SIGINT and SIGTERM set a flag.  A signal the
// program was started with ignored (nohup, a background job) stays ignored.
void Catch();
// Whether a signal came since the last call; clears the flag.
bool Take();
// Whether one came and waits to be taken.
bool Pending();
// The default actions again (an ignored signal stays ignored).
void Release();

}  // namespace quit_signals
