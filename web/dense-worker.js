// The worker that computes a picture larger than the window for the page's
// Save (web/page/70-save.js), with the dense module named in its address
// (?module=tessal2-dense-simd or tessal2-dense).  One message asks for one
// picture, { point: [x, y, level], view: { z, vx, vy }, scale } (c and the
// view as the page keeps them, web/page/view.js); the worker answers with its bands of rows, red,
// green, blue and alpha bytes, { top, rows, width, height, band }, then
// { done: true }; or with { failed: why } if its module does not load.  The
// page ends it to cancel.
"use strict";

const moduleName = new URLSearchParams(self.location.search).get("module");
let failed = null;
const ready = new Promise(function (resolve) {
  self.Module = {
    onRuntimeInitialized: resolve,
    // A module that cannot start (its .wasm did not download, or does not
    // fit its loader).
    onAbort: function (what) {
      failed = `the module ${moduleName} could not start (${what})`;
      self.postMessage({ failed });
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
  };
});
try {
  if (!/^tessal2-dense(-simd)?$/.test(moduleName || "")) throw new Error("no such module");
  self.importScripts(`${moduleName}.js`);
} catch (error) {
  failed = `${moduleName}.js did not load (${error.message})`;
  self.postMessage({ failed });
}

self.onmessage = function (event) {
  if (failed) return void self.postMessage({ failed });
  const { point, view, scale } = event.data;
  ready.then(function () {
    const height = self.Module._tessal2_dense_begin(point[2], point[0], point[1], view.z, view.vx,
      view.vy, scale);
    const width = height * 4 / 3;
    const bandRows = self.Module._tessal2_dense_band_rows();
    for (let top = 0; top < height; top += bandRows) {
      const rows = Math.min(bandRows, height - top);
      const at = self.Module._tessal2_dense_rows(top);
      const band = self.Module.HEAPU8.slice(at, at + width * rows * 4);
      self.postMessage({ top, rows, width, height, band }, [band.buffer]);
    }
    self.postMessage({ done: true });
  });
};
