// Fingers beside the picture and the map scroll the page.  A finger is
// wide: the browser's touch adjustment gives a touch that lands a little
// beside them (in the margin, or a finger's width outside) to them, and
// touch-action: none would then keep the page still.  So they let the page
// pan, and a touch that starts on them keeps it still by its touchstart;
// one that starts beside them scrolls, and never chooses a pixel.

// Whether the point (CSS pixels in the window) is on the element.
export function on(element, x, y) {
  const box = element.getBoundingClientRect();
  return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

// touchstart and touchmove of the element: the page stays still for a touch
// whose first finger came down on it.  (Not passive: the browser waits for
// them before it scrolls.)
export function stillFor(element) {
  let still = false;
  return function (event) {
    if (event.type === "touchstart" && event.touches.length === event.changedTouches.length) {
      const first = event.changedTouches[0];
      still = on(element, first.clientX, first.clientY);
    }
    if (still && event.cancelable) event.preventDefault();
  };
}
