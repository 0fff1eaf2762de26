// The pointer, fingers and keys on the picture.
import { arrowStep, choose, place, setView, show, showChosen } from "./place.js";
import { on, stillFor } from "./touch.js";
import { viewer } from "./viewer.js";
import { canvasPixel, gridPoint, maxLevel, stepped, wholeView } from "./view.js";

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
// The point of c under the pointer, in the view shown.
const pointOf = (event) => gridPoint(place.view(), ...pixelOf(event));
const inside = ([x, y]) => x >= 0 && x < canvas.width && y >= 0 && y < canvas.height;

// Zooms: in or out by two around a canvas pixel, or the centre's when none
// is given or it lies beyond the picture; c stays as chosen.  At the
// deepest level a zoom in does nothing and says so.
const zoomStatus = document.getElementById("zoom-status");
let lastPointer = null;  // the mouse's canvas pixel while it is over the picture
export function zoom(kind, pixel = lastPointer) {
  if (!viewer.running) return;
  const [x, y] = pixel && inside(pixel) ? pixel : [320, 240];
  const view = place.view();
  if (kind === 1 && view.z === maxLevel) {
    zoomStatus.textContent = "This is as close as the picture goes: 2^40 times.";
    return;
  }
  setView(kind === 0 ? wholeView : stepped(kind, view, x, y));
}
function sayZoom(view) {
  zoomStatus.textContent = view.z === 0 ? "" : `Zoomed in 2^${view.z} times.`;
}
place.whenViewed(sayZoom);
sayZoom(place.view());
// A mouse or a pen over the picture shows the c under it; leaving it with
// no button held shows the chosen c again.  A press captures the pointer,
// so that a drag goes on beyond the canvas as on the desktop, and its
// release chooses.  A finger shows the c under it and chooses where it
// lifts; other fingers are ignored until every finger has lifted, so that
// c does not jump between them.
const fingers = new Set();
let leader = null;
// Two fingers on the picture pinch: the view zooms by two around their
// centre each time their distance has doubled or halved (from the first
// √2 on); they choose no c, and the picture shows the chosen c until every
// finger has lifted.
const touches = new Map();  // pointer id: canvas position, in canvas pixels
let pinch = null;  // { start: distance, steps: zooms made }
function canvasPosition(event) {
  const box = canvas.getBoundingClientRect();
  return [(event.clientX - box.left) * canvas.width / box.width,
    (event.clientY - box.top) * canvas.height / box.height];
}
function pinchState() {
  const [a, b] = [...touches.values()];
  return { distance: Math.hypot(a[0] - b[0], a[1] - b[1]),
    centre: [Math.floor((a[0] + b[0]) / 2), Math.floor((a[1] + b[1]) / 2)] };
}
canvas.addEventListener("pointerdown", function (event) {
  if (event.pointerType === "touch") {
    // A finger beside the picture, given to it by the browser, scrolls.
    if (fingers.size === 0 && !on(canvas, event.clientX, event.clientY)) return;
    fingers.add(event.pointerId);
    touches.set(event.pointerId, canvasPosition(event));
    if (touches.size === 2 && !pinch) {
      pinch = { start: pinchState().distance, steps: 0 };
      showChosen();
    }
    if (leader === null) leader = event.pointerId;
    if (event.pointerId !== leader || pinch) return;
  } else if (event.button > 0) return;  // the other buttons do nothing here
  canvas.setPointerCapture(event.pointerId);
  show(pointOf(event));
});
// A drag that started on the picture goes on while the canvas holds the
// pointer; any other pointer with a button held (a text selection dragged
// across) is not the picture's and shows nothing.
const dragging = (event) => canvas.hasPointerCapture(event.pointerId);
canvas.addEventListener("pointermove", function (event) {
  if (event.pointerType !== "touch") lastPointer = pixelOf(event);
  if (event.pointerType === "touch" ? event.pointerId === leader && !pinch
    : fingers.size === 0 && (event.buttons === 0 || dragging(event))) {
    show(pointOf(event));
  }
});
canvas.addEventListener("pointerup", function (event) {
  if (event.pointerType !== "touch" && dragging(event)) {
    choose(pointOf(event));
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
  lastPointer = null;
  if (!overCanvas(event)) showChosen();
});
// Out of the window with no button held.
window.addEventListener("pointerout", function (event) {
  if (event.pointerType !== "touch" && event.relatedTarget === null && event.buttons === 0 &&
    !overCanvas(event)) showChosen();
});
canvas.addEventListener("pointermove", function (event) {
  if (event.pointerType !== "touch" || !touches.has(event.pointerId)) return;
  touches.set(event.pointerId, canvasPosition(event));
  if (!pinch || touches.size !== 2) return;
  const { distance, centre } = pinchState();
  const target = Math.round(Math.log2(Math.max(distance, 1) / Math.max(pinch.start, 1)));
  while (pinch.steps < target) { zoom(1, centre); ++pinch.steps; }
  while (pinch.steps > target) { zoom(-1, centre); --pinch.steps; }
});
// A finger may lift anywhere, off the canvas too.
for (const type of ["pointerup", "pointercancel"]) {
  window.addEventListener(type, function (event) {
    if (event.pointerType !== "touch") return;
    touches.delete(event.pointerId);
    if (pinch) {
      fingers.delete(event.pointerId);
      if (fingers.size === 0) {
        leader = null;
        pinch = null;
        touches.clear();
      }
      return;
    }
    if (event.pointerId === leader) {
      // Where it lifts on the picture: never a pixel outside it.
      if (type === "pointerup" && on(canvas, event.clientX, event.clientY)) choose(pointOf(event));
      else showChosen();  // the browser took the touch, or it lifted beside
    }
    fingers.delete(event.pointerId);
    if (fingers.size === 0) leader = null;
  }, true);
}
// Keys on the focused canvas: the arrows move c by a pixel of the view,
// with Shift by a cell of 8; + (or =) and - zoom around the pointer (the
// centre when it is not over the picture), Home shows the whole plane; no
// other key does anything there but what it does on any page (Tab moves
// on).  SDL, which would take Tab, sees none.
window.addEventListener("keydown", function (event) {
  if (event.target !== canvas) return;
  event.stopPropagation();
  if (!event.altKey && !event.ctrlKey && !event.metaKey) {
    const kind = { "+": 1, "=": 1, "-": -1, Home: 0 }[event.key];
    if (kind !== undefined) {
      event.preventDefault();
      return void zoom(kind);
    }
  }
  // From the picture on screen: its pixel in the view, kept inside it.
  const view = place.view();
  const from = canvasPixel(view, place.shown()).map((n, i) =>
    Math.min(i === 0 ? canvas.width - 1 : canvas.height - 1, Math.max(0, n)));
  const to = arrowStep(event, from, canvas.width, canvas.height);
  if (!to) return;
  event.preventDefault();  // the arrows do not scroll the page from here
  choose(gridPoint(view, to[0], to[1]), "keys");
}, true);
// Ctrl+wheel, and a trackpad's pinch (which browsers send as one), zoom
// around the pointer: a notch of a mouse's wheel (100 pixels, or 3 lines)
// a step, a trackpad's small turns added up.  The plain wheel scrolls the
// page, as over any picture in a page: SDL's own handler, which would
// prevent that, sees no wheel (this one comes first on the canvas).
let wheelTurn = 0;
canvas.addEventListener("wheel", function (event) {
  event.stopImmediatePropagation();
  if (!event.ctrlKey) return;
  event.preventDefault();  // not the browser's zoom of the page
  const perNotch = event.deltaMode === 1 ? 3 : event.deltaMode === 2 ? 1 : 100;
  wheelTurn = Math.max(-64, Math.min(64, wheelTurn - event.deltaY / perNotch));
  const pixel = pixelOf(event);
  while (wheelTurn >= 1) { --wheelTurn; zoom(1, pixel); }
  while (wheelTurn <= -1) { ++wheelTurn; zoom(-1, pixel); }
}, { passive: false });
for (const id of ["zoom-in", "zoom-out", "zoom-whole"]) {
  document.getElementById(id).addEventListener("click", function () {
    zoom({ "zoom-in": 1, "zoom-out": -1, "zoom-whole": 0 }[id], null);
  });
}
// (SDL also takes a mouse entering or leaving the canvas for a motion to
// where it crossed the edge.)
for (const type of ["keyup", "keypress", "mousemove", "mouseenter", "mouseleave", "touchend",
  "touchcancel"]) {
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
