// The canvas shown at a whole number of screen pixels per canvas pixel.

const canvas = document.getElementById("canvas");
const stage = document.getElementById("stage");

// The page's natural size: one canvas pixel per CSS pixel.
const natural = canvas.width;
// Where the space is smaller than that (a phone), a whole multiple only
// where it costs at most this share of the space; else as large as fits,
// each screen pixel still one canvas pixel's colour (pixelated).
const shrinkAtMost = 0.1;

// The width in CSS pixels for a space of `room` CSS pixels (the layout's
// largest 4 : 3 box) at `ratio` screen pixels per CSS pixel.  With room for
// the natural size, the whole multiple nearest it that fits, the larger on
// a tie: at 125 % 512 CSS pixels, at 150 % 853, at 175 % 731.
export function wholeWidth(room, ratio) {
  const whole = (m) => (m * canvas.width) / ratio;  // m screen pixels a canvas pixel
  const fits = (m) => whole(m) <= room + 1e-6;
  if (room >= natural) {
    let best = null;
    for (let m = 1; fits(m); ++m) {
      // (Within a millionth of a pixel is a tie, which the larger takes.)
      if (best === null || Math.abs(whole(m) - natural) <= Math.abs(whole(best) - natural) + 1e-6) {
        best = m;
      }
    }
    return best === null ? natural : whole(best);
  }
  let m = 1;
  while (fits(m + 1)) ++m;
  return fits(m) && whole(m) >= (1 - shrinkAtMost) * room - 1e-6 ? whole(m) : room;
}

let density = null;  // the query that tells a change of the ratio
function fit() {
  // The space: what the style sheet allows without the 640 cap.
  stage.style.width = "min(calc(100vw - 32px), calc((100vh - 32px) * 4 / 3))";
  stage.style.width = "min(calc(100vw - 32px), calc((100svh - 32px) * 4 / 3))";
  canvas.style.width = canvas.style.transform = stage.style.height = "";
  const room = stage.getBoundingClientRect().width;
  const ratio = window.devicePixelRatio || 1;
  const width = wholeWidth(room, ratio);
  stage.style.width = `${width}px`;
  const scale = width / canvas.width;
  if (Number.isInteger(Math.round(scale * ratio * 1e6) / 1e6)) {
    // A whole multiple: the canvas at its natural size, scaled by a
    // transform, whose factor is exact where a CSS width would be kept in
    // 64ths of a pixel (1280 screen pixels at 175 % are 731.43 CSS pixels,
    // and one column in 640 would come out 3 screen pixels wide).
    canvas.style.width = `${canvas.width}px`;
    canvas.style.transform = `scale(${scale})`;
    stage.style.height = `${scale * canvas.height}px`;
  }
  // Its corner on a screen pixel too (the page's margins are CSS pixels,
  // 17.6 screen pixels at 110 %): else every block would straddle two.
  stage.style.left = stage.style.top = "";
  const box = stage.getBoundingClientRect();
  const offset = (v) => (Math.ceil(v * ratio - 1e-6) - v * ratio) / ratio;
  stage.style.left = `${offset(box.left + window.scrollX)}px`;
  stage.style.top = `${offset(box.top + window.scrollY)}px`;
  // A change of the ratio (a move to another screen, a zoom) fits again.
  if (density) density.removeEventListener("change", fit);
  density = matchMedia(`(resolution: ${ratio}dppx)`);
  density.addEventListener("change", fit);
}
fit();
window.addEventListener("resize", fit);
