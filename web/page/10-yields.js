// The yields to the browser between passes, and the page at rest.
// A part of the page's script: script/build-web joins web/page/ into index.html in name order.

// The viewer yields to the browser after every pass with a zero-delay
// timer, which browsers hold back to 4 ms once they nest; a message on a
// channel of the page's own comes back at once, so the passes run back to
// back as in the desktop window.  The yield waits while the page is
// hidden or its GPU context is lost (nobody would see the passes), and
// once the picture of the pointer's last position is complete (it would
// only be computed again): until input comes, or the tab is shown again.
const yields = (function () {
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
  const setTimeoutOfTheBrowser = window.setTimeout;
  window.tessal2Yields = 0;
  window.setTimeout = function (callback, delay, ...args) {
    if (!delay && typeof callback === "function") {
      // A pass has been presented.  With no event waiting, the cycle in
      // progress is the pointer's last, complete within 64 passes.
      ++window.tessal2Yields;
      settled = running && Module._tessal2_events_waiting() === 0 ? settled + 1 : 0;
      if (settled >= 65) resting = true;
      waiting.push(function () { callback(...args); });
      if (!held()) channel.port2.postMessage(0);
      return 0;
    }
    return setTimeoutOfTheBrowser(callback, delay, ...args);
  };
  return {
    hold: function () { lost = true; },
    release: function () { lost = false; wake(); },
    stir: stir,
    complete: () => settled >= 65,
    later: function (f, ms) { return setTimeoutOfTheBrowser.call(window, f, ms); },
  };
})();
