// The canvas and its messages, shown at a whole scale where it costs little.
// A part of the page's script: script/build-web joins web/page/ into index.html in name order.

const canvas = document.getElementById("canvas");
const errorLine = document.getElementById("error");
const progress = document.getElementById("progress");

// The canvas shown at a whole number of screen pixels per canvas pixel
// where that costs at most a tenth of its width (a screen at 110 % shows
// it at 582 CSS pixels, each canvas pixel one screen pixel); else as large
// as the layout allows, each screen pixel still one canvas pixel's colour
// (pixelated).
const stage = document.getElementById("stage");
let density = null;  // the query that tells a change of the ratio
function fitWhole() {
  stage.style.width = "";
  const ratio = window.devicePixelRatio || 1;
  const room = stage.getBoundingClientRect().width * ratio;  // screen pixels
  const whole = Math.floor(room / canvas.width + 1e-9);
  if (whole >= 1 && whole * canvas.width >= 0.9 * room)
    stage.style.width = `${(whole * canvas.width) / ratio}px`;
  // A change of the ratio (a move to another screen, a zoom) fits again.
  if (density) density.removeEventListener("change", fitWhole);
  density = matchMedia(`(resolution: ${ratio}dppx)`);
  density.addEventListener("change", fitWhole);
}
fitWhole();
window.addEventListener("resize", fitWhole);
