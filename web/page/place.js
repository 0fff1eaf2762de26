// The point that picks c: the one shown (under the pointer, a preview) and
// the one chosen (by a click, a tap, the map, a key, a link), and the view,
// which the address, the history and Save keep.
import { viewer } from "./viewer.js";
import { at, centred, maxLevel, normal, samePoint, sameView, stepped, wholeView } from "./view.js";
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

// The place of an address, { point, view }, or null for none or a
// malformed one.  #x=X&y=Y is window pixel (X, Y) in the whole view; a
// zoomed one adds its view, z=N&vx=OX&vy=OY (X, Y then in its grid), and
// cz=L where c is finer than the view.
export function linked(hash = location.hash) {
  const fields = new URLSearchParams(hash.slice(1));
  const get = (name) => fields.get(name);
  const whole = (v, digits, limit) => v !== null && new RegExp(`^-?[0-9]{1,${digits}}$`).test(v) &&
    Math.abs(Number(v)) <= limit;
  const level = (v) => v !== null && /^[0-9]{1,2}$/.test(v) && Number(v) <= maxLevel;
  const [x, y, z, vx, vy, cz] = ["x", "y", "z", "vx", "vy", "cz"].map(get);
  if (z === null && vx === null && vy === null && cz === null) {
    return whole(x, 10, 2147483647) && whole(y, 10, 2147483647)
      ? { point: [Number(x), Number(y), 0], view: wholeView } : null;
  }
  const big = 2 ** 52;
  if (!level(z === null ? "0" : z) || (cz !== null && !level(cz)) || !whole(x, 16, big) ||
    !whole(y, 16, big) || (vx === null) !== (vy === null) ||
    (vx !== null && (!whole(vx, 16, big) || !whole(vy, 16, big)))) return null;
  const n = Number(z ?? 0), l = cz === null ? n : Number(cz);
  if (l < n) return null;
  const view = vx === null ? centred(n) : { z: n, vx: Number(vx), vy: Number(vy) };
  return { point: normal([Number(x), Number(y), l]), view };
}
function address(point, view) {
  if (point[2] === 0 && sameView(view, wholeView)) return `#x=${point[0]}&y=${point[1]}`;
  const level = Math.max(point[2], view.z);
  const [x, y] = at(point, level);
  return `#x=${x}&y=${y}&z=${view.z}&vx=${view.vx}&vy=${view.vy}` +
    (level !== view.z ? `&cz=${level}` : "");
}

let shown = [...firstPlace, 0];
let chosen = [...firstPlace, 0];
let view = wholeView;
const listeners = [];
const viewListeners = [];
export const place = {
  shown: () => shown.slice(),
  chosen: () => chosen.slice(),
  view: () => ({ ...view }),
  // f(point) whenever the picture shown changes; f(view) when the view does.
  whenShown(f) { listeners.push(f); },
  whenViewed(f) { viewListeners.push(f); },
};

// The picture of a point, until something else is shown or chosen.
export function show(point) {
  if (samePoint(point, shown)) return;
  shown = point.slice();
  viewer.show(shown, view);
  yields.stir();
  for (const f of listeners) f(shown.slice());
}
// Back to the chosen picture (the pointer left the canvas).
export function showChosen() { show(chosen); }
// The picture of what is shown, again: the module has started.
export function showAgain() { viewer.show(shown, view); }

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
  history.replaceState(null, "", address(chosen, view));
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
export function choose(point, how = "entry") {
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
  const changed = !samePoint(point, chosen);
  chosen = point.slice();
  show(chosen);
  if (how === "none") return;
  if (goesOn) {
    run.last = now;
    writeSoon();
    return;
  }
  if (how !== "entry" && changed) run = { name: how, last: now };
  if (changed) {
    history.pushState(null, "", address(chosen, view));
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

// A new view, c kept: the picture shows it at once, and the address of the
// entry in history says it (a zoom adds no entry).
export function setView(next, how = "zoom") {
  if (sameView(next, view)) return;
  view = { ...next };
  viewer.show(shown, view);
  yields.stir();
  for (const f of viewListeners) f({ ...view });
  if (how !== "none") writeSoon();
}

// The opening picture: the address's, or the first place; a link that is
// refused gives way to the address of the picture shown.
{
  const start = linked();
  if (start) {
    chosen = start.point.slice();
    shown = start.point.slice();
    view = start.view;
  } else if (location.hash.length > 1) history.replaceState(null, "", address(chosen, view));
}
// Once the module runs: a linked view beyond the plane's limits is moved
// within them, and the address says so.
export function settleView() {
  const limited = stepped(0, view);
  if (!sameView(limited, view)) setView(limited);
}
// A place link, Back and Forward: the address's picture, chosen.  The entry
// without an address is the opening picture's.
function followAddress() {
  const target = linked();
  if (target) {
    const limited = stepped(0, target.view);
    setView(limited, sameView(limited, target.view) ? "none" : "zoom");
    return void choose(target.point, "none");
  }
  if (location.hash.length > 1) return void history.replaceState(null, "", address(chosen, view));  // refused
  setView(wholeView, "none");
  choose([...firstPlace, 0], "none");
}
window.addEventListener("hashchange", followAddress);
window.addEventListener("popstate", followAddress);
