// c in words, for the picture shown.
import { place } from "./place.js";

// Exactly where that is short: a point's c is a multiple of 1 / (160 2^L),
// whose decimals end within 5 + L places; beyond 12 of them, to 15
// significant digits (the c computed is that ratio rounded to a double).
// Shown with the picture, and in the names of the picture and the map for
// screen readers.
function decimal(n, level) {  // n / (160 2^level), n a BigInt
  const sign = n < 0n ? "\u2212" : "";
  const a = n < 0n ? -n : n;
  const places = 5 + level;
  const scaled = a * 10n ** BigInt(places) / (160n << BigInt(level));  // exact
  const digits = scaled.toString().padStart(places + 1, "0");
  const whole = digits.slice(0, digits.length - places);
  const fraction = digits.slice(digits.length - places).replace(/0+$/, "");
  if (fraction.length <= 12) return { exact: true, text: sign + whole + (fraction ? "." + fraction : "") };
  const value = Number(whole + "." + digits.slice(digits.length - places));
  return { exact: false, text: sign + String(Number(value.toPrecision(15))) };
}
export function words([x, y, level = 0]) {
  const s = 2n ** BigInt(level);
  const re = decimal(BigInt(x) - 320n * s, level);
  const imN = BigInt(y) - 240n * s;
  const im = decimal(imN < 0n ? -imN : imN, level);
  return `c ${re.exact && im.exact ? "=" : "\u2248"} ${re.text} ${imN < 0n ? "\u2212" : "+"} ${im.text}i`;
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
