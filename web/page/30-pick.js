// The pixel that picks c: the link, the first place, and the viewer told.
// A part of the page's script: script/build-web joins web/page/ into index.html in name order.

// The canvas pixel that picks c, as the viewer last got it: the address's
// (#x=X&y=Y), or without one a picture worth seeing first,
// c = -0.8 + 0.15625i, until anything moves.
let running = false;
const firstPlace = [192, 265];
let at = firstPlace.slice();
function linked() {
  const fields = new URLSearchParams(location.hash.slice(1));
  const x = fields.get("x"), y = fields.get("y");
  const whole = (v) => v !== null && /^-?[0-9]{1,10}$/.test(v) &&
    Math.abs(Number(v)) <= 2147483647;
  return whole(x) && whole(y) ? [Number(x), Number(y)] : null;
}
function pick(x, y) {
  at = [x, y];
  if (running) Module._tessal2_pointer(x, y);
  yields.stir();
  say();
  keepInAddress();
  placeMarker();
}
