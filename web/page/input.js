// The pointer, fingers and keys on the picture.
import { arrowStep, choose, place, show, showChosen } from "./place.js";
import { on, stillFor } from "./touch.js";

// Reported to the viewer as the canvas pixel under them, whatever the
// canvas's CSS size.  SDL's own handlers are kept from these events: their
// conversion of a scaled position, and of a touch, lands a pixel off on
// some rows.
const canvas = document.getElementById("canvas");
function pixelOf(event) {
  const box = canvas.getBoundingClientRect();
  return [Math.floor((event.clientX - box.left) * canvas.width / box.width),
    Math.floor((event.clientY - box.top) * canvas.height / box.height)];
}
// A mouse or a pen over the picture shows the c under it; leaving it with
// no button held shows the chosen c again.  A press captures the pointer,
// so that a drag goes on beyond the canvas as on the desktop, and its
// release chooses.  A finger shows the c under it and chooses where it
// lifts; other fingers are ignored until every finger has lifted, so that
// c does not jump between them.
const fingers = new Set();
let leader = null;
canvas.addEventListener("pointerdown", function (event) {
  if (event.pointerType === "touch") {
    // A finger beside the picture, given to it by the browser, scrolls.
    if (fingers.size === 0 && !on(canvas, event.clientX, event.clientY)) return;
    fingers.add(event.pointerId);
    if (leader === null) leader = event.pointerId;
    if (event.pointerId !== leader) return;
  } else if (event.button > 0) return;  // the other buttons do nothing here
  canvas.setPointerCapture(event.pointerId);
  show(...pixelOf(event));
});
// A drag that started on the picture goes on while the canvas holds the
// pointer; any other pointer with a button held (a text selection dragged
// across) is not the picture's and shows nothing.
const dragging = (event) => canvas.hasPointerCapture(event.pointerId);
canvas.addEventListener("pointermove", function (event) {
  if (event.pointerType === "touch" ? event.pointerId === leader
    : fingers.size === 0 && (event.buttons === 0 || dragging(event))) {
    show(...pixelOf(event));
  }
});
canvas.addEventListener("pointerup", function (event) {
  if (event.pointerType !== "touch" && dragging(event)) {
    choose(...pixelOf(event));
  }
});
// Whenever the pointer is not over the picture and no drag of the picture
// goes on, the chosen picture is shown.  (Chromium also sends a leave, with
// no related target, to a pointer that rests over the canvas while nothing
// moves: a leave at a point of the canvas that is in view and on top there
// does not count.  One through an edge scrolled out of view counts.)
function overCanvas(event) {
  const [x, y] = [event.clientX, event.clientY];
  const [px, py] = pixelOf(event);
  return px >= 0 && px < canvas.width && py >= 0 && py < canvas.height &&
    x >= 0 && y >= 0 && x < window.innerWidth && y < window.innerHeight &&
    document.elementFromPoint(x, y) === canvas;
}
canvas.addEventListener("pointerleave", function (event) {
  if (event.pointerType === "touch" || dragging(event)) return;
  if (!overCanvas(event)) showChosen();
});
// Out of the window with no button held.
window.addEventListener("pointerout", function (event) {
  if (event.pointerType !== "touch" && event.relatedTarget === null && event.buttons === 0 &&
    !overCanvas(event)) showChosen();
});
// A finger may lift anywhere, off the canvas too.
for (const type of ["pointerup", "pointercancel"]) {
  window.addEventListener(type, function (event) {
    if (event.pointerType !== "touch") return;
    if (event.pointerId === leader) {
      // Where it lifts on the picture: never a pixel outside it.
      if (type === "pointerup" && on(canvas, event.clientX, event.clientY)) choose(...pixelOf(event));
      else showChosen();  // the browser took the touch, or it lifted beside
    }
    fingers.delete(event.pointerId);
    if (fingers.size === 0) leader = null;
  }, true);
}
// Keys on the focused canvas: the arrows move the pixel by one, with
// Shift by a cell of 8; no other key does anything there but what it does
// on any page (Tab moves on).  SDL, which would take Tab, sees none.
window.addEventListener("keydown", function (event) {
  if (event.target !== canvas) return;
  event.stopPropagation();
  // From the picture on screen.
  const to = arrowStep(event, place.shown(), canvas.width, canvas.height);
  if (!to) return;
  event.preventDefault();  // the arrows do not scroll the page from here
  choose(to[0], to[1], "keys");
}, true);
// (SDL also takes a mouse entering or leaving the canvas for a motion to
// where it crossed the edge, and the wheel, whose default it prevents: the
// wheel over the picture scrolls the page, as over any picture in a page.)
for (const type of ["keyup", "keypress", "mousemove", "mouseenter", "mouseleave", "touchend",
  "touchcancel", "wheel"]) {
  window.addEventListener(type, function (event) {
    if (event.target === canvas) event.stopPropagation();
  }, { capture: true, passive: true });
}
const keepStill = stillFor(canvas);
for (const type of ["touchstart", "touchmove"]) {
  window.addEventListener(type, function (event) {
    if (event.target !== canvas) return;
    event.stopPropagation();
    keepStill(event);
  }, { capture: true, passive: false });
}
