// The page's script, bundled by esbuild (script/build-web) into index.html.
// Each part imports what it takes from the others:
//   viewer.js   the viewer's module, once it runs
//   yields.js   the viewer's yields between passes, and the page at rest
//   layout.js   the canvas at a whole scale
//   place.js    the pixel shown and the pixel chosen; the address and history
//   words.js    c in words
//   map.js      the map of c
//   input.js    the pointer, fingers and keys on the picture
//   touch.js    fingers beside the picture and the map scroll the page
//   save.js     Save picture, at a size
//   help.js     the help's words for the device at hand
//   messages.js failures and a lost GPU context
//   loading.js  the module's download and the start
import "./layout.js";
import "./words.js";
import "./input.js";
import "./help.js";
import "./loading.js";
