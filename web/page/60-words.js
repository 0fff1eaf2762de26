// c in words, and the address.
// A part of the page's script: script/build-web joins web/page/ into index.html in name order.

// c in words, exactly: every pixel's c is a multiple of 1/160, whose
// decimals end within five places.  Shown with the picture, and told to
// screen readers once the pointer rests.
function decimal(n) {  // n / 160
  const whole = Math.floor(Math.abs(n) / 160);
  const fraction = String((Math.abs(n) % 160) * 625).padStart(5, "0").replace(/0+$/, "");
  return (n < 0 ? "\u2212" : "") + whole + (fraction ? "." + fraction : "");
}
function words([x, y]) {
  const im = y - 240;
  return `c = ${decimal(x - 320)} ${im < 0 ? "\u2212" : "+"} ${decimal(Math.abs(im))}i`;
}
const cShown = document.getElementById("c");
const cSpoken = document.getElementById("c-spoken");
let sayLater = null;
function say() {
  cShown.textContent = words(at);
  clearTimeout(sayLater);
  sayLater = yields.later(function () { cSpoken.textContent = words(at); }, 700);
}
// The address carries the pixel, a few times a second at most, in place.
let addressLater = null;
function keepInAddress() {
  if (addressLater !== null) return;
  addressLater = yields.later(function () {
    addressLater = null;
    history.replaceState(null, "", `#x=${at[0]}&y=${at[1]}`);
  }, 250);
}
