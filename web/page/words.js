// c in words, for the picture shown.
import { place } from "./place.js";

// Exactly: every pixel's c is a multiple of 1/160, whose decimals end
// within five places.  Shown with the picture, and in the names of the
// picture and the map for screen readers.
function decimal(n) {  // n / 160
  const whole = Math.floor(Math.abs(n) / 160);
  const fraction = String((Math.abs(n) % 160) * 625).padStart(5, "0").replace(/0+$/, "");
  return (n < 0 ? "\u2212" : "") + whole + (fraction ? "." + fraction : "");
}
export function words([x, y]) {
  const im = y - 240;
  return `c = ${decimal(x - 320)} ${im < 0 ? "\u2212" : "+"} ${decimal(Math.abs(im))}i`;
}
const cShown = document.getElementById("c");
const canvas = document.getElementById("canvas");
const map = document.getElementById("map");
// The picture's and the map's names say c, read when they take the focus:
// no live region to chatter at every hover, and c once in copied text.
function say(pixel) {
  const said = words(pixel);
  cShown.textContent = said;
  canvas.setAttribute("aria-label", `The Julia set of z squared plus c, for ${said}`);
  map.setAttribute("aria-label", `The map of c, at ${said}`);
}
say(place.shown());
place.whenShown(say);
