// The map of c: the Mandelbrot set over the plane of c, a marker at the c
// shown, and a press, a finger or the keys on it choosing c.
import { arrowStep, choose, place, show, showChosen } from "./place.js";
import { on, stillFor } from "./touch.js";
import { viewer } from "./viewer.js";
import { yields } from "./yields.js";

// Map pixel (u, v) stands for the c of canvas pixel (2u, 2v).  The program
// computes it, a few rows between passes once the first picture is
// complete, so that neither the first picture nor the passes wait for it.
const mapCanvas = document.getElementById("map");
const mapMarker = document.getElementById("map-marker");
const { width, height } = mapCanvas;

// The map pixel of a point of c.
const mapPixel = ([x, y, level]) => [Math.floor(x / 2 ** level / 2), Math.floor(y / 2 ** level / 2)];
function placeMarker(point) {
  const [u, v] = mapPixel(point);
  mapMarker.hidden = !(u >= 0 && u < width && v >= 0 && v < height);
  mapMarker.style.left = `${((u + 0.5) * 100) / width}%`;
  mapMarker.style.top = `${((v + 0.5) * 100) / height}%`;
}
placeMarker(place.shown());
place.whenShown(placeMarker);

// Until its rows come, the map is grey stripes: not yet computed, never the
// black that means c's Julia set is connected.
{
  // Kept in memory (willReadFrequently is the standard way to ask): its
  // rows then arrive without an upload to the GPU each, which in Chromium
  // holds the page's thread until the GPU has drawn the ones before.
  const context = mapCanvas.getContext("2d", { willReadFrequently: true });
  context.fillStyle = "#3c3c3c";
  context.fillRect(0, 0, width, height);
  context.fillStyle = "#585858";
  for (let k = -height; k < width; k += 12) {
    context.beginPath();
    context.moveTo(k, height);
    context.lineTo(k + height, 0);
    context.lineTo(k + height + 6, 0);
    context.lineTo(k + 6, height);
    context.fill();
  }
}
let rows = 0;
let started = 0;
function drawRows() {
  if (!viewer.running) return;
  if (rows === 0) started = performance.now();
  // A few rows a task, so that none holds up the page for long.
  const count = Math.min(4, height - rows);
  const image = new ImageData(width, count);
  for (let k = 0; k < count; ++k) image.data.set(viewer.mapRow(rows + k), k * width * 4);
  mapCanvas.getContext("2d").putImageData(image, 0, rows);
  rows += count;
  mapCanvas.dataset.rows = rows;
  if (rows < height) window.setTimeout(drawRows, 4);
  else mapCanvas.dataset.ms = (performance.now() - started).toFixed(1);
}
export function drawMapOnceShown() { yields.whenComplete(drawRows); }

// A press, a pen or a finger shows the c under it, a drag goes on beyond
// the map as on the picture, and the release chooses.
function pointOf(event) {
  const box = mapCanvas.getBoundingClientRect();
  return [2 * Math.floor((event.clientX - box.left) * width / box.width),
    2 * Math.floor((event.clientY - box.top) * height / box.height), 0];
}
mapCanvas.addEventListener("pointerdown", function (event) {
  if (!event.isPrimary || event.button > 0) return;
  // A finger beside the map, given to it by the browser, scrolls.
  if (event.pointerType === "touch" && !on(mapCanvas, event.clientX, event.clientY)) return;
  mapCanvas.setPointerCapture(event.pointerId);
  show(pointOf(event));
});
mapCanvas.addEventListener("pointermove", function (event) {
  if (event.isPrimary && mapCanvas.hasPointerCapture(event.pointerId)) show(pointOf(event));
});
mapCanvas.addEventListener("pointerup", function (event) {
  if (!event.isPrimary || !mapCanvas.hasPointerCapture(event.pointerId)) return;
  // A finger chooses only where it lifts on the map (the browser may have
  // given it a touch that came down beside it).
  if (event.pointerType === "touch" && !on(mapCanvas, event.clientX, event.clientY)) showChosen();
  else choose(pointOf(event));
});
mapCanvas.addEventListener("pointercancel", showChosen);
const keepStill = stillFor(mapCanvas);
for (const type of ["touchstart", "touchmove"]) mapCanvas.addEventListener(type, keepStill, { passive: false });

// Keys on the focused map: the arrows move c by one map pixel (two canvas
// pixels), with Shift by 8.
mapCanvas.addEventListener("keydown", function (event) {
  const to = arrowStep(event, mapPixel(place.shown()), width, height);
  if (!to) return;
  event.preventDefault();
  choose([2 * to[0], 2 * to[1], 0], "map keys");
});
