// Loading the module, and the start.
// A part of the page's script: script/build-web joins web/page/ into index.html in name order.

// Which module: chosen in the page's head (window.tessal2Module), which
// also starts its two downloads there.

// The module's two files, fetched here so that the page shows how much
// has arrived and says which file did not.  Their sizes are written in by
// script/build-web.
const sizes = {/* sizes */};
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
        const total = sizes[window.tessal2Module + ".js"] + sizes[window.tessal2Module + ".wasm"];
        const share = Object.values(arrived).reduce((a, b) => a + b, 0) / total;
        if (total > 0 && !errorLine.hasChildNodes()) {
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
const wasmFile = window.tessal2Module + ".wasm";
const wasmArrives = fetched(wasmFile);
wasmArrives.catch(function () {});  // said already; the loader may not ask for it yet
progress.textContent = "Loading the viewer";
// Told to screen readers once at the start and once at the end, not at
// every percent of the progress shown.
const loading = document.getElementById("loading");
loading.textContent = "Loading the viewer";

var Module = {
  canvas: canvas,
  // Standard output: the program writes only its error line there.
  print: function (text) {
    if (text.startsWith("Error in ")) fail(text);
    else console.log(text);
  },
  printErr: function (text) { console.error(text); },
  // An abort before the viewer runs (a module that cannot start).
  onAbort: function (what) { notStarted(String(what)); },
  instantiateWasm: function (imports, receive) {
    wasmArrives
      .then((blob) => blob.arrayBuffer())
      .then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then(function (result) { receive(result.instance, result.module); },
        function (error) {
          if (errorLine.hasChildNodes()) return;  // a failed download, said already
          mismatched(`${wasmFile} does not fit its loader (${error.message})`);
        });
    return {};
  },
  // main has run up to its first yield: the window exists.
  postRun: [function () {
    running = true;
    progress.replaceChildren();
    loading.textContent = "The viewer is ready";
    drawMapOnceShown();
    offerSizesOnceShown();
    document.querySelector('link[rel="icon"]').href = "tessal2.png";
    Module._tessal2_pointer(at[0], at[1]);
  }],
};
// A link that is refused gives way to the address of the picture shown.
const start = linked();
if (start) at = start;
else if (location.hash.length > 1) history.replaceState(null, "", `#x=${at[0]}&y=${at[1]}`);
say();
placeMarker();
const jsFile = window.tessal2Module + ".js";
fetched(jsFile).then(function (blob) {
  const script = document.createElement("script");
  script.src = URL.createObjectURL(blob);
  script.onerror = function () { notLoaded(jsFile); };
  document.body.append(script);
}, function () {});
