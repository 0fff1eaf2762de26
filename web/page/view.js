// The view: the window's plane sampled 2^z times finer, seen through the
// 640 x 480 canvas from pixel (vx, vy) of that grid; and points of c, grid
// points [x, y, level].  Numbers stay exact integers (below 2^53).  Every
// step of a view (zooming in and out around a pixel, a move, the plane's
// limits) and every c is the program's own arithmetic, asked of the module.
import { viewer } from "./viewer.js";

export const maxLevel = 40;
export const wholeView = Object.freeze({ z: 0, vx: 0, vy: 0 });
// The view at a level centred where the whole view is.
export const centred = (z) => ({ z, vx: 320 * (2 ** z - 1), vy: 240 * (2 ** z - 1) });
export const sameView = (a, b) => a.z === b.z && a.vx === b.vx && a.vy === b.vy;
export const samePoint = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

// A point in its coarsest level, as the program keeps it, so that equal
// points are equal arrays.
export function normal([x, y, level]) {
  while (level > 0 && x % 2 === 0 && y % 2 === 0) {
    x /= 2;
    y /= 2;
    --level;
  }
  return [x + 0, y + 0, level];  // (+ 0: no -0)
}
// The point of canvas pixel (px, py) in a view.
export const gridPoint = (view, px, py) => normal([view.vx + px, view.vy + py, view.z]);
// The canvas pixel of a point (the one it lies in, where it is finer).
export function canvasPixel(view, [x, y, level]) {
  const f = 2 ** (view.z - level);
  return [Math.floor(x * f) - view.vx, Math.floor(y * f) - view.vy];
}
// The point's coordinates at a level at least its own.
export const at = ([x, y, level], to) => [x * 2 ** (to - level), y * 2 ** (to - level)];

// The view zoomed in (kind 1) or out (-1) around canvas pixel (px, py),
// moved by (px, py) (kind 2), or kept within the plane (0).
export function stepped(kind, view, px = 0, py = 0) {
  return viewer.running ? viewer.viewStep(kind, view, px, py) : { ...view };
}
