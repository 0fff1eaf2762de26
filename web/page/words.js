// c in words, for the picture shown.
import { place } from "./place.js";

// Exactly: every pixel's c is a multiple of 1/160, whose decimals end
// within five places.  Shown with the picture, and told to screen readers
// once the pointer rests.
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
const cSpoken = document.getElementById("c-spoken");
let sayLater = null;
function say(pixel) {
  cShown.textContent = words(pixel);
  clearTimeout(sayLater);
  sayLater = window.setTimeout(function () { cSpoken.textContent = words(pixel); }, 700);
}
say(place.shown());
place.whenShown(say);
