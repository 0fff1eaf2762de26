// Messages over the picture: failures, downloads, builds that differ, a
// lost GPU context.
import { viewer } from "./viewer.js";
import { yields } from "./yields.js";

const canvas = document.getElementById("canvas");
const errorLine = document.getElementById("error");
export const progress = document.getElementById("progress");
export const loading = document.getElementById("loading");  // for screen readers
// A message is on the page already.
export const saidAlready = () => errorLine.hasChildNodes();

// A message over the picture: plain words, the program's own line if it
// wrote one, and a button to reload where that is the way out.
const saveStatus = document.getElementById("save-status");
function tell(text, { line = null, reload = false } = {}) {
  // Save, still waiting for a first picture, says why none will come.
  if (document.getElementById("save").disabled && !saveStatus.dataset.said) {
    saveStatus.textContent = "There is no picture to save: the viewer could not draw one " +
      "(the message above says why).";
  }
  progress.replaceChildren();
  loading.replaceChildren();  // the alert says it
  errorLine.replaceChildren(text);
  if (line !== null) {
    const code = document.createElement("code");
    code.textContent = "\n" + line;
    errorLine.append(code);
  }
  if (reload) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = "Reload the page";
    button.addEventListener("click", function () { location.reload(); });
    errorLine.append(document.createElement("br"), button);
  }
}

// The viewer's one line on standard output is a failure: shown on the
// page, in plain words where the cause is known, and on the console.
function webGlOffered() {
  const probe = document.createElement("canvas");
  return !!(probe.getContext("webgl2") || probe.getContext("webgl"));
}
export function fail(line) {
  viewer.stop();  // the viewer has ended
  console.error(line);
  tell(webGlOffered()
    ? "The viewer stopped with this error:"
    : "This page draws with WebGL, and this browser offers none: it may be turned off in " +
      "the browser's settings, or not offered for this graphics card. The viewer stopped with " +
      "this error:", { line });
}
// A file of the viewer that did not arrive.
// The page's files from different builds, or any other failure before
// the viewer runs: words and a reload, never a page stuck loading.
export class Mismatch extends Error {}
export function mismatched(why) {
  console.error(`The viewer's files are of different versions: ${why}`);
  tell("The viewer's files are of different versions: the site may be half way through an " +
    "update, or a cache may hold an old copy of one. Reload the page; if this stays, clear " +
    "the browser's cache for this site.", { reload: true });
}
export function notStarted(why) {
  if (viewer.running || errorLine.hasChildNodes()) return;
  console.error(`The viewer could not start: ${why}`);
  tell(`The viewer could not start: ${why}. Reloading the page may help.`, { reload: true });
}
window.addEventListener("error", function (event) { notStarted(event.message); });
export function notLoaded(file, why = "") {
  console.error(`The viewer could not be loaded: ${file} did not download ${why}`);
  tell(`The viewer could not be loaded: its file ${file} did not download from this site. ` +
    "Check the connection and reload the page. If the page's address does not end with a " +
    "slash (/), adding one may help.", { reload: true });
}

// A lost GPU context (a GPU reset, a driver update, a phone reclaiming
// memory) is asked back; meanwhile the viewer waits, and once it is back
// the viewer makes its renderer again and shows its picture.
let lostTimer = null;
let lostShown = false;
canvas.addEventListener("webglcontextlost", function (event) {
  event.preventDefault();  // without it, the browser never gives it back
  yields.hold();
  lostTimer = window.setTimeout(function () {
    lostTimer = null;
    lostShown = true;
    tell("The graphics card's drawing context of this page was lost (after a GPU reset or a " +
      "driver update, or because the device needed its memory), and the browser has not " +
      "given it back. Reloading the page starts the viewer again.", { reload: true });
  }, 4000);
});
canvas.addEventListener("webglcontextrestored", function () {
  if (lostTimer !== null) clearTimeout(lostTimer);
  lostTimer = null;
  if (lostShown) errorLine.replaceChildren();
  lostShown = false;
  viewer.contextRestored();
  yields.stir();
  yields.release();
});
