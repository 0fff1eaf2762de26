// Loading the viewer's module, and the start.
import { drawMapOnceShown } from "./map.js";
import { Mismatch, fail, loading, mismatched, notLoaded, notStarted, progress, saidAlready }
  from "./messages.js";
import { settleView, showAgain } from "./place.js";
import { offerSave } from "./save.js";
import { viewer } from "./viewer.js";
import { yields } from "./yields.js";

// Which module: chosen in the page's head (window.tessal2Module), which
// also starts its two downloads there.  Its two files are fetched here so
// that the page shows how much has arrived and says which file did not.
// Their sizes are written in by script/build-web.
const moduleName = window.tessal2Module;
const sizes = TESSAL2_SIZES;
const arrived = {};
function fetched(file) {
  arrived[file] = 0;
  return fetch(file, { credentials: "same-origin" }).then(function (response) {
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    const reader = response.body.getReader();
    const parts = [];
    return (function next() {
      return reader.read().then(function ({ done, value }) {
        if (done) {
          // A file of another build than this page (a host half way through
          // an update, a cache that kept an old copy) would not link.
          if (sizes[file] !== undefined && arrived[file] !== sizes[file]) {
            throw new Mismatch(`${file} has ${arrived[file]} bytes, where this page expects ` +
              `${sizes[file]}`);
          }
          return new Blob(parts);
        }
        parts.push(value);
        arrived[file] += value.length;
        const total = sizes[moduleName + ".js"] + sizes[moduleName + ".wasm"];
        const share = Object.values(arrived).reduce((a, b) => a + b, 0) / total;
        if (total > 0 && !saidAlready()) {
          progress.textContent = `Loading the viewer: ${Math.min(99, Math.floor(share * 100))} %`;
        }
        return next();
      });
    })();
  }).catch(function (error) {
    if (error instanceof Mismatch) mismatched(error.message);
    else notLoaded(file, error);
    throw error;
  });
}
// The viewer starts once the page's first content is on the screen (the
// paint entry comes once that frame has been drawn), at once where the page
// is hidden or the browser gives no such entry, and after a second at most.
// Its start makes the WebGL context, whose first calls wait for the GPU;
// while the GPU draws the page's first frame they would wait for that too,
// and the page would answer nothing meanwhile (a tenth of a second under
// software rendering).  Where the module arrives later, nothing waits.
const pageShown = new Promise(function (resolve) {
  if (document.visibilityState !== "visible" || typeof PerformanceObserver !== "function" ||
    !(PerformanceObserver.supportedEntryTypes || []).includes("paint")) {
    resolve();
    return;
  }
  const observer = new PerformanceObserver(function (list) {
    if (list.getEntriesByName("first-contentful-paint").length === 0) return;
    observer.disconnect();
    resolve();
  });
  observer.observe({ type: "paint", buffered: true });
  window.setTimeout(resolve, 1000);
});

const wasmFile = moduleName + ".wasm";
const wasmArrives = fetched(wasmFile);
wasmArrives.catch(function () {});  // said already; the loader may not ask for it yet
progress.textContent = "Loading the viewer";
// Told to screen readers once at the start and once at the end, not at
// every percent of the progress shown.
loading.textContent = "Loading the viewer";

// The module's settings: emscripten's loader reads them from its Module.
const Module = {
  canvas: document.getElementById("canvas"),
  // Standard output: the program writes only its error line there.
  print: function (text) {
    if (text.startsWith("Error in ")) fail(text);
    else console.log(text);
  },
  printErr: function (text) { console.error(text); },
  // An abort before the viewer runs (a module that cannot start).
  onAbort: function (what) { notStarted(String(what)); },
  // Whether a pass is uploaded and drawn: a frame of the screen is due.
  tessal2FrameDue: yields.frameDue,
  instantiateWasm: function (imports, receive) {
    wasmArrives
      .then((blob) => blob.arrayBuffer())
      .then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((result) => pageShown.then(() => result))
      .then(function (result) {
        performance.mark("tessal2-start");  // for the tests and the browser's profiler
        receive(result.instance, result.module);
      },
        function (error) {
          if (saidAlready()) return;  // a failed download, said already
          mismatched(`${wasmFile} does not fit its loader (${error.message})`);
        });
    return {};
  },
  // main has run up to its first yield: the window exists.
  postRun: [function () {
    viewer.start(Module);
    progress.replaceChildren();
    loading.textContent = "The viewer is ready";
    drawMapOnceShown();
    offerSave();
    document.querySelector('link[rel="icon"]').href = "tessal2.png";
    settleView();
    showAgain();
  }],
};
// The tests read the program's memory through it.
window.Module = Module;

// The loader runs in a scope of its own in which setTimeout is the
// viewer's yield (yields.js) and Module the settings above: every other
// timer of the page stays the browser's.
const jsFile = moduleName + ".js";
fetched(jsFile).then(function (blob) {
  window.tessal2Loader = { setTimeout: yields.viewerTimer, Module };
  const script = document.createElement("script");
  script.src = URL.createObjectURL(new Blob([
    "(function (setTimeout, Module) {\n", blob,
    "\n})(tessal2Loader.setTimeout, tessal2Loader.Module);\n"], { type: "text/javascript" }));
  script.onerror = function () { notLoaded(jsFile); };
  document.body.append(script);
}, function () {});
