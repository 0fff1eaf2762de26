// The pointer, fingers, keys and links on the picture.
// A part of the page's script: script/build-web joins web/page/ into index.html in name order.

// The pointer and fingers, reported to the viewer as the canvas pixel
// under them, whatever the canvas's CSS size.  SDL's own handlers are kept
// from these events: their conversion of a scaled position, and of a
// touch, lands a pixel off on some rows.  A press captures the pointer, so
// that a drag goes on reporting beyond the canvas, as on the desktop.
function report(event) {
  const box = canvas.getBoundingClientRect();
  pick(Math.floor((event.clientX - box.left) * canvas.width / box.width),
    Math.floor((event.clientY - box.top) * canvas.height / box.height));
}
// The first finger down picks c; other fingers are ignored until every
// finger has lifted, so that c does not jump between them.
const fingers = new Set();
let leader = null;
canvas.addEventListener("pointerdown", function (event) {
  if (event.pointerType === "touch") {
    fingers.add(event.pointerId);
    if (leader === null) leader = event.pointerId;
    if (event.pointerId !== leader) return;
  }
  canvas.setPointerCapture(event.pointerId);
  report(event);
});
canvas.addEventListener("pointermove", function (event) {
  if (event.pointerType === "touch" ? event.pointerId === leader : fingers.size === 0) {
    report(event);
  }
});
// A finger may lift anywhere, off the canvas too.
for (const type of ["pointerup", "pointercancel"]) {
  window.addEventListener(type, function (event) {
    if (event.pointerType !== "touch") return;
    fingers.delete(event.pointerId);
    if (fingers.size === 0) leader = null;
  }, true);
}
// Keys on the focused canvas: the arrows move the pixel by one, with
// Shift by a cell of 8; no other key does anything there but what it does
// on any page (Tab moves on).  SDL, which would take Tab, sees none.
const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
window.addEventListener("keydown", function (event) {
  if (event.target !== canvas) return;
  event.stopPropagation();
  const step = steps[event.key];
  if (!step || event.altKey || event.ctrlKey || event.metaKey) return;
  event.preventDefault();  // the arrows do not scroll the page from here
  const by = event.shiftKey ? 8 : 1;
  const inside = (v, size) => Math.min(size - 1, Math.max(0, v));
  pick(inside(at[0] + step[0] * by, canvas.width), inside(at[1] + step[1] * by, canvas.height));
}, true);
for (const type of ["keyup", "keypress", "mousemove", "touchstart", "touchmove", "touchend",
  "touchcancel"]) {
  window.addEventListener(type, function (event) {
    if (event.target === canvas) event.stopPropagation();
  }, true);
}
window.addEventListener("hashchange", function () {
  const place = linked();
  if (!place) history.replaceState(null, "", `#x=${at[0]}&y=${at[1]}`);  // refused
  else if (place[0] !== at[0] || place[1] !== at[1]) pick(place[0], place[1]);
});
