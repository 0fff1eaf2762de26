// The help's words for the device at hand: no keys on a touch screen, and
// the map "below" or "beside" the picture as the layout puts it.
const help = document.getElementById("help");
const stage = document.getElementById("stage");
const panel = document.getElementById("panel");
const touchOnly = matchMedia("(hover: none) and (pointer: coarse)");

function write() {
  const where = panel.getBoundingClientRect().top >= stage.getBoundingClientRect().bottom - 1
    ? "below" : "beside";
  help.textContent = touchOnly.matches
    ? "The Julia set of z² + c for the c under your finger: it keeps the c where the finger " +
      `lifts; two fingers pinch to zoom. On the map of c ${where} it (black where c's Julia set ` +
      "is connected), a finger picks c too. The address links to the picture kept."
    : "The Julia set of z² + c for the c under the pointer; a click keeps it. With the picture " +
      "focused (Tab), the arrow keys move c by a pixel, with Shift by 8, and + and − zoom in and " +
      "out by two around the pointer, Home shows the whole plane; so do the buttons, and Ctrl " +
      "with the wheel. The zoom goes down to 2^40 times, where neighbouring pixels are still " +
      "distinct numbers. On the map of c " +
      `${where} it (black where c's Julia set is connected), a press picks c, and with the map ` +
      "focused the arrow keys move c by a pixel of the map. The address links to the picture kept.";
}
write();
window.addEventListener("resize", write);
touchOnly.addEventListener("change", write);
