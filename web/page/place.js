// The pixel that picks c: the one shown (under the pointer, a preview) and
// the one chosen (by a click, a tap, the map, a key, a link), which the
// address, the history and Save keep.
import { viewer } from "./viewer.js";
import { yields } from "./yields.js";

// Without a link, a picture worth seeing first: c = -0.8 + 0.15625i.
export const firstPlace = [192, 265];

// An arrow key's step from cell [u, v] of a grid of `width` x `height` cells
// (one cell, 8 with Shift), kept inside the grid; null for any other key,
// or one with Alt, Ctrl or Meta, which stays the browser's.
export function arrowStep(event, [u, v], width, height) {
  const step = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
  if (!step || event.altKey || event.ctrlKey || event.metaKey) return null;
  const by = event.shiftKey ? 8 : 1;
  const inside = (n, size) => Math.min(size - 1, Math.max(0, n));
  return [inside(u + step[0] * by, width), inside(v + step[1] * by, height)];
}

// The pixel of an address (#x=X&y=Y), or null for none or a malformed one.
export function linked(hash = location.hash) {
  const fields = new URLSearchParams(hash.slice(1));
  const x = fields.get("x"), y = fields.get("y");
  const whole = (v) => v !== null && /^-?[0-9]{1,10}$/.test(v) &&
    Math.abs(Number(v)) <= 2147483647;
  return whole(x) && whole(y) ? [Number(x), Number(y)] : null;
}
const address = ([x, y]) => `#x=${x}&y=${y}`;

let shown = firstPlace.slice();
let chosen = firstPlace.slice();
const listeners = [];
export const place = {
  shown: () => shown.slice(),
  chosen: () => chosen.slice(),
  // f(pixel) whenever the picture shown changes.
  whenShown(f) { listeners.push(f); },
};

// The picture of (x, y), until something else is shown or chosen.
export function show(x, y) {
  if (x === shown[0] && y === shown[1]) return;
  shown = [x, y];
  viewer.pointer(x, y);
  yields.stir();
  for (const f of listeners) f(shown.slice());
}
// Back to the chosen picture (the pointer left the canvas).
export function showChosen() { show(chosen[0], chosen[1]); }

// History: each choice is an entry, but a run of keys (steps less than a
// second apart) is one, its address following the c on screen within 100 ms
// of each key.  Browsers allow about 100 writes of the address in 10 s: a
// write goes at once when the last was 100 ms ago or more, else one waits.
// A waiting write goes before the page is left or Back or Forward leave
// the entry, so that the entry keeps the last step.
let run = null;  // { name, last: time }
let lastWrite = -Infinity;
let pending = null;  // the waiting write's timer
function write() {
  pending = null;
  lastWrite = performance.now();
  history.replaceState(null, "", address(chosen));
}
function writeSoon() {
  if (pending !== null) return;
  const wait = lastWrite + 100 - performance.now();
  if (wait <= 0) write();
  else pending = window.setTimeout(write, wait);
}
function flush() {
  if (pending === null) return;
  clearTimeout(pending);
  write();
}
// `how`: "entry" (a click, a tap, a place on the map), "none" (the address
// already says it: a link, Back, Forward), or a run's name.
export function choose(x, y, how = "entry") {
  const now = performance.now();
  const goesOn = run !== null && run.name === how && now - run.last < 1000;
  if (!goesOn) {
    // The run's entry gets its last step, unless Back or Forward have left
    // it already (then its write went before they did, where it could).
    if (how !== "none") {
      flush();
    } else if (pending !== null) {
      clearTimeout(pending);
      pending = null;
    }
    run = null;
  }
  const changed = x !== chosen[0] || y !== chosen[1];
  chosen = [x, y];
  show(x, y);
  if (how === "none") return;
  if (goesOn) {
    run.last = now;
    writeSoon();
    return;
  }
  if (how !== "entry" && changed) run = { name: how, last: now };
  if (changed) {
    history.pushState(null, "", address(chosen));
    lastWrite = performance.now();  // the write's own time, after the picture's
  }
}
window.addEventListener("pagehide", flush);
document.addEventListener("visibilitychange", function () { if (document.hidden) flush(); });
// Where the browser tells of Back, Forward or a reload before they happen
// (the Navigation API), the waiting write goes first into the entry being
// left.  A write would end the navigation in progress: a traversal is
// held, the write made, and the traversal asked for again; a reload is
// asked for again after the write.
if (window.navigation) {
  window.navigation.addEventListener("navigate", function (event) {
    if (pending === null) return;
    if (event.navigationType === "traverse" && event.cancelable) {
      const key = event.destination.key;
      event.preventDefault();
      flush();
      window.setTimeout(function () {
        const traversal = window.navigation.traverseTo(key);
        traversal.committed.catch(function () {});
        traversal.finished.catch(function () {});
      }, 0);
    } else if (event.navigationType === "reload") {
      flush();
      location.reload();
    }
  });
}

// The opening picture: the address's, or the first place; a link that is
// refused gives way to the address of the picture shown.
{
  const start = linked();
  if (start) chosen = shown = start;
  else if (location.hash.length > 1) history.replaceState(null, "", address(chosen));
}
// A place link, Back and Forward: the address's pixel, chosen.  The entry
// without an address is the opening picture's.
function followAddress() {
  const target = linked();
  if (target) return void choose(target[0], target[1], "none");
  if (location.hash.length > 1) return void history.replaceState(null, "", address(chosen));  // refused
  choose(firstPlace[0], firstPlace[1], "none");
}
window.addEventListener("hashchange", followAddress);
window.addEventListener("popstate", followAddress);
