// The viewer's module as the page sees it: handed over by loading.js once
// main has run up to its first yield, and asked here by every other part.

let module = null;  // emscripten's Module, while the viewer runs

export const viewer = {
  get running() { return module !== null; },
  start(running) { module = running; },
  // It ended (its error line came): nothing more is asked of it.
  stop() { module = null; },
  // The canvas pixel that picks c (the page reports the pointer itself).
  pointer(x, y) { if (module) module._tessal2_pointer(x, y); },
  // Events that wait to be taken, one per pass.
  eventsWaiting() { return module ? module._tessal2_events_waiting() : 1; },
  contextRestored() { if (module) module._tessal2_context_restored(); },
  // The picture as the program holds it: 640 x 480 pixels of blue, green,
  // red and alpha bytes.
  pixels() {
    const at = module._tessal2_pixels();
    return module.HEAPU8.subarray(at, at + 640 * 480 * 4);
  },
  // Row v of the map of c, 320 pixels of red, green, blue and alpha bytes.
  mapRow(v) {
    const at = module._tessal2_map_row(v);
    return module.HEAPU8.subarray(at, at + 320 * 4);
  },
};
