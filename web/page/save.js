// Save picture, at the window's size or larger, of the chosen c.
import { place } from "./place.js";
import { at, samePoint, sameView, wholeView } from "./view.js";
import { viewer } from "./viewer.js";
import { yields } from "./yields.js";

const saveButton = document.getElementById("save");
const saveSize = document.getElementById("save-size");
const saveCancel = document.getElementById("save-cancel");
const saveProgress = document.getElementById("save-progress");
const saveStatus = document.getElementById("save-status");

function download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  window.setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
}
function pictureName(point, view, scale) {
  // As the desktop names it: c in the view's grid (in its own where it is
  // finer), and the view where it is not the whole window's.
  const size = scale === 1 ? "" : `-${640 * scale}x${480 * scale}`;
  const level = Math.max(point[2], view.z);
  const [x, y] = at(point, level);
  if (point[2] === 0 && sameView(view, wholeView)) return `tessal2-x${x}-y${y}${size}.png`;
  return `tessal2-x${x}-y${y}${level !== view.z ? `-cz${level}` : ""}-z${view.z}-vx${view.vx}` +
    `-vy${view.vy}${size}.png`;
}

// A canvas of that size that this browser really holds: beyond its limits
// (a phone's, often 16.7 million pixels) a canvas stays blank.
function sheetOf(width, height) {
  const sheet = document.createElement("canvas");
  sheet.width = width;
  sheet.height = height;
  const context = sheet.getContext("2d", { willReadFrequently: true });
  if (!context) return null;
  context.fillStyle = "#fff";
  context.fillRect(width - 1, height - 1, 1, 1);
  if (context.getImageData(width - 1, height - 1, 1, 1).data[3] !== 255) return null;
  return { sheet, context };
}
// Only the sizes the canvas can hold are offered, tried when someone
// reaches for them: a moment's allocation of up to 79 MB, which would
// otherwise hold up the page as it loads.
function offerSizes() {
  if (saveSize.dataset.offered) return;
  for (const option of [...saveSize.options].reverse()) {
    const scale = Number(option.value);
    if (scale === 1) continue;
    const held = sheetOf(640 * scale, 480 * scale);
    if (held) {
      held.sheet.width = held.sheet.height = 0;  // its memory back
      break;  // the smaller ones fit too
    }
    option.remove();
  }
  saveSize.dataset.offered = "yes";
}

// The picture as the program holds it, when it is the chosen c's and
// complete, as a PNG of its exact pixels, at once: nothing shown or chosen
// afterwards can change it.
function saveShown(point, view) {
  const bytes = viewer.pixels();
  const image = new ImageData(640, 480);
  for (let i = 0; i < bytes.length; i += 4) {  // blue, green, red, alpha
    image.data[i] = bytes[i + 2];
    image.data[i + 1] = bytes[i + 1];
    image.data[i + 2] = bytes[i];
    image.data[i + 3] = 255;
  }
  const sheet = document.createElement("canvas");
  sheet.width = 640;
  sheet.height = 480;
  sheet.getContext("2d").putImageData(image, 0, 0);
  const name = pictureName(point, view, 1);
  sheet.toBlob(function (blob) {
    download(blob, name);
    saveStatus.textContent = `Saved ${name}`;
  }, "image/png");
}

// A picture computed apart: at the window's size when the picture shown is
// not yet the chosen c's complete one, or larger, the window's plane
// sampled `scale` times finer; in a worker by the dense module (fetched the
// first time), band by band into a canvas, then encoded by the browser.
let saving = null;  // the save in progress: { worker, cancelled }
function saveDense(point, view, scale, done) {
  const width = 640 * scale, height = 480 * scale;
  const held = sheetOf(width, height);
  if (!held) return void done(`This browser cannot hold a picture of ${width} × ${height}.`);
  const module = window.tessal2Module.replace("tessal2", "tessal2-dense");
  const worker = new Worker(`tessal2-dense-worker.js?module=${module}`);
  const job = { worker, cancelled: false };
  saving = job;
  const failed = function (why) {
    if (job.cancelled) return;  // said already (an abort is also an error)
    job.cancelled = true;
    worker.terminate();
    held.sheet.width = held.sheet.height = 0;
    console.error(`The picture could not be computed: ${why}`);
    done("The picture could not be computed: its files did not download from this site. " +
      "Check the connection and try again.");
  };
  worker.onerror = function (event) {
    event.preventDefault();
    failed(event.message || "the worker did not start");
  };
  worker.onmessage = function ({ data }) {
    if (job.cancelled) return;
    if (data.failed) return void failed(data.failed);
    if (data.band) {
      held.context.putImageData(new ImageData(new Uint8ClampedArray(data.band), data.width, data.rows),
        0, data.top);
      saveProgress.value = (data.top + data.rows) / data.height;
      return;
    }
    worker.terminate();
    saveStatus.textContent = `Encoding the picture of ${width} × ${height} as PNG`;
    held.sheet.toBlob(function (blob) {
      held.sheet.width = held.sheet.height = 0;
      if (job.cancelled) return;
      if (!blob) return void done(`This browser could not encode a picture of ${width} × ${height}.`);
      download(blob, pictureName(point, view, scale));
      done(`Saved ${pictureName(point, view, scale)}`);
    }, "image/png");
  };
  worker.postMessage({ point, view, scale });
}

function endSave(said = "") {
  const hadFocus = document.activeElement === saveCancel;
  saving = null;
  saveButton.disabled = false;
  saveSize.disabled = false;
  saveCancel.hidden = true;
  saveProgress.hidden = true;
  saveStatus.textContent = said;
  if (hadFocus) saveButton.focus();
}
for (const type of ["focus", "pointerdown"]) saveSize.addEventListener(type, offerSizes);
saveButton.addEventListener("click", function () {
  if (!viewer.running || saving) return;
  offerSizes();
  const scale = Number(saveSize.value);
  // The chosen c and the view at the moment of the click, whatever comes
  // after.
  const point = place.chosen();
  const view = place.view();
  if (scale === 1 && samePoint(point, place.shown()) && yields.complete()) {
    return void saveShown(point, view);
  }
  const hadFocus = document.activeElement === saveButton;
  saveButton.disabled = true;
  saveSize.disabled = true;
  saveCancel.hidden = false;
  saveProgress.hidden = false;
  saveProgress.value = 0;
  saveStatus.textContent = `Computing the picture of ${640 * scale} × ${480 * scale}`;
  if (hadFocus) saveCancel.focus();  // the disabled button would drop it
  saveDense(point, view, scale, endSave);
});
saveCancel.addEventListener("click", function () {
  if (!saving) return;
  saving.cancelled = true;
  saving.worker.terminate();
  endSave("Saving cancelled");
});

// Save waits for the viewer's first picture, and says so.
export function offerSave() {
  yields.whenComplete(function () {
    saveButton.disabled = false;
    saveStatus.dataset.said = "picture";
    saveStatus.textContent = "";
  });
}
