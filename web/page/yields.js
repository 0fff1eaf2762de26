// The viewer's yields to the browser between passes, and the page at rest.
import { viewer } from "./viewer.js";

// The viewer yields after every pass with a zero-delay timer, which
// browsers hold back to 4 ms once they nest; a message on a channel of the
// page's own comes back at once, so the passes run back to back as in the
// desktop window.  Only the viewer's own timer goes this way (loading.js
// hands it to the module alone); every other timer is the browser's.
//
// The yield waits while the page is hidden or its GPU context is lost
// (nobody would see the passes), and once the picture of the pointer's
// last position is complete (it would only be computed again): until
// input comes, or the tab is shown again.

// With no event waiting, the cycle in progress is that of the last
// position, complete within 64 passes: after one more the page rests.
const restAfter = 65;

// Frames: the viewer uploads and draws a pass only when a frame is due,
// at most once per frame of the screen.  After an upload the next frame is
// asked for; a pass that finds none due is skipped (its pixels are in the
// buffer, which the next upload takes whole).
let due = true;
let asked = false;
let skipped = false;
function askFrame() {
  if (asked) return;
  asked = true;
  requestAnimationFrame(function () {
    asked = false;
    due = true;
  });
}
// For the tests: uploads made.
window.tessal2Uploads = 0;
function frameDue() {
  askFrame();
  if (!due) {
    skipped = true;
    return 0;
  }
  due = false;
  skipped = false;
  ++window.tessal2Uploads;
  return 1;
}

const channel = new MessageChannel();
const waiting = [];
let lost = false;
let resting = false;
let settled = 0;  // passes in a row with no event waiting
const held = () => document.hidden || lost || resting;
channel.port1.onmessage = function () {
  if (held()) return;  // the callback waits; wake() sends it a message
  const f = waiting.shift();
  if (f) f();
};
function wake() {
  if (!held()) for (let i = 0; i < waiting.length; ++i) channel.port2.postMessage(0);
}
document.addEventListener("visibilitychange", function () {
  if (!document.hidden) stir();
  wake();
});
// Input came: the passes go on until its picture is complete.
function stir() {
  settled = 0;
  if (resting) {
    resting = false;
    wake();
  }
}
// For the tests: passes presented, and a stir as input would give.
window.tessal2Yields = 0;
window.tessal2Stir = stir;

export const yields = {
  // The module's setTimeout: a zero delay is its yield after a pass.
  viewerTimer(callback, delay, ...args) {
    if (delay || typeof callback !== "function") return window.setTimeout(callback, delay, ...args);
    ++window.tessal2Yields;
    settled = viewer.eventsWaiting() === 0 ? settled + 1 : 0;
    // Once the last pass shown is of the complete picture: until the next
    // frame, passes go on writing the same pixels, and that frame's upload
    // shows them whole.
    if (settled >= restAfter && !skipped) resting = true;
    waiting.push(function () { callback(...args); });
    if (!held()) channel.port2.postMessage(0);
    return 0;
  },
  frameDue,
  hold() { lost = true; },
  release() { lost = false; wake(); },
  stir,
  // The picture of the viewer's last position is complete.
  complete: () => settled >= restAfter,
  // f once the picture of the viewer's last position is complete.
  whenComplete(f) {
    (function poll() {
      if (settled >= restAfter) f();
      else window.setTimeout(poll, 50);
    })();
  },
};
