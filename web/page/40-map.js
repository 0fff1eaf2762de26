// The map of c and its marker.
// A part of the page's script: script/build-web joins web/page/ into index.html in name order.

// The map of c: pixel (u, v) stands for the c of canvas pixel (2u, 2v).
// The program computes it, a few rows between passes once the first
// picture is complete, so that neither the first picture nor the passes
// wait for it; the marker shows c over it.
const mapCanvas = document.getElementById("map");
const mapMarker = document.getElementById("map-marker");
function placeMarker() {
  const u = Math.floor(at[0] / 2), v = Math.floor(at[1] / 2);
  mapMarker.hidden = !(u >= 0 && u < mapCanvas.width && v >= 0 && v < mapCanvas.height);
  mapMarker.style.left = `${((u + 0.5) * 100) / mapCanvas.width}%`;
  mapMarker.style.top = `${((v + 0.5) * 100) / mapCanvas.height}%`;
}
let mapRows = 0;
let mapStarted = 0;
function drawMap() {
  if (!running) return;
  if (mapRows === 0) mapStarted = performance.now();
  const rows = Math.min(12, mapCanvas.height - mapRows);
  const image = new ImageData(mapCanvas.width, rows);
  for (let k = 0; k < rows; ++k) {
    const row = Module._tessal2_map_row(mapRows + k);
    image.data.set(Module.HEAPU8.subarray(row, row + mapCanvas.width * 4), k * mapCanvas.width * 4);
  }
  mapCanvas.getContext("2d").putImageData(image, 0, mapRows);
  mapRows += rows;
  mapCanvas.dataset.rows = mapRows;
  if (mapRows < mapCanvas.height) yields.later(drawMap, 4);
  else mapCanvas.dataset.ms = (performance.now() - mapStarted).toFixed(1);
}
function drawMapOnceShown() {
  if (!yields.complete()) return void yields.later(drawMapOnceShown, 50);
  drawMap();
}
// A press, a pen or a finger on the map picks c, and a drag goes on
// picking beyond it, as on the picture.
function reportMap(event) {
  const box = mapCanvas.getBoundingClientRect();
  pick(2 * Math.floor((event.clientX - box.left) * mapCanvas.width / box.width),
    2 * Math.floor((event.clientY - box.top) * mapCanvas.height / box.height));
}
mapCanvas.addEventListener("pointerdown", function (event) {
  if (!event.isPrimary) return;
  mapCanvas.setPointerCapture(event.pointerId);
  reportMap(event);
});
mapCanvas.addEventListener("pointermove", function (event) {
  if (event.isPrimary && mapCanvas.hasPointerCapture(event.pointerId)) reportMap(event);
});
