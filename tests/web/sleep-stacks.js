// For the test of the Asyncify list only: emscripten_sleep as emscripten
// has it, recording the stack at each sleep (Module.tessal2SleepStacks), in
// a module linked with its function names and Asyncify over every function.
mergeInto(LibraryManager.library, {
  emscripten_sleep__deps: ['$safeSetTimeout'],
  emscripten_sleep: function(ms) {
    if (Asyncify.state === Asyncify.State.Normal) {
      (Module.tessal2SleepStacks = Module.tessal2SleepStacks || new Set()).add(new Error().stack);
    }
    Asyncify.handleSleep((wakeUp) => safeSetTimeout(wakeUp, ms));
  },
});
