// The viewer's module as the page sees it: handed over by loading.js once
// main has run up to its first yield, and asked here by every other part.

let module = null;  // emscripten's Module, while the viewer runs

export const viewer = {
  get running() { return module !== null; },
  start(running) { module = running; },
  // It ended (its error line came): nothing more is asked of it.
  stop() { module = null; },
  // c, the point [x, y, level], and the view to show (the page reports the
  // pointer itself).
  show([x, y, level], view) {
    if (module) module._tessal2_show(level, x, y, view.z, view.vx, view.vy);
  },
  // The program's step of a view (view.js).
  viewStep(kind, view, px, py) {
    const at = module._tessal2_view_step(kind, view.z, view.vx, view.vy, px, py) / 8;
    const d = module.HEAPF64;
    return { z: d[at], vx: d[at + 1], vy: d[at + 2] };
  },
  // c of a point: [re, im].
  point([x, y, level]) {
    const at = module._tessal2_point(level, x, y) / 8;
    return [module.HEAPF64[at], module.HEAPF64[at + 1]];
  },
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
