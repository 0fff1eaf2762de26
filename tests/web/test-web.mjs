// The web page of the viewer in real browsers, driven as its users would:
// Chromium as a desktop browser, Chromium as a phone with a touch screen,
// Firefox, and a Chromium without WebGL.  What the canvas shows is compared
// with the pinned pictures (tests/PinnedPictures.inc), whose hashes were
// computed once in strict double arithmetic, always from a screenshot of the
// canvas at 640 x 480 CSS pixels.  Ends with "N passed, N failed"
// (", N skipped" where some were).
//
//   node test-web.mjs <site dir> <PinnedPictures.inc> <chromium> [native passes/s] [firefox]
//                     [dir of tessal2_kernel_speed.js, the kernels' timing]

import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer, { KnownDevices } from "puppeteer-core";
import { PNG } from "pngjs";

const [siteDir, pinnedFile, chromium, nativeRate, firefox, speedDir, stacksDir] = process.argv.slice(2);
const root = path.resolve(siteDir);
// The kernels' timing, beside the site: /kernel-speed/ runs it.
const speedPage = `<!DOCTYPE html><title>kernel speed</title><script>
  var Module = { print: (text) => console.log(text), printErr: (text) => console.error(text) };
</script><script src="tessal2_kernel_speed.js"></script>`;

// The viewer linked to record its stack at every yield (tessal2-stacks),
// beside the site: /asyncify-stacks/ runs it on a canvas of its own.
const stacksPage = `<!DOCTYPE html><title>stacks</title><canvas id="canvas" width="640"
  height="480"></canvas><script>
  var Module = { canvas: document.getElementById("canvas") };
</script><script src="tessal2-stacks.js"></script>`;

// {x, y, counts, rgb, "why"} lines of the table.
const pinned = new Map();
for (const m of fs.readFileSync(pinnedFile, "utf8").matchAll(
  /\{(-?\d+), (-?\d+), 0x[0-9a-f]+ull, (0x[0-9a-f]+)ull,/g)) {
  pinned.set(`${m[1]},${m[2]}`, BigInt(m[3]));
}
// {x, y, scale, rgb, "why"} lines of the dense pictures' table, beside it.
const pinnedDense = [...fs.readFileSync(path.join(path.dirname(pinnedFile), "PinnedDensePictures.inc"),
  "utf8").matchAll(/\{(\d+), (\d+), (\d+), (0x[0-9a-f]+)ull,/g)]
  .map((m) => ({ x: Number(m[1]), y: Number(m[2]), scale: Number(m[3]), rgb: BigInt(m[4]) }));
// Deep views, {x, y, level, ox, oy, counts, rgb, "why"}, and one saved
// larger, {x, y, level, ox, oy, scale, rgb, "why"}, beside it.
const pinnedViews = [...fs.readFileSync(path.join(path.dirname(pinnedFile), "PinnedViewPictures.inc"),
  "utf8").matchAll(/\{(\d+), (\d+), (\d+), (\d+)LL, (\d+)LL, 0x[0-9a-f]+ull, (0x[0-9a-f]+)ull, "([^"]*)"/g)]
  .map((m) => ({ x: Number(m[1]), y: Number(m[2]), z: Number(m[3]), vx: Number(m[4]), vy: Number(m[5]),
    rgb: BigInt(m[6]), why: m[7] }));
const pinnedViewDense = [...fs.readFileSync(path.join(path.dirname(pinnedFile),
  "PinnedViewDensePictures.inc"), "utf8").matchAll(
  /\{(\d+), (\d+), (\d+), (\d+)LL, (\d+)LL, (\d+), (0x[0-9a-f]+)ull,/g)]
  .map((m) => ({ x: Number(m[1]), y: Number(m[2]), z: Number(m[3]), vx: Number(m[4]), vy: Number(m[5]),
    scale: Number(m[6]), rgb: BigInt(m[7]) }));
// The address of a pinned view: c (a window pixel) in the view's grid.
const viewAddress = (p) => `#x=${p.x * 2 ** p.z}&y=${p.y * 2 ** p.z}&z=${p.z}&vx=${p.vx}&vy=${p.vy}`;
const inside = [...pinned.keys()].map((k) => k.split(",").map(Number))
  .filter(([x, y]) => x >= 0 && x < 640 && y >= 0 && y < 480);

// FNV-1a over each pixel's red, green and blue, row by row.
function rgbHash(png) {
  let h = 14695981039346656037n;
  const mask = (1n << 64n) - 1n;
  for (let i = 0; i < png.width * png.height; ++i)
    for (let k = 0; k < 3; ++k) {
      h ^= BigInt(png.data[4 * i + k]);
      h = (h * 1099511628211n) & mask;
    }
  return h;
}

// The site, on the loopback address only; every request is logged.
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".png": "image/png" };
const requests = [];
// A host that sends the .br or .gz files beside the originals, compressed,
// where the browser accepts them (Brotli first), as common servers do.
let compressing = false;
const refused = new Set();
const server = http.createServer((request, response) => {
  const wanted = decodeURIComponent(request.url.split("?")[0]);
  // The pages beside the site, each a folder of a build's own with a page
  // written here.
  for (const [dir, prefix, page] of [[speedDir, "/kernel-speed/", speedPage],
    [stacksDir, "/asyncify-stacks/", stacksPage]]) {
    if (!dir || !wanted.startsWith(prefix)) continue;
    const name = path.join(path.resolve(dir), path.basename(wanted));
    if (wanted === prefix) response.writeHead(200, { "Content-Type": "text/html" }).end(page);
    else if (fs.existsSync(name)) {
      response.writeHead(200, { "Content-Type": types[path.extname(name)] });
      fs.createReadStream(name).pipe(response);
    } else response.writeHead(404).end();
    return;
  }
  if (refused.has(wanted)) {  // a download that fails, for the tests that ask
    requests.push({ url: request.url, status: 404 });
    response.writeHead(404).end();
    return;
  }
  const file = path.join(root, path.normalize(wanted));
  const name = file.endsWith(path.sep) ? path.join(file, "index.html") : file;
  const found = name.startsWith(root) && fs.existsSync(name);
  requests.push({ url: request.url, status: found ? 200 : 404 });
  if (!found) {
    response.writeHead(404).end();
    return;
  }
  const headers = { "Content-Type": types[path.extname(name)] || "application/octet-stream" };
  const accepted = request.headers["accept-encoding"] || "";
  for (const [suffix, encoding] of [[".br", "br"], [".gz", "gzip"]]) {
    if (compressing && new RegExp(`\\b${encoding}\\b`).test(accepted) && fs.existsSync(name + suffix)) {
      requests[requests.length - 1].encoding = encoding;
      response.writeHead(200, { ...headers, "Content-Encoding": encoding });
      fs.createReadStream(name + suffix).pipe(response);
      return;
    }
  }
  response.writeHead(200, headers);
  fs.createReadStream(name).pipe(response);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

let passed = 0, failed = 0, skipped = 0;
// detail: what the check saw; a function of it is called on a failure only.
function check(what, ok, detail = "") {
  if (ok) ++passed; else ++failed;
  if (typeof detail === "function") detail = ok ? "" : detail();
  console.log(`${ok ? "PASS" : "FAIL"}: ${what}${detail ? ` (${detail})` : ""}`);
}
// A check's details as "label: a, b", or nothing for an empty list.
function listed(label, items, separator = ", ") {
  return items.length > 0 ? `${label}: ${items.join(separator)}` : "";
}
function skip(what) {
  ++skipped;
  console.log(`SKIP: ${what}`);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Waits until the canvas's box is the same in two frames in a row: the
// layout has settled after a change of the viewport.
async function layoutSettled(page) {
  await page.evaluate(() => new Promise((resolve) => {
    let last = "";
    (function frame() {
      const b = document.getElementById("canvas").getBoundingClientRect();
      const now = `${b.x},${b.y},${b.width},${b.height},${innerWidth},${innerHeight}`;
      if (now === last) resolve();
      else {
        last = now;
        requestAnimationFrame(() => requestAnimationFrame(frame));
      }
    })();
  }));
}
// Waits until the address is `want` (a choice handled); false at the timeout.
const addressIs = (page, want, ms = 10000) =>
  page.waitForFunction((w) => location.hash === w, { timeout: ms }, want).then(() => true, () => false);
const desktop = { width: 1400, height: 1100, deviceScaleFactor: 1 };

async function launch(kind, extra = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `tessal2-${kind}-`));
  let browser;
  if (kind === "firefox") {
    // Headed, in the X server the caller gives it: Mesa's software OpenGL
    // gives it WebGL there.
    browser = await puppeteer.launch({ browser: "firefox", executablePath: firefox,
      headless: false, userDataDir: profile, defaultViewport: desktop,
      extraPrefsFirefox: { "browser.shell.checkDefaultBrowser": false,
        "datareporting.policy.dataSubmissionEnabled": false } });
  } else {
    const args = ["--headless=new", "--force-color-profile=srgb", "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
      "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
      `--user-data-dir=${profile}`, ...extra];
    if (process.getuid?.() === 0) args.push("--no-sandbox");  // Chromium will not start as root otherwise
    browser = await puppeteer.launch({ executablePath: chromium, args, headless: true,
      defaultViewport: desktop });
  }
  return { browser, profile };
}

// A page of the site, with what a user would see go wrong in its console
// and its requests.
async function open(browser, query = "", device = null) {
  const page = await browser.newPage();
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console error: ${message.text()}`);
  });
  page.on("requestfailed", (request) => problems.push(`failed request: ${request.url()}`));
  page.on("pageerror", (error) => problems.push(`uncaught: ${error.message}`));
  page.on("response", (response) => {
    if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
  });
  if (device) await page.emulate(device);
  await page.goto(url + query);
  return { page, problems };
}

// The canvas at 640 x 480 CSS pixels, with room around it for drags beyond
// it; reads and waits for its pictures.
async function viewer(page, { room = true } = {}) {
  await page.setViewport(desktop);
  if (room) await page.addStyleTag({ content: "body { padding: 500px 0 0 700px !important; }" });
  const box = await (await page.$("#canvas")).boundingBox();
  async function shown() {
    const png = PNG.sync.read(Buffer.from(await page.screenshot({ captureBeyondViewport: false,
      clip: { x: box.x, y: box.y, width: 640, height: 480 }, type: "png" })));
    return rgbHash(png);
  }
  // Waits for the picture of hash want; false at the timeout.
  async function waitFor(want, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      if ((await shown()) === want) return true;
      await sleep(100);
    }
    return false;
  }
  return { box, shown, waitFor, move: (x, y) => page.mouse.move(box.x + x, box.y + y),
    waitForPinned: (x, y, seconds) => waitFor(pinned.get(`${x},${y}`), seconds) };
}

// The page rests once its picture is complete; for a rate of passes it is
// kept computing the same picture, as a pointer that keeps moving on one
// pixel would.
async function busyYieldsPerSecond(page, ms = 3000) {
  await page.evaluate(() => { window.tessal2Busy = setInterval(() => window.tessal2Stir(), 5); });
  const rate = await yieldsPerSecond(page, ms);
  await page.evaluate(() => clearInterval(window.tessal2Busy));
  return rate;
}

async function yieldsPerSecond(page, ms = 3000) {
  const before = await page.evaluate(() => window.tessal2Yields);
  const t0 = Date.now();
  await sleep(ms);
  return ((await page.evaluate(() => window.tessal2Yields)) - before) * 1000 / (Date.now() - t0);
}

function noProblems(what, problems) {
  check(`${what}: no console error and no failed request`, problems.length === 0,
    problems.slice(0, 3).join("; "));
}

// Chromium as a desktop browser: the SIMD module, every pinned picture,
// bursts, drags, keys, a hidden tab.
async function desktopChromium(browser) {
  const { page, problems } = await open(browser);
  check("the page's title is \"Tessal 2\"", (await page.title()) === "Tessal 2");
  // The viewer's start (its WebGL context) waits for the first frame of the
  // page to be on the screen, which its module reaches first from here.
  const [painted, started] = await page.evaluate(() => new Promise((resolve) => (function poll() {
    const fcp = performance.getEntriesByName("first-contentful-paint")[0];
    const start = performance.getEntriesByName("tessal2-start")[0];
    if (fcp && start) resolve([fcp.startTime, start.startTime]);
    else setTimeout(poll, 20);
  })()));
  check("the viewer starts once the page's first frame is on the screen", started >= painted,
    () => `started at ${started.toFixed(0)} ms, first content at ${painted.toFixed(0)} ms`);
  check("Chromium loads the WebAssembly SIMD module",
    (await page.evaluate(() => window.tessal2Module)) === "tessal2-simd");
  const first = await (await page.$("#canvas")).boundingBox();
  check("the canvas is 640 x 480 at 1:1", first.width === 640 && first.height === 480,
    `${first.width} x ${first.height}`);
  const label = await page.$eval("#canvas", (c) => [c.getAttribute("role"), c.getAttribute("aria-label")]);
  check("the canvas is a control with a label", label[0] === "application" && /Julia set/.test(label[1] || ""));
  const v = await viewer(page);

  // Without a link: a picture worth seeing, many colours and the set's
  // structure, and c in words for it.
  check("the first picture is that of (192, 265), c = \u22120.8 + 0.15625i",
    await v.waitForPinned(192, 265));
  // (It is asked for once the viewer runs.)
  const iconServed = () => requests.some((r) => r.url === "/tessal2.png" && r.status === 200);
  for (const end = Date.now() + 10000; !iconServed() && Date.now() < end;) await sleep(50);
  check("the page's icon is served", iconServed());
  const firstColours = new Set();
  {
    const png = PNG.sync.read(Buffer.from(await page.screenshot({ captureBeyondViewport: false,
      clip: { x: v.box.x, y: v.box.y, width: 640, height: 480 }, type: "png" })));
    for (let i = 0; i < png.data.length; i += 4)
      firstColours.add((png.data[i] << 16) | (png.data[i + 1] << 8) | png.data[i + 2]);
  }
  const firstWords = await page.$eval("#c", (e) => e.textContent);
  check("it has at least 30 colours, and the readout says its c",
    firstColours.size >= 30 && firstWords === cWords(192, 265),
    () => `${firstColours.size} colours, "${firstWords}"`);
  // Passes, uploads and the screen's frames while the page keeps computing:
  // at most one upload of the picture per frame.
  await page.evaluate(() => {
    window.tessal2Frames = 0;
    (function count() { ++window.tessal2Frames; requestAnimationFrame(count); })();
    window.tessal2UploadsBefore = window.tessal2Uploads;
  });
  const yieldsBefore = await page.evaluate(() => window.tessal2Yields);
  const rate = await busyYieldsPerSecond(page);
  const [frames, uploads, busyPasses] = await page.evaluate((y) => [window.tessal2Frames,
    window.tessal2Uploads - window.tessal2UploadsBefore, window.tessal2Yields - y], yieldsBefore);
  console.log(`passes per second in the page: ${rate.toFixed(0)}; in 3 s ${busyPasses} passes, ` +
    `${uploads} uploads of the picture, ${frames} frames of the screen`);
  check("a busy page uploads its picture at most once per frame of the screen",
    uploads <= frames + 2 && busyPasses > 2 * frames,
    () => `${busyPasses} passes, ${uploads} uploads, ${frames} frames`);
  if (nativeRate) {
    check("the page makes passes within 1.5 times the native viewer's rate",
      rate * 1.5 >= Number(nativeRate), `page ${rate.toFixed(0)}, native ${nativeRate}`);
  }

  let exact = 0;
  const wrong = [];
  for (const [x, y] of inside) {
    await v.move(x, y);
    if (await v.waitForPinned(x, y)) ++exact; else wrong.push(`(${x}, ${y})`);
  }
  check(`every pinned picture inside the canvas is exact with the SIMD module (${inside.length})`,
    wrong.length === 0, listed("wrong", wrong, " "));

  // A burst of motions in one task: each pass takes one event (and each
  // cycle end one more), so the last position's picture comes only after
  // at least half as many passes as motions.
  await v.move(600, 450);
  const burst = 400;
  const before = await page.evaluate((n, left, top) => {
    const target = document.getElementById("canvas");
    const yields = window.tessal2Yields;
    for (let i = 0; i < n; ++i) {
      const x = i === n - 1 ? 320 : 560 + (i % 79), y = i === n - 1 ? 240 : 400 + (i % 61);
      target.dispatchEvent(new PointerEvent("pointermove", { clientX: left + x, clientY: top + y,
        bubbles: true }));
    }
    return yields;
  }, burst, v.box.x, v.box.y);
  const settled = await v.waitForPinned(320, 240);
  const passes = (await page.evaluate(() => window.tessal2Yields)) - before;
  // The queue admits 256 events and keeps the newest motion it refused:
  // those are taken two a pass at most (a pass's poll and its cycle end's).
  const taken = Math.min(burst, 257);
  check("a burst of motions is taken one per pass and ends on the last position",
    settled && passes >= taken / 2, `${passes} passes for ${burst} motions`);

  // A drag: the press captures the pointer, so positions beyond the canvas
  // are reported as on the desktop.
  await v.move(100, 100);
  await page.mouse.down();
  for (const [x, y] of [[200, -480], [-641, 240], [360, -480]]) {
    await v.move(x, y);
    check(`a drag to (${x}, ${y}) shows its exact picture`, await v.waitForPinned(x, y, 20));
  }
  await page.mouse.up();
  await addressIs(page, "#x=360&y=-480");
  const released = await page.evaluate(() => location.hash);
  check("the drag's release beyond the canvas chooses its pixel", released === "#x=360&y=-480",
    () => released);

  // With the focus elsewhere, keys are the page's: they scroll it.
  await page.evaluate(() => {
    document.activeElement.blur();
    document.body.style.minHeight = "4000px";
    window.scrollTo(0, 0);
  });
  await v.move(320, 240);
  const scrolled = [];
  for (const key of ["PageDown", "Space", "ArrowDown", "End"]) {
    // Each key from a page at rest; the scroll may be smooth, and slow on a
    // busy machine.
    let y0 = -1;
    for (let i = 0; i < 20 && y0 !== (await page.evaluate(() => window.scrollY)); ++i) {
      y0 = await page.evaluate(() => window.scrollY);
      await sleep(150);
    }
    await page.keyboard.press(key);
    const moved = await page.waitForFunction((from) => window.scrollY > from, { timeout: 5000 }, y0)
      .then(() => true, () => false);
    if (!moved) scrolled.push(key);
  }
  check("with the focus off the canvas, Page Down, Space, the arrows and End scroll the page", scrolled.length === 0,
    listed("did not scroll", scrolled));
  await page.evaluate(() => { document.body.style.minHeight = ""; window.scrollTo(0, 0); });

  // Hidden behind another tab: no passes until it is shown again.
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(500);
  if (await page.evaluate(() => document.hidden)) {
    await page.evaluate(() => window.tessal2Stir());  // as input would: the picture is computed again
    const hidden = await yieldsPerSecond(page, 2000);
    // Shown again, the page computes its picture once more, then rests.
    const before = await page.evaluate(() => window.tessal2Yields);
    await page.bringToFront();
    await sleep(1000);
    const shownAgain = (await page.evaluate(() => window.tessal2Yields)) - before;
    check("a hidden tab makes no passes, and goes on when shown again",
      hidden === 0 && shownAgain >= 64, `${hidden.toFixed(0)} passes/s hidden, ${shownAgain} passes shown`);
  } else {
    skip("this Chromium does not hide a tab behind another");
  }
  await other.close();

  check("no error line on the page", (await page.$eval("#error", (e) => e.textContent)) === "");
  noProblems("Chromium as a desktop browser", problems);
  await page.close();
}

// The kernel's speed in the page: passes per second of either module at the
// benchmark's heavy and light c, side by side.
async function speeds(browser) {
  const cs = [["c = 0", 320, 240], ["c = -0.75", 200, 240], ["c = 0.75 - 0.5i", 440, 160],
    ["c = -2 - 1.5i", 0, 0]];
  const rates = {};
  for (const query of ["?kernel=scalar", ""]) {
    const { page, problems } = await open(browser, query);
    const v = await viewer(page);
    const module = await page.evaluate(() => window.tessal2Module);
    if (query) {
      check("?kernel=scalar loads the plain module", module === "tessal2");
      // The plain module, as browsers without SIMD run it: every pinned picture.
      const wrong = [];
      for (const [x, y] of inside) {
        await v.move(x, y);
        if (!(await v.waitForPinned(x, y))) wrong.push(`(${x}, ${y})`);
      }
      check(`every pinned picture inside the canvas is exact with the plain module (${inside.length})`,
        wrong.length === 0, listed("wrong", wrong, " "));
    }
    for (const [name, x, y] of cs) {
      await v.move(x, y);
      await v.waitForPinned(x, y);
      rates[`${module} ${name}`] = await busyYieldsPerSecond(page, 3000);
    }
    noProblems(`the ${module} module's page`, problems);
    await page.close();
  }
  for (const [name] of cs) {
    const simd = rates[`tessal2-simd ${name}`], plain = rates[`tessal2 ${name}`];
    console.log(`passes per second at ${name}: SIMD ${simd.toFixed(0)}, plain ${plain.toFixed(0)}: ` +
      `${(simd / plain).toFixed(2)} times`);
  }
  // The kernels alone, side by side in one module: the passes above also
  // upload and draw the whole canvas every time.
  if (!speedDir) return skip("the kernels' timing: no build of it given");
  const page = await browser.newPage();
  const lines = [];
  page.on("console", (message) => lines.push(message.text()));
  await page.goto(`${url}kernel-speed/`);
  const end = Date.now() + 240000;
  while (!lines.includes("kernel speeds done") && Date.now() < end) await sleep(500);
  const ms = {};
  for (const line of lines) {
    const m = line.match(/^kernel (\S+) (\S+): ([\d.]+) ms per picture$/);
    if (m) ms[`${m[1]} ${m[2]}`] = Number(m[3]);
  }
  const names = [...new Set(Object.keys(ms).map((k) => k.split(" ")[1]))];
  for (const name of names) {
    console.log(`kernel at ${name}: wasmsimd ${ms[`wasmsimd ${name}`]} ms, scalar ${ms[`scalar ${name}`]} ` +
      `ms per picture: ${(ms[`scalar ${name}`] / ms[`wasmsimd ${name}`]).toFixed(2)} times`);
  }
  // Dense pictures at scale 8 (every eighth band): the kernels against the
  // straightforward loop over the same points.
  const mpx = {};
  for (const line of lines) {
    const m = line.match(/^dense (\S+) (\S+): ([\d.]+) Mpx\/s/);
    if (m) mpx[`${m[1]} ${m[2]}`] = Number(m[3]);
  }
  const places = [...new Set(Object.keys(mpx).map((k) => k.split(" ")[1]))];
  for (const place of places) {
    console.log(`dense at scale 8, ${place}: wasmsimd ${mpx[`wasmsimd ${place}`]}, scalar ` +
      `${mpx[`scalar ${place}`]}, loop ${mpx[`loop ${place}`]} Mpx/s: ` +
      `${(mpx[`wasmsimd ${place}`] / mpx[`loop ${place}`]).toFixed(1)} times the loop`);
  }
  // Figures to quote, not a goal: speed is for benchmarks, not for tests.
  check("the kernels' timing runs in Chromium, both kernels at the benchmark's four c, and the " +
    "dense pictures' at four c",
    names.length === 4 && names.every((n) => ms[`wasmsimd ${n}`] > 0 && ms[`scalar ${n}`] > 0) &&
    places.length === 4 && places.every((p) => mpx[`wasmsimd ${p}`] > 0 && mpx[`loop ${p}`] > 0),
    lines.slice(0, 3).join("; "));
  await page.close();
}

// Chromium as a phone (puppeteer's Pixel 5, a touch screen): the canvas fits
// upright and on its side, and a finger picks the canvas pixel under it.
async function phone(browser) {
  const { page, problems } = await open(browser, "", KnownDevices["Pixel 5"]);
  for (const device of [KnownDevices["Pixel 5"], KnownDevices["Pixel 5 landscape"]]) {
    await page.emulate(device);
    await layoutSettled(page);
    const box = await (await page.$("#canvas")).boundingBox();
    const { width, height } = device.viewport;
    const fits = box.x >= 0 && box.y >= 0 && box.x + box.width <= width + 0.5 &&
      box.y + box.height <= height + 0.5;
    check(`on a ${device.name}, the whole canvas shows at 4 : 3, as large as fits`,
      fits && Math.abs(box.width * 3 - box.height * 4) < 1 &&
      Math.abs(Math.min(640, width - 32, (height - 32) * 4 / 3) - box.width) < 1,
      `${box.width.toFixed(1)} x ${box.height.toFixed(1)} at (${box.x}, ${box.y}) in ${width} x ${height}`);
  }
  const phoneBox = async () => {
    await page.emulate(KnownDevices["Pixel 5"]);
    await layoutSettled(page);
    return (await page.$("#canvas")).boundingBox();
  };
  // The browser reports a touch at whole CSS pixels, and on a phone a
  // canvas pixel is about half a CSS pixel wide: a finger can land on the
  // canvas pixels that hold a whole CSS coordinate.  The CSS position of
  // canvas pixel (x, y), or null where there is none.
  const at = (box, x, y) => {
    const cssX = Math.ceil(box.x + x * box.width / 640), cssY = Math.ceil(box.y + y * box.height / 480);
    const hits = Math.floor((cssX - box.x) * 640 / box.width) === x &&
      Math.floor((cssY - box.y) * 480 / box.height) === y;
    return hits ? [cssX, cssY] : null;
  };
  // The picture on the canvas once its cycle is over (two screenshots alike),
  // read with the canvas at 640 x 480 CSS pixels.  The page's pointer events
  // are held back meanwhile: the browser reports a pointer (a mouse at a
  // tap's place) again when the layout changes under it.
  async function settled(hold = true) {
    if (hold) {
      await page.evaluate(() => {
        window.tessal2Hold = (event) => event.stopPropagation();
        for (const type of ["pointermove", "pointerdown"]) window.addEventListener(type, window.tessal2Hold, true);
      });
    }
    // Still a touch screen: turning touch off and on again loses the touches.
    await page.setViewport({ ...desktop, hasTouch: true, isMobile: true });
    const box = await (await page.$("#canvas")).boundingBox();
    const read = async () => rgbHash(PNG.sync.read(Buffer.from(await page.screenshot({ captureBeyondViewport: false,
      clip: { x: box.x, y: box.y, width: 640, height: 480 }, type: "png" }))));
    let hash = await read();
    for (let i = 0; i < 50; ++i) {
      await sleep(400);
      const again = await read();
      if (again === hash) break;
      hash = again;
    }
    if (hold) {
      await page.evaluate(() => {
        for (const type of ["pointermove", "pointerdown"]) window.removeEventListener(type, window.tessal2Hold, true);
      });
    }
    return { hash, box };
  }
  await page.mouse.move(1, 1);  // off the canvas, for good
  // A finger put down, dragged in steps to each place and held there: the
  // picture is the pinned one of the pixel under it.
  let box = await phoneBox();
  const places = inside.filter(([x, y]) => at(box, x, y)).slice(0, 6);
  const wrong = [];
  let from = at(box, 100, 100) || [box.x + 50, box.y + 50];
  for (const [x, y] of places) {
    const to = at(box, x, y);
    await page.touchscreen.touchStart(...from);
    for (let step = 1; step <= 5; ++step) {
      await page.touchscreen.touchMove(from[0] + (to[0] - from[0]) * step / 5,
        from[1] + (to[1] - from[1]) * step / 5);
    }
    await sleep(500);
    await page.touchscreen.touchEnd();
    if ((await settled()).hash !== pinned.get(`${x},${y}`)) wrong.push(`(${x}, ${y})`);
    box = await phoneBox();
    from = to;
  }
  check(`a finger dragged to and held at ${places.length} places shows the pinned picture of ` +
    "the pixel under it", places.length >= 4 && wrong.length === 0, listed("wrong", wrong, " "));
  const [lastX, lastY] = places[places.length - 1];
  const readout = await page.$eval("#c", (e) => e.textContent);
  check("on a phone, c in words is that of the finger's pixel", readout === cWords(lastX, lastY),
    () => `"${readout}", not "${cWords(lastX, lastY)}"`);
  // A link opened on the phone: that pixel's c, and its picture.
  const [lx, ly] = inside[3];
  await page.goto(`${url}#x=${lx}&y=${ly}`);
  await page.mouse.move(1, 1);
  const linkedShown = (await settled()).hash === pinned.get(`${lx},${ly}`);
  const linkedWords = await page.$eval("#c", (e) => e.textContent);
  check("on a phone, a link shows its pixel's picture and c", linkedShown &&
    linkedWords === cWords(lx, ly), () => `picture ${linkedShown}, "${linkedWords}"`);
  box = await phoneBox();
  // The rows where SDL's own conversion of a touch lands a pixel too high
  // (with the canvas at 1:1, as on a tablet) and those around them: a tap's
  // picture equals the mouse's at the same pixel at 1:1.
  const touchScreen = { ...desktop, hasTouch: true, isMobile: true };
  for (const [name, layout] of [["a phone", () => phoneBox()],
    ["a touch screen at 1:1", async () => {
      await page.setViewport(touchScreen);
      await layoutSettled(page);
      return (await page.$("#canvas")).boundingBox();
    }]]) {
    box = await layout();
    const column = (y) => [...Array(40).keys()].map((i) => 300 + i).find((x) => at(box, x, y));
    const rows = [63, 125, 126, 127, 250, 251, 252, 253, 254].filter((y) => column(y));
    const off = [];
    for (const y of rows) {
      const x = column(y);
      await page.touchscreen.tap(...at(box, x, y));
      // The page has handled it: its c in words is the tapped pixel's.
      await page.waitForFunction((w) => document.getElementById("c").textContent === w,
        { timeout: 10000 }, cWords(x, y)).catch(() => {});
      const tapped = await settled();
      await page.mouse.move(tapped.box.x + x, tapped.box.y + y);
      const mouse = await settled(false);
      if (mouse.hash !== tapped.hash) off.push(y);
      await page.mouse.move(1, 1);
      box = await layout();
    }
    check(`on ${name}, a tap on rows ${rows.join(", ")} gives the c of its row`,
      rows.length >= 4 && off.length === 0, listed("off on rows", off));
  }
  noProblems("Chromium as a phone", problems);
  await page.close();
}

// Firefox, headed: every pinned picture inside the canvas.
async function firefoxPictures(browser) {
  const { page, problems } = await open(browser);
  // (No first picture here: headed, Firefox has the X server's own pointer,
  // which may rest over the canvas and report itself.)
  const v = await viewer(page);
  const wrong = [];
  for (const [x, y] of inside) {
    await v.move(x, y);
    if (!(await v.waitForPinned(x, y, 60))) wrong.push(`(${x}, ${y})`);
  }
  check(`Firefox: every pinned picture inside the canvas is exact (${inside.length}, ` +
    `${await page.evaluate(() => window.tessal2Module)})`, wrong.length === 0, listed("wrong", wrong, " "));
  noProblems("Firefox", problems);
  await page.close();
}

// Whether the element is in view whole, with no scrolling, in the window.
async function inView(page, selector) {
  return page.$eval(selector, (e) => {
    const b = e.getBoundingClientRect();
    return b.width > 0 && b.height > 0 && b.top >= 0 && b.left >= 0 &&
      b.bottom <= window.innerHeight + 0.5 && b.right <= window.innerWidth + 0.5;
  });
}
const phoneOnItsSide = { width: 851, height: 393, deviceScaleFactor: 2.75, isMobile: true,
  hasTouch: true, isLandscape: true };

// The world changing under a running page: the GPU context lost and given
// back, or lost for good; two fingers on the canvas.
async function worldChanges(browser) {
  const { page, problems } = await open(browser);
  const v = await viewer(page);
  const [ax, ay] = inside[1], [bx, by] = inside[2];
  await v.move(ax, ay);
  check("before the loss, the pointer's exact picture", await v.waitForPinned(ax, ay));
  const loseContext = () => page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    const gl = canvas.getContext("webgl2") || canvas.getContext("webgl");
    window.tessal2Lose = gl.getExtension("WEBGL_lose_context");
    window.tessal2Lose.loseContext();
  });
  await loseContext();
  await sleep(300);
  const lostRate = await yieldsPerSecond(page, 1500);
  check("while the GPU context is lost the viewer makes no passes", lostRate === 0,
    `${lostRate.toFixed(0)} passes/s`);
  await v.move(bx, by);  // a move while lost is shown once it is back
  await page.evaluate(() => window.tessal2Lose.restoreContext());
  check("once the context is back, the exact picture of the pointer's pixel",
    await v.waitForPinned(bx, by, 30));
  check("once the context is back, no message", (await page.$eval("#error", (e) => e.textContent)) === "");
  await v.move(ax, ay);
  check("after the loss, a move shows its exact picture", await v.waitForPinned(ax, ay));
  // Lost for good: the page says so, in view, with a way out.
  await loseContext();
  const said = await page.waitForFunction(() => /drawing context/.test(
    document.getElementById("error").textContent), { timeout: 15000 }).then(() => true, () => false);
  check("a context not given back within seconds is said in plain words, with a reload button",
    said && (await page.$$("#error button")).length === 1 && (await inView(page, "#error")),
    said ? "" : `words: ${await page.$eval("#error", (e) => e.textContent)}`);
  await page.evaluate(() => window.tessal2Lose.restoreContext());
  check("given back even then, the picture comes back and the words go",
    (await v.waitForPinned(ax, ay, 30)) && (await page.$eval("#error", (e) => e.textContent)) === "");
  // Lost again inside the handling of its return (the page's own handler
  // runs first: the viewer is told, then the context goes at once), then
  // given back: the exact picture, and no error.
  await page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    canvas.addEventListener("webglcontextrestored", function again() {
      window.tessal2Lose.loseContext();
      setTimeout(() => window.tessal2Lose.restoreContext(), 300);
    }, { once: true });
    window.tessal2Lose.loseContext();
    setTimeout(() => window.tessal2Lose.restoreContext(), 300);
  });
  await sleep(1500);
  const backAgain = await v.waitForPinned(ax, ay, 30);
  const wordsAfter = await page.$eval("#error", (e) => e.textContent);
  check("lost again inside the handling of its return, then back: the exact picture, no error",
    backAgain && wordsAfter === "", () => `picture ${backAgain}, words "${wordsAfter}"`);
  // Twenty quick losses, 100 ms apart, each given back 50 ms later, with a
  // move among them: the exact picture of the last position, and no error.
  await page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    (function next() {
      if (n++ === 20) return resolve();
      window.tessal2Lose.loseContext();
      setTimeout(() => { window.tessal2Lose.restoreContext(); setTimeout(next, 50); }, 50);
    })();
  }));
  await v.move(bx, by);
  check("after twenty quick losses, the exact picture of the pointer's pixel, no error",
    (await v.waitForPinned(bx, by, 30)) && (await page.$eval("#error", (e) => e.textContent)) === "");

  // Two fingers are a pinch: they choose no c until every finger has lifted.
  // (The protocol's touch points: a start or a move lists every finger
  // down, an end the fingers that lift.)
  await page.setViewport({ ...desktop, hasTouch: true, isMobile: true });
  const box = await (await page.$("#canvas")).boundingBox();
  const waitFor = async (x, y, seconds = 30) => {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      const png = PNG.sync.read(Buffer.from(await page.screenshot({ captureBeyondViewport: false,
        clip: { x: box.x, y: box.y, width: 640, height: 480 }, type: "png" })));
      if (rgbHash(png) === pinned.get(`${x},${y}`)) return true;
      await sleep(100);
    }
    return false;
  };
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: points.map(([x, y, id]) => ({ x: box.x + x + 0.5, y: box.y + y + 0.5, id })) });
  await page.mouse.move(1, 1);
  const hashBefore = await page.evaluate(() => location.hash);
  await touch("touchStart", [[100, 100, 1]]);
  await touch("touchStart", [[100, 100, 1], [300, 300, 2]]);
  // Both move together, their distance kept: a pinch that zooms nothing.
  for (let step = 1; step <= 4; ++step) {
    const f = step / 4;
    await touch("touchMove", [[100 + (bx - 100) * f, 100 + (by - 100) * f, 1],
      [300 + (bx - 100) * f, 300 + (by - 100) * f, 2]]);
  }
  const chosenShown = await waitFor(192, 265);
  await touch("touchEnd", [[bx, by, 1]]);  // the first finger lifts, the second moves on
  await touch("touchMove", [[ax, ay, 2]]);
  await sleep(1000);
  const stays = await waitFor(192, 265, 1);
  const hashAfter = await page.evaluate(() => location.hash);
  check("with two fingers down (a pinch), the chosen c's picture stays and no c is chosen, " +
    "also after the first has lifted", chosenShown && stays && hashAfter === hashBefore,
    () => `${chosenShown ? "" : "not the chosen picture; "}${stays ? "" : "it moved once the first lifted; "}` +
      `${hashBefore} then ${hashAfter}`);
  await touch("touchEnd", [[ax, ay, 2]]);
  await touch("touchStart", [[ax, ay, 3]]);
  check("once every finger has lifted, a new finger picks c", await waitFor(ax, ay));
  await touch("touchEnd", [[ax, ay, 3]]);
  noProblems("a lost GPU context and two fingers", problems.filter((p) => !/WebGL|GL_|context/i.test(p)));
  await page.close();
}

// c in words for canvas pixel (x, y), as the page should write it: every
// pixel's c is a multiple of 1/160, exact in five decimals.
function cWords(x, y) {
  const exact = (n) => (Math.abs(n) / 160).toFixed(5).replace(/\.?0+$/, "");
  return `c = ${x < 320 ? "\u2212" : ""}${exact(x - 320)} ${y < 240 ? "\u2212" : "+"} ${exact(y - 240)}i`;
}

// The picture that "Save picture" downloads at a size (1, 2, 4 or 8): its
// name and PNG bytes, taken from the link the page clicks.
async function savedPicture(page, size = "1") {
  return downloadOf(page, () => page.evaluate((size) => {
    document.getElementById("save-size").value = size;
    document.getElementById("save").click();
  }, size));
}

// As people use the page with a mouse and the keyboard: hovering looks, a
// click chooses; leaving the picture for Save saves the chosen picture;
// Back and Forward walk the choices to the opening picture; the map's keys;
// the controls' roles and names for screen readers.
async function asPeopleUseIt(browser, where) {
  const { page, problems } = await open(browser);
  const v = await viewer(page, { room: false });
  await v.waitForPinned(192, 265, 60);
  const state = () => page.evaluate(() => [location.hash, history.length,
    document.getElementById("c").textContent]);
  const [, opening] = await state();
  await v.move(300, 359);
  const hovered = await v.waitForPinned(300, 359);
  let [hash, entries, said] = await state();
  check(`${where}: hovering shows the picture and c under the pointer, and keeps the address and history`,
    hovered && hash === "" && entries === opening && said === cWords(300, 359),
    () => `${hovered}, "${hash}", ${entries} entries for ${opening}, "${said}"`);
  await page.mouse.down();
  await page.mouse.up();
  await addressIs(page, "#x=300&y=359");
  [hash, entries] = await state();
  check(`${where}: a click chooses: the address and one history entry`,
    hash === "#x=300&y=359" && entries === opening + 1, () => `"${hash}", ${entries} entries`);
  // On to another picture, then to Save as a hand goes, in ten steps.
  const [ox, oy] = inside[1];
  await v.move(ox, oy);
  await v.waitForPinned(ox, oy);
  const save = await (await page.$("#save")).boundingBox();
  await page.mouse.move(save.x + save.width / 2, save.y + save.height / 2, { steps: 10 });
  const back = await v.waitForPinned(300, 359);
  [hash, entries, said] = await state();
  const marker = await page.$eval("#map-marker", (e) => [parseFloat(e.style.left), parseFloat(e.style.top)]);
  check(`${where}: leaving the picture for Save shows the chosen picture again, its c and its marker`,
    back && hash === "#x=300&y=359" && said === cWords(300, 359) &&
    Math.abs(marker[0] - (150.5 * 100) / 320) < 1e-3 && Math.abs(marker[1] - (179.5 * 100) / 240) < 1e-3,
    () => `${back}, "${hash}", "${said}", marker at ${marker.join()} %`);
  const saved = await savedPicture(page);
  const png = PNG.sync.read(Buffer.from(saved.data, "base64"));
  check(`${where}: and Save saves the chosen picture exactly`,
    saved.name === "tessal2-x300-y359.png" && rgbHash(png) === pinned.get("300,359"), () => saved.name);
  // Places, then Back and Forward.
  // (By the keyboard, and without scrolling: on a short screen a place
  // may lie below the picture, whose screenshots must stay where they are.)
  const placeLink = async (label) => {
    await page.evaluate((label) => [...document.querySelectorAll("#places a")]
      .find((a) => a.textContent.startsWith(label)).focus({ preventScroll: true }), label);
    await page.keyboard.press("Enter");
  };
  await placeLink("The basilica");
  const basilica = await v.waitForPinned(160, 240);
  await placeLink("San Marco");
  const sanMarco = await v.waitForPinned(200, 240);
  const walk = [`places ${basilica} ${sanMarco}, ${(await state())[1]} entries for ${opening}`];
  for (const [step, x, y] of [["back", 160, 240], ["back", 300, 359], ["back", 192, 265],
    ["forward", 300, 359]]) {
    await page.evaluate((s) => (s === "back" ? history.back() : history.forward()), step);
    const exact = await v.waitForPinned(x, y, 30);
    [hash, , said] = await state();
    walk.push(`${step}: ${exact ? "exact" : "not exact"} ${hash || "(no address)"} ${said === cWords(x, y) ? "" : said}`);
    if (!exact || said !== cWords(x, y)) break;
  }
  check(`${where}: places are history entries, and Back and Forward walk the choices to the opening picture`,
    basilica && sanMarco && walk.length === 5 && walk.slice(1).every((w) => w.includes(": exact")),
    () => walk.join("; "));
  // The map's keys: a map pixel (two canvas pixels) a step, 8 with Shift;
  // the run one history entry.
  await page.evaluate(() => { location.hash = "#x=318&y=224"; });
  await page.mouse.move(1, 1);
  await page.focus("#map");
  const beforeKeys = (await state())[1];
  await page.keyboard.press("ArrowRight");
  await page.keyboard.down("Shift");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.up("Shift");
  const keyed = await v.waitForPinned(320, 240, 30);
  await sleep(600);
  [hash, entries] = await state();
  check(`${where}: on the focused map, Right then Shift + Down move c by one and eight map pixels, one history entry`,
    keyed && hash === "#x=320&y=240" && entries === beforeKeys + 1, () => `${keyed}, "${hash}", ${entries} for ${beforeKeys}`);
  // The controls as screen readers find them.
  const roles = await page.evaluate(() => ["canvas", "map"].map((id) => {
    const e = document.getElementById(id);
    const described = document.getElementById(e.getAttribute("aria-describedby"))?.textContent || "";
    return [e.getAttribute("role"), e.tabIndex, e.getAttribute("aria-label"), /arrow keys/.test(described)];
  }));
  check(`${where}: the picture and the map are focusable controls whose descriptions say what their keys do`,
    roles.every(([role, tab, name, keys]) => role === "application" && tab === 0 && name && keys),
    () => JSON.stringify(roles));
  if (where === "Chromium") {
    const tree = await page.accessibility.snapshot({ interestingOnly: true });
    const found = [];
    (function walkTree(node) {
      if (node.role === "application") found.push(`${node.name}|${node.description || ""}`);
      for (const child of node.children || []) walkTree(child);
    })(tree);
    check(`${where}: in the accessibility tree, two applications, named and described with their keys`,
      found.length === 2 && found.every((f) => /^[^|]+\|.*arrow keys/.test(f)), () => found.join("; "));
  }
  noProblems(`${where}: as people use it`, problems);
  await page.close();
}

// With fingers, on a phone upright and on its side: every control and link
// at least 44 x 44 CSS pixels; on its side, Save and the places within one
// swipe that starts beside the picture; the help's words for a touch screen.
async function fingers(browser) {
  const { page, problems } = await open(browser, "", KnownDevices["Pixel 5"]);
  await page.waitForFunction(() => !document.getElementById("save").disabled, { timeout: 60000 });
  const small = await page.evaluate(() => [...document.querySelectorAll("a, button, select, input")]
    .filter((e) => e.getClientRects().length > 0)
    .map((e) => [e.id || e.textContent.trim(), e.getBoundingClientRect()])
    .filter(([, b]) => b.width < 44 || b.height < 44)
    .map(([name, b]) => `${name} ${b.width.toFixed(0)} x ${b.height.toFixed(0)}`));
  check("on a phone, every control and link is at least 44 x 44 CSS pixels", small.length === 0,
    () => small.join(", "));
  // A tap chooses the pixel under the finger when it lifts.
  const box = await (await page.$("#canvas")).boundingBox();
  const tapX = Math.ceil(box.x + box.width / 3), tapY = Math.ceil(box.y + box.height / 3);
  await page.touchscreen.tap(tapX, tapY);
  const want = `#x=${Math.floor((tapX - box.x) * 640 / box.width)}&y=${Math.floor((tapY - box.y) * 480 / box.height)}`;
  await addressIs(page, want);
  const tapped = await page.evaluate(() => location.hash);
  check("on a phone, a tap chooses the pixel under the finger", tapped === want, () => `${tapped}, not ${want}`);
  const help = await page.$eval("#help", (e) => e.textContent);
  check("on a phone, the help speaks of the finger and the map below, not of Tab or a click",
    /finger/.test(help) && /below/.test(help) && !/Tab|click|beside/.test(help), () => help);
  await page.emulate(KnownDevices["Pixel 5 landscape"]);
  await sleep(500);
  const sideHelp = await page.$eval("#help", (e) => e.textContent);
  // One swipe up, slow (no fling), starting on the words beside the
  // picture, at most a screen high: its length what Save and the places need.
  const inViewNow = (id) => page.evaluate((id) => {
    const b = document.getElementById(id).getBoundingClientRect();
    return b.top >= 0 && b.bottom <= window.innerHeight + 0.5;
  }, id);
  const saveAtFirst = await inViewNow("save");
  const needed = await page.evaluate(() =>
    Math.max(0, document.getElementById("places").getBoundingClientRect().bottom - window.innerHeight + 8));
  const start = await page.evaluate(() => {
    const x = document.getElementById("panel").getBoundingClientRect().left + 4;
    const y = window.innerHeight - 8;
    return [x, y, document.elementFromPoint(x, y)?.closest("canvas") === null];
  });
  const screen = KnownDevices["Pixel 5 landscape"].viewport.height;
  // (The finger travels a little further: a touch moves some pixels before
  // it scrolls.)
  const travel = needed + 24;
  if (needed > 0 && travel < start[1] && start[2]) {
    await page.touchscreen.touchStart(start[0], start[1]);
    for (let k = 1; k <= 20; ++k) {
      await page.touchscreen.touchMove(start[0], start[1] - travel * (k / 20));
      await sleep(20);
    }
    await sleep(300);  // held still before it lifts: no fling
    await page.touchscreen.touchEnd();
    await sleep(500);
  }
  const placesAfter = await inViewNow("places");
  const scrolled = await page.evaluate(() => window.scrollY);
  const saveAfter = await inViewNow("save");
  check("on a phone on its side, Save is in view, and one swipe beside the picture brings every place into view",
    travel < start[1] && start[2] && (saveAtFirst || saveAfter) && placesAfter && /beside/.test(sideHelp),
    () => `a swipe of ${travel.toFixed(0)} px from ${start[1].toFixed(0)} in ${screen} (scrolled ` +
      `${scrolled}): Save ${saveAtFirst}, ` +
      `${saveAfter}, places ${placesAfter}; "${sideHelp}"`);
  noProblems("with fingers", problems);
  await page.close();
  await besideThePicture(browser);
}

// A finger that lands beside the picture or the map (in the page's margin,
// or a finger's width outside), with the radius of a real finger, scrolls
// the page and chooses nothing; a finger on the picture still chooses.  On
// three phones, upright and on their side.  (CDP's touches carry a radius,
// which the browser's touch adjustment uses, as it does a real finger's.)
async function besideThePicture(browser) {
  const phones = ["Pixel 5", "iPhone 12", "iPhone SE"].flatMap((name) =>
    [KnownDevices[name], KnownDevices[`${name} landscape`]]).filter(Boolean);
  const failures = [];
  let tried = 0;
  for (const device of phones) {
    const page = await browser.newPage();
    await page.emulate(device);
    await page.goto(url + "#x=300&y=359");
    await page.waitForFunction(() => !document.getElementById("save").disabled, { timeout: 60000 });
    // Room to scroll on every layout.
    await page.evaluate(() => { document.body.style.minHeight = "400vh"; });
    await layoutSettled(page);
    const cdp = await page.createCDPSession();
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
    for (const id of ["canvas", "map"]) {
      for (const radius of [12, 20]) {
        await page.evaluate(() => window.scrollTo(0, 0));
        await layoutSettled(page);
        const box = await (await page.$(`#${id}`)).boundingBox();
        const viewport = device.viewport;
        // Beside its left edge, or its right one where the left is at the
        // screen's edge; in view, with room to swipe up.
        const x = box.x >= 8 ? box.x - 6 : box.x + box.width + 6;
        const y = Math.min(box.y + box.height / 2, viewport.height - 20);
        if (x < 1 || x > viewport.width - 1 || y < 150) continue;
        ++tried;
        const what = `${device.name}, ${radius} px finger ${x < box.x ? "left of" : "right of"} the ${id}`;
        await touch("touchStart", [{ x, y, radiusX: radius, radiusY: radius, id: 1 }]);
        for (let k = 1; k <= 10; ++k) {
          await touch("touchMove", [{ x, y: y - 12 * k, radiusX: radius, radiusY: radius, id: 1 }]);
          await sleep(16);
        }
        await touch("touchEnd", []);
        const scrolled = await page.waitForFunction(() => window.scrollY > 20, { timeout: 5000 })
          .then(() => true, () => false);
        // A tap there too.
        await page.evaluate(() => window.scrollTo(0, 0));
        await layoutSettled(page);
        await touch("touchStart", [{ x, y, radiusX: radius, radiusY: radius, id: 2 }]);
        await touch("touchEnd", []);
        await sleep(100);
        const [hash, said] = await page.evaluate(() => [location.hash, document.getElementById("c").textContent]);
        if (!scrolled) failures.push(`${what}: no scroll`);
        if (hash !== "#x=300&y=359" || said !== cWords(300, 359)) failures.push(`${what}: ${hash}, "${said}"`);
      }
    }
    // A finger of 15 px on the picture still chooses its pixel.
    await page.evaluate(() => window.scrollTo(0, 0));
    await layoutSettled(page);
    const box = await (await page.$("#canvas")).boundingBox();
    const [tx, ty] = [Math.ceil(box.x + box.width / 2), Math.ceil(box.y + box.height / 4)];
    await touch("touchStart", [{ x: tx, y: ty, radiusX: 15, radiusY: 15, id: 3 }]);
    await touch("touchEnd", []);
    const want = `#x=${Math.floor((tx - box.x) * 640 / box.width)}&y=${Math.floor((ty - box.y) * 480 / box.height)}`;
    if (!(await addressIs(page, want))) failures.push(`${device.name}: a tap on the picture did not choose ${want}`);
    await page.close();
  }
  check(`on ${phones.length} phone layouts, a finger beside the picture or the map scrolls the page and ` +
    "chooses nothing, and one on the picture chooses", tried >= 12 && failures.length === 0,
    () => `${tried} swipes; ${failures.join("; ")}`);
}

// Lighthouse 12 (pinned in script/test-web) on the built page, from a host
// that compresses, as a phone and as a desktop: accessibility, best
// practices and SEO must score 1; performance is printed, not asserted.
async function lighthouse() {
  const cli = path.join(path.dirname(fileURLToPath(import.meta.url)), "node_modules", ".bin", "lighthouse");
  if (!fs.existsSync(cli)) return skip("Lighthouse: not installed beside the test");
  compressing = true;
  try {
    for (const [form, extra] of [["a phone", []], ["a desktop", ["--preset=desktop"]]]) {
      const report = path.join(os.tmpdir(), `tessal2-lighthouse-${process.pid}.json`);
      const flags = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
        ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])];
      // (Not spawnSync: this process serves the page meanwhile.)
      const run = await new Promise((resolve) => {
        const child = spawn(cli, [url, `--chrome-path=${chromium}`, `--chrome-flags=${flags.join(" ")}`,
          "--only-categories=accessibility,best-practices,seo,performance", "--output=json",
          `--output-path=${report}`, "--quiet", ...extra], { stdio: ["ignore", "ignore", "pipe"] });
        let stderr = "";
        child.stderr.on("data", (d) => { stderr += d; });
        const timer = setTimeout(() => child.kill("SIGKILL"), 180000);
        child.on("close", (status) => { clearTimeout(timer); resolve({ status, stderr }); });
        child.on("error", (error) => { clearTimeout(timer); resolve({ status: -1, stderr: String(error) }); });
      });
      if (run.status !== 0 || !fs.existsSync(report)) {
        check(`Lighthouse as ${form} runs`, false, run.stderr.slice(-400));
        continue;
      }
      const result = JSON.parse(fs.readFileSync(report, "utf8"));
      fs.rmSync(report, { force: true });
      const score = (c) => result.categories[c]?.score;
      const short = Object.values(result.audits).filter((a) => a.score !== null && a.score < 1 &&
        ["binary", "numeric", "metricSavings"].includes(a.scoreDisplayMode) &&
        result.categories.accessibility.auditRefs.concat(result.categories["best-practices"].auditRefs,
          result.categories.seo.auditRefs).some((r) => r.id === a.id)).map((a) => a.id);
      check(`Lighthouse as ${form}: accessibility, best practices and SEO 1.0`,
        score("accessibility") === 1 && score("best-practices") === 1 && score("seo") === 1,
        () => `${score("accessibility")}, ${score("best-practices")}, ${score("seo")}; short: ${short.join(", ")}`);
      const metric = (id) => result.audits[id]?.displayValue;
      // The main thread's long tasks as Lighthouse reckons them (its CPU
      // slowed four times as a phone), where the blocking time comes from.
      const tasks = (result.audits["long-tasks"]?.details?.items || [])
        .map((t) => `${Math.round(t.duration)} ms at ${(t.startTime / 1000).toFixed(1)} s`);
      console.log(`Lighthouse as ${form}: performance ${score("performance")} (first contentful paint ` +
        `${metric("first-contentful-paint")}, largest ${metric("largest-contentful-paint")}, total ` +
        `blocking time ${metric("total-blocking-time")}, speed index ${metric("speed-index")}; ` +
        `long tasks: ${tasks.join(", ") || "none"})`);
    }
  } finally {
    compressing = false;
  }
}

// A zero-delay timer of the page's, or of any other script, fires at rest:
// only the viewer's own yield waits there.
async function timersAtRest(browser, where) {
  const { page, problems } = await open(browser);
  const v = await viewer(page, { room: false });
  await v.waitForPinned(192, 265, 60);
  let last = -1;
  for (let i = 0; i < 30; ++i) {  // at rest: no pass for a second
    await sleep(1000);
    const now = await page.evaluate(() => window.tessal2Yields);
    if (now === last) break;
    last = now;
  }
  const fired = await Promise.race([
    page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve("fired"), 0))),
    sleep(5000).then(() => "not within 5 s")]);
  const still = await page.evaluate(() => window.tessal2Yields);
  check(`${where}: at rest, a zero-delay timer of another script fires, and the viewer still rests`,
    fired === "fired" && still === last, () => `${fired}, ${still - last} passes`);
  noProblems(`${where}: timers at rest`, problems);
  await page.close();
}

// While the module loads: Save disabled and saying why, the map striped
// (not yet computed), never black.
async function whileLoading(browser, where) {
  const page = await browser.newPage();
  await page.setRequestInterception(true);
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  page.on("request", (request) => {
    if (request.url().split("?")[0].endsWith(".wasm")) held.then(() => request.continue());
    else request.continue();
  });
  await page.goto(url);
  // (The page's script has run: it says it is loading.)
  await page.waitForFunction(() => document.getElementById("loading").textContent !== "",
    { timeout: 30000 });
  // Save's state and its words, and the map's black pixels.
  const look = () => page.evaluate(() => {
    const map = document.getElementById("map");
    const data = map.getContext("2d").getImageData(0, 0, map.width, map.height).data;
    let black = 0;
    for (let i = 0; i < data.length; i += 4) black += data[i] + data[i + 1] + data[i + 2] === 0;
    return [document.getElementById("save").disabled, document.getElementById("save-status").textContent, black];
  });
  const loading = await look();
  check(`${where}: while the viewer loads, Save is disabled and says why, and no pixel of the map is black`,
    loading[0] === true && /once the first picture/.test(loading[1]) && loading[2] === 0, () => loading.join());
  // The pointer over the picture while it loads: its c is the first picture.
  const v = await viewer(page);
  const [hx, hy] = inside[3];
  await v.move(hx, hy);
  release();
  check(`${where}: a c pointed at while the viewer loads is the first picture shown`,
    await v.waitForPinned(hx, hy));
  await page.waitForFunction(() => !document.getElementById("save").disabled, { timeout: 60000 })
    .catch(() => {});
  await page.waitForFunction(() => document.getElementById("map").dataset.rows === "240",
    { timeout: 60000 }).catch(() => {});
  const ready = await look();
  check(`${where}: once the first picture is complete, Save is enabled, and the finished map is black inside the set`,
    ready[0] === false && ready[1] === "" && ready[2] > 1000, () => ready.join());
  await page.close();
}

// Each canvas pixel a whole block of screen pixels at the common scalings
// of a 1280 x 800 window; and where the space is smaller than the natural
// size, a whole multiple only where it costs at most a tenth.
async function wholeBlocks(browser, where) {
  const cases = [
    [1.1, 1280, 800, 640 / 1.1], [1.25, 1280, 800, 512], [1.5, 1280, 800, 1280 / 1.5],
    [1.75, 1280, 800, 1280 / 1.75], [2, 1280, 800, 640],
    // Room for 470 and 480 CSS pixels at 150 %: 426.7 is within a tenth of
    // the first, not of the second.
    [1.5, 502, 1000, 640 / 1.5], [1.5, 512, 1000, 480]];
  for (const [ratio, width, height, want] of cases) {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: ratio });
    await page.goto(url + "#x=192&y=265");
    await page.waitForFunction(() => window.Module && Module._tessal2_pixels &&
      !document.getElementById("save").disabled, { timeout: 60000 });
    const box = await (await page.$("#canvas")).boundingBox();
    const m = Math.round((box.width * ratio) / 640);
    // (Layout keeps CSS sizes in 64ths of a pixel; the screen's are whole.)
    const whole = Math.abs(box.width * ratio - 640 * m) < 0.1;
    let detail = "";
    let ok = Math.abs(box.width - want) < 0.05;
    if (ok && whole) {
      // Every screen pixel the colour of its block's canvas pixel (the
      // block grid at the offset that fits best).
      const picture = await page.evaluate(() => {
        const bytes = Module.HEAPU8.subarray(Module._tessal2_pixels(), Module._tessal2_pixels() + 640 * 480 * 4);
        const rgb = [];
        for (let i = 0; i < bytes.length; i += 4) rgb.push((bytes[i + 2] << 16) | (bytes[i + 1] << 8) | bytes[i]);
        return rgb;
      });
      const png = PNG.sync.read(Buffer.from(await page.screenshot({ captureBeyondViewport: false,
        type: "png", clip: { x: Math.round(box.x * ratio) / ratio, y: Math.round(box.y * ratio) / ratio,
          width: (640 * m) / ratio, height: (480 * m) / ratio } })));
      let best = Infinity;
      for (let oy = 0; oy < m; ++oy)
        for (let ox = 0; ox < m; ++ox) {
          let wrong = 0;
          for (let y = m; y < png.height - m; ++y)
            for (let x = m; x < png.width - m; ++x) {
              const i = 4 * (y * png.width + x);
              const shown = (png.data[i] << 16) | (png.data[i + 1] << 8) | png.data[i + 2];
              const row = Math.min(479, Math.floor((y + oy) / m)), col = Math.min(639, Math.floor((x + ox) / m));
              wrong += picture[row * 640 + col] !== shown;
            }
          best = Math.min(best, wrong);
        }
      ok = best === 0;
      detail = `${best} screen pixels off their blocks`;
    }
    check(`${where}: at ${Math.round(ratio * 100)} % in ${width} x ${height}, the canvas is ${want.toFixed(1)} CSS pixels wide` +
      (whole ? `, each canvas pixel ${m} x ${m} screen pixels` : ", as large as fits"),
      ok,
      () => `${box.width.toFixed(2)} CSS pixels wide; ${detail}`);
    await page.close();
  }
}

// Save at a size larger than the window: the sizes offered, the dense
// module fetched only then, the exact picture, its progress, a cancel and a
// failed download.
async function savesAtASize(browser, where) {
  const pin = pinnedDense.find((p) => p.scale === 4);
  const firstRequest = requests.length;
  const { page, problems } = await open(browser, `#x=${pin.x}&y=${pin.y}`);
  const v = await viewer(page, { room: false });
  await v.waitForPinned(pin.x, pin.y, 60);
  const denseRequests = () => requests.slice(firstRequest).filter((r) => r.url.includes("tessal2-dense"))
    .map((r) => r.url);
  const before = denseRequests();
  // The sizes are tried when someone reaches for them: here, the focus.
  check(`${where}: the sizes are not tried while the page loads`,
    (await page.$eval("#save-size", (e) => e.dataset.offered || "")) === "");
  await page.focus("#save-size");
  await page.waitForFunction(() => document.getElementById("save-size").dataset.offered === "yes",
    { timeout: 30000 }).catch(() => {});
  const offered = await page.$$eval("#save-size option", (options) =>
    options.map((o) => `${o.value}:${o.textContent}`));
  check(`${where}: Save offers the window's size and the sizes the canvas holds, each labelled with its pixels`,
    offered.join() === "1:640 × 480,2:1280 × 960,4:2560 × 1920,8:5120 × 3840", () => offered.join());
  check(`${where}: nothing of the dense pictures is fetched before one is asked for`, before.length === 0,
    () => before.join());
  // The progress as it goes: the element's value at every change.
  await page.evaluate(() => {
    window.savedProgress = [];
    new MutationObserver(() => window.savedProgress.push(document.getElementById("save-progress").value))
      .observe(document.getElementById("save-progress"), { attributes: true, attributeFilter: ["value"] });
  });
  const started = Date.now();
  const saved = await savedPicture(page, String(pin.scale));
  const seconds = (Date.now() - started) / 1000;
  const png = PNG.sync.read(Buffer.from(saved.data, "base64"));
  const name = `tessal2-x${pin.x}-y${pin.y}-${640 * pin.scale}x${480 * pin.scale}.png`;
  check(`${where}: Save at 2560 × 1920 downloads ${name}, the exact dense picture`,
    saved.name === name && png.width === 640 * pin.scale && png.height === 480 * pin.scale &&
    rgbHash(png) === pin.rgb, () => `${saved.name}, ${png.width} x ${png.height}`);
  const [progressed, status, enabled] = await page.evaluate(() => [window.savedProgress,
    document.getElementById("save-status").textContent, !document.getElementById("save").disabled]);
  const between = progressed.filter((p) => p > 0 && p < 1);
  check(`${where}: its progress is shown band by band, and then what was saved`,
    between.length >= 10 && progressed.every((p, i) => i === 0 || p >= progressed[i - 1]) &&
    status === `Saved ${name}` && enabled, () => `${between.length} values between 0 and 1, "${status}"`);
  console.log(`${where}: saved 2560 x 1920 in ${seconds.toFixed(1)} s (the dense module fetched, computed and encoded)`);
  // The page goes on meanwhile: at 5120 x 3840, the longest wait of the
  // page's own tasks (a figure, not a goal).
  const gap = await page.evaluate(() => new Promise((resolve) => {
    let last = performance.now(), longest = 0;
    const timer = setInterval(() => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
    }, 5);
    const status = document.getElementById("save-status");
    const started = performance.now();
    let encoding = 0;
    new MutationObserver(function () {
      if (status.textContent.startsWith("Encoding")) encoding = performance.now();
      if (!status.textContent.startsWith("Saved")) return;
      clearInterval(timer);
      this.disconnect();
      const now = performance.now();
      resolve([longest, now - started, (now - encoding) / (now - started)]);
    }).observe(status, { childList: true, characterData: true, subtree: true });
    HTMLAnchorElement.prototype.click = function () {};  // no download
    document.getElementById("save-size").value = "8";
    document.getElementById("save").click();
  }));
  console.log(`${where}: saved 5120 x 3840 in ${(gap[1] / 1000).toFixed(1)} s; the page's longest wait ` +
    `meanwhile ${gap[0].toFixed(0)} ms; the browser's PNG encoding ${(100 * gap[2]).toFixed(0)} % of it`);
  // Cancelled: nothing downloads, the worker ends, Save comes back.
  const cancelled = await page.evaluate(() => new Promise((resolve) => {
    let clicked = 0;
    HTMLAnchorElement.prototype.click = function () { ++clicked; };
    document.getElementById("save-size").value = "8";
    document.getElementById("save").click();
    const during = [document.getElementById("save").disabled, !document.getElementById("save-cancel").hidden];
    document.getElementById("save-cancel").click();
    setTimeout(() => resolve([...during, clicked, document.getElementById("save-status").textContent,
      document.getElementById("save").disabled, document.getElementById("save-cancel").hidden]), 3000);
  }));
  check(`${where}: a save in progress can be cancelled: Save is disabled and Cancel shown meanwhile, ` +
    "and nothing downloads", cancelled.join() === "true,true,0,Saving cancelled,false,true",
  () => cancelled.join());
  // The dense module does not download: said, and Save works again after.
  const module = (await page.evaluate(() => window.tessal2Module)).replace("tessal2", "tessal2-dense");
  refused.add(`/${module}.wasm`);
  let failedSave;
  try {
    failedSave = await page.evaluate(() => new Promise((resolve) => {
      document.getElementById("save-size").value = "2";
      document.getElementById("save").click();
      const status = document.getElementById("save-status");
      new MutationObserver(function () {
        if (status.textContent.startsWith("Computing")) return;
        this.disconnect();
        resolve([status.textContent, document.getElementById("save").disabled]);
      }).observe(status, { childList: true, characterData: true, subtree: true });
    }));
  } finally {
    refused.clear();
  }
  check(`${where}: a dense module that does not download is said, and Save stays usable`,
    /did not download/.test(failedSave[0]) && failedSave[1] === false, () => failedSave.join());
  const again = await savedPicture(page, "2");
  check(`${where}: and the next save works`, again.name.endsWith("-1280x960.png"), () => again.name);
  // (But for what the refused download brought: the 404, the loader's
  // lines and its abort in the worker, and the page's own line.)
  noProblems(`${where}: saving at a size`, problems.filter((p) => !/tessal2-dense|could not be computed|wasm streaming compile failed|falling back to ArrayBuffer|failed to asynchronously prepare wasm|Aborted\(/.test(p)));
  await page.close();
}

// What a person does with a picture: a link to it, c in words, the
// keyboard, saving it; and the page resting once it is complete.
async function product(browser, where) {
  const [px, py] = inside[3], [qx, qy] = inside[4];
  // A link's picture, with no pointer input at all.
  // (The canvas at the page's top left, away from where a headed browser's
  // own pointer rests: it would report itself.)
  let { page, problems } = await open(browser, `#x=${px}&y=${py}`);
  let v = await viewer(page, { room: false });
  check(`${where}: a link (#x=${px}&y=${py}) shows that pixel's picture with no input`,
    await v.waitForPinned(px, py, 60));
  const readout = () => page.$eval("#c", (e) => e.textContent);
  const said = await readout();
  check(`${where}: the page says c in words`, said === cWords(px, py),
    () => `"${said}", not "${cWords(px, py)}"`);
  const structure = await page.evaluate(() => [document.querySelector("main h1")?.textContent,
    !!document.querySelector("main #canvas"), document.getElementById("canvas").getAttribute("role"),
    document.querySelectorAll("[aria-live]").length]);
  check(`${where}: a heading with the name, the content in a main landmark, the canvas a control, ` +
    "no live region that would tell every hover", structure.join() === "Tessal 2,true,application,0",
    () => structure.join());
  // c in the picture's and the map's names, read when they take the focus,
  // and once in the page's text (as copied).
  const named = await page.evaluate(() => ["canvas", "map"].map((id) =>
    document.getElementById(id).getAttribute("aria-label")).concat(document.body.innerText));
  const times = named[2].split(cWords(px, py)).length - 1;
  check(`${where}: the picture's and the map's names say c, and the page's text says it once`,
    named[0].endsWith(`for ${cWords(px, py)}`) && named[1].endsWith(`at ${cWords(px, py)}`) &&
    times === 1, () => `${named[0]}; ${named[1]}; ${times} times in the text`);
  // Tab reaches the canvas, with a focus ring; the arrows move the pixel by
  // one, Shift + arrow by 8.
  await page.evaluate((x, y) => { location.hash = `#x=${x}&y=${y}`; }, qx - 1, qy - 8);
  // Tab follows the order on screen: the picture, the map, "Zoom in".
  const active = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
  await page.keyboard.press("Tab");
  const firstTab = await active();
  await page.keyboard.press("Tab");
  const secondTab = await active();
  await page.keyboard.press("Tab");
  const thirdTab = await active();
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  const mapRing = await page.$eval("#map", (e) => getComputedStyle(e).outlineStyle);
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  const focused = (await active()) === "canvas";
  const ring = await page.$eval("#canvas", (e) => getComputedStyle(e).outlineStyle);
  check(`${where}: Tab reaches the canvas first, then the map and the zoom buttons, as on screen, with visible focus rings`,
    firstTab === "canvas" && secondTab === "map" && thirdTab === "zoom-in" && focused && ring !== "none" &&
    mapRing !== "none",
    () => `Tab: ${firstTab}, ${secondTab}, ${thirdTab}; back on the canvas ${focused}, outlines ${ring}, ${mapRing}`);
  const entries = await page.evaluate(() => history.length);
  await page.keyboard.press("ArrowRight");
  await page.keyboard.down("Shift");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.up("Shift");
  check(`${where}: on the canvas, Right then Shift + Down give the exact picture of the moved pixel`,
    await v.waitForPinned(qx, qy, 60));
  const follows = await readout();
  check(`${where}: c in words follows`, follows === cWords(qx, qy), () => follows);
  await sleep(1200);
  const [spoken, hash, after] = await page.evaluate(() =>
    [document.getElementById("canvas").getAttribute("aria-label"), location.hash, history.length]);
  check(`${where}: the address carries the pixel, the run of keys one history entry, and the picture's name says c`,
    hash === `#x=${qx}&y=${qy}` && after === entries + 1 && spoken.endsWith(cWords(qx, qy)),
    () => `${hash}, ${after} entries for ${entries}, named "${spoken}"`);
  // Saving: a 640 x 480 PNG of the program's own pixels, named after the pixel.
  const saved = await savedPicture(page);
  const png = PNG.sync.read(Buffer.from(saved.data, "base64"));
  check(`${where}: "Save picture" downloads the picture as a PNG of its exact pixels`,
    png.width === 640 && png.height === 480 && rgbHash(png) === pinned.get(`${qx},${qy}`) &&
    saved.name === `tessal2-x${qx}-y${qy}.png`, () => `${saved.name}, ${png.width} x ${png.height}`);
  // A burst of keys as fast as a script types (81 Shift+Right, 61
  // Shift+Down): once the page rests, the program's buffer is the exact
  // picture of the last pixel, and so is the saved PNG.
  await page.focus("#canvas");
  await page.keyboard.down("Shift");
  for (let i = 0; i < 81; ++i) await page.keyboard.press("ArrowRight");
  for (let i = 0; i < 61; ++i) await page.keyboard.press("ArrowDown");
  await page.keyboard.up("Shift");
  const buffer = async () => page.evaluate(() => {
    const at = Module._tessal2_pixels();
    const bytes = Module.HEAPU8.subarray(at, at + 640 * 480 * 4);
    const rgba = [];
    for (let i = 0; i < bytes.length; i += 4) rgba.push(bytes[i + 2], bytes[i + 1], bytes[i], 255);
    return rgba;
  });
  let yieldsBefore = -1;
  for (let i = 0; i < 30; ++i) {  // rests: no pass for a second
    await sleep(1000);
    const now = await page.evaluate(() => window.tessal2Yields);
    if (now === yieldsBefore) break;
    yieldsBefore = now;
  }
  const rested = rgbHash({ width: 640, height: 480, data: await buffer() });
  const [burstHash] = await page.evaluate(() => [location.hash]);
  check(`${where}: after a burst of 142 Shift+arrows the page rests on the exact picture of the last pixel`,
    burstHash === "#x=639&y=479" && rested === pinned.get("639,479"), () => `${burstHash}`);
  const afterBurst = PNG.sync.read(Buffer.from((await savedPicture(page)).data, "base64"));
  check(`${where}: and "Save picture" then saves it exactly`, rgbHash(afterBurst) === pinned.get("639,479"));
  // Saved at once after a move: the move's complete picture, not a mix.
  await page.focus("#canvas");
  await page.keyboard.down("Shift");
  for (let i = 0; i < 80; ++i) await page.keyboard.press("ArrowLeft");
  await page.keyboard.up("Shift");
  const atOnce = await savedPicture(page);
  const atOncePng = PNG.sync.read(Buffer.from(atOnce.data, "base64"));
  check(`${where}: "Save picture" right after a move saves the moved pixel's complete, exact picture`,
    atOnce.name === "tessal2-x0-y479.png" && rgbHash(atOncePng) === pinned.get("0,479"),
    () => atOnce.name);
  noProblems(`${where}: the page as a product`, problems);
  await page.close();
  // A link with a malformed value, or one beyond the int range, starts as
  // without one, and the address becomes that of the picture shown.
  for (const link of ["#x=12&y=abc", "#x=1e3&y=2", "#x=9999999999&y=0", "#x=0&y=-2147483649"]) {
    ({ page, problems } = await open(browser, link));
    v = await viewer(page, { room: false });
    const startsOver = await v.waitForPinned(192, 265, 60);
    const address = await page.evaluate(() => location.hash);
    check(`${where}: a refused link (${link}) starts at the first picture, its address replaced`,
      startsOver && address === "#x=192&y=265", () => `address ${address}, picture ${startsOver}`);
    await page.close();
  }
  // The named places: each a link to its pixel's exact picture, its c in
  // words, in the address.
  ({ page, problems } = await open(browser));
  v = await viewer(page, { room: false });
  await v.waitForPinned(192, 265, 60);
  const places = await page.$$eval("#places a", (links) =>
    links.map((a) => [a.textContent, a.getAttribute("href")]));
  check(`${where}: at least five named places`, places.length >= 5, () => JSON.stringify(places));
  for (const [name, href] of places) {
    const [, x, y] = href.match(/^#x=(-?\d+)&y=(-?\d+)$/).map(Number);
    await page.click(`#places a[href="${href}"]`);
    const exact = await v.waitForPinned(x, y, 60);
    const [said, hash] = await page.evaluate(() => [document.getElementById("c").textContent,
      location.hash]);
    check(`${where}: "${name}" opens the exact picture of (${x}, ${y})`,
      exact && said === cWords(x, y) && hash === href, () => `${exact}, "${said}", ${hash}`);
  }
  noProblems(`${where}: the places`, problems);
  await page.close();
}

// Chromium's own account of the main thread while the page rests.
async function rests(browser) {
  const { page, problems } = await open(browser);
  const v = await viewer(page);
  const [px, py] = inside[5];
  await v.move(px, py);
  await v.waitForPinned(px, py);
  await sleep(500);
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  const busy = async () => (await cdp.send("Performance.getMetrics")).metrics
    .find((m) => m.name === "TaskDuration").value;
  const [b0, t0] = [await busy(), Date.now()];
  const passes = await yieldsPerSecond(page, 3000);
  const share = (await busy() - b0) / ((Date.now() - t0) / 1000);
  console.log(`main thread busy while the picture rests: ${(share * 100).toFixed(1)} % of a core`);
  check("once its picture is complete and no input comes, the page makes no passes",
    passes === 0, `${passes.toFixed(0)} passes/s`);
  // A move after resting, and one while the page computes, timed alike.
  const timedMove = async ([x, y]) => {
    const moved = Date.now();
    await v.move(x, y);
    return (await v.waitForPinned(x, y)) ? Date.now() - moved : -1;
  };
  const afterRest = await timedMove(inside[6]);
  const busyMove = await timedMove(inside[7]);
  console.log(`a move shows its picture in ${afterRest} ms after resting, ${busyMove} ms ` +
    "right after another move (screenshots every 100 ms included)");
  check("a move after resting shows its exact picture", afterRest >= 0);
  noProblems("a resting page", problems);
  await page.close();
}

// The map of c, computed here independently: the palette and the loop as
// the program writes them (each step rounded as written; JavaScript's
// numbers are IEEE doubles and never fused), for z_0 = 0 and the c of
// window pixel (2u, 2v); 0xRRGGBB row by row.
function expectedMap() {
  const twoPi = 6.283185307179586, phase = 0.9817477042468103, third = Math.fround(twoPi / 3);
  const palette = [];
  for (let i = 0; i < 256; ++i) {
    let t = Math.fround((i * twoPi) / 256);
    t = Math.fround(t + phase);
    t = Math.fround(t * 1.3);
    const byte = (x) => Math.trunc(128 * Math.sin(x) + 128);
    palette.push((byte(t) << 16) | (byte(t * 1.1 - third) << 8) | byte(t * 1.5 + third));
  }
  const map = [];
  for (let v = 0; v < 240; ++v) {
    const ci = ((2 * v - 240) * 4) / 640;
    for (let u = 0; u < 320; ++u) {
      const cr = ((2 * u - 320) * 4) / 640;
      let re = 0, im = 0, i = 0;
      while (re * re + im * im <= 16 && i < 256) {
        ++i;
        const r2 = re * re - im * im, i2 = im * re + re * im;
        re = r2 + cr;
        im = i2 + ci;
      }
      map.push(i === 256 ? 0 : palette[i]);
    }
  }
  return map;
}
const mapWanted = expectedMap();

// The map's pixels once it is complete, 0xRRGGBB row by row, and the time
// the page took to compute it.
async function mapShown(page) {
  await page.waitForFunction(() => document.getElementById("map").dataset.rows === "240",
    { timeout: 60000 });
  return page.evaluate(() => {
    const map = document.getElementById("map");
    const data = map.getContext("2d").getImageData(0, 0, map.width, map.height).data;
    const rgb = [];
    for (let i = 0; i < data.length; i += 4) rgb.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return { rgb, ms: Number(map.dataset.ms) };
  });
}

// Where the marker's centre is, in map pixels.
async function markerAt(page) {
  return page.evaluate(() => {
    const map = document.getElementById("map").getBoundingClientRect();
    const marker = document.getElementById("map-marker");
    if (marker.hidden) return null;
    const box = marker.getBoundingClientRect();
    return [((box.left + box.width / 2 - map.left) * 320) / map.width,
      ((box.top + box.height / 2 - map.top) * 240) / map.height];
  });
}

// The map of c: its every pixel against the independent computation (the
// plain module and the SIMD one), the marker at c as the pointer, the keys
// and a link move it, a press on the map picking c.
async function mapOfC(browser, where) {
  for (const query of ["", "?kernel=scalar"]) {
    const { page, problems } = await open(browser, query);
    // The canvas at the page's top left, the map in view beside it.
    const v = await viewer(page, { room: false });
    await v.waitForPinned(192, 265, 60);
    const shown = await mapShown(page);
    let wrong = 0;
    for (let i = 0; i < mapWanted.length; ++i) wrong += shown.rgb[i] !== mapWanted[i];
    const module = await page.evaluate(() => window.tessal2Module);
    console.log(`${where}: the map of c computed by ${module} in ${shown.ms} ms`);
    check(`${where}: every pixel of the map of c is exact (${module})`, wrong === 0,
      () => `${wrong} of 76,800 map pixels differ`);
    if (query === "") {
      const near = (a, u, w) => a !== null && Math.abs(a[0] - u) <= 0.6 && Math.abs(a[1] - w) <= 0.6;
      let marker = await markerAt(page);
      check(`${where}: the marker is at the first picture's c`, near(marker, 96.5, 132.5),
        () => JSON.stringify(marker));
      // The pointer on the picture, at whole CSS pixels (which Firefox's
      // input takes) inside picture pixel (440, 160).
      await v.move(Math.ceil(v.box.x + 440) - v.box.x, Math.ceil(v.box.y + 160) - v.box.y);
      const moved = await v.waitForPinned(440, 160);
      marker = await markerAt(page);
      check(`${where}: the marker follows the pointer`, moved && near(marker, 220.5, 80.5),
        () => `${moved}, ${JSON.stringify(marker)}`);
      // A press on the map: map pixel (100, 120) is window pixel (200, 240).
      const box = await (await page.$("#map")).boundingBox();
      await page.mouse.click(Math.ceil(box.x + (100 * box.width) / 320),
        Math.ceil(box.y + (120 * box.height) / 240));
      const picked = await v.waitForPinned(200, 240);
      await sleep(400);
      const [hash, said] = await page.evaluate(() => [location.hash, document.getElementById("c").textContent]);
      marker = await markerAt(page);
      check(`${where}: a press on the map picks its c: the picture, the address, c in words, the marker`,
        picked && hash === "#x=200&y=240" && said === cWords(200, 240) && near(marker, 100.5, 120.5),
        () => `${picked}, ${hash}, "${said}", ${JSON.stringify(marker)}`);
      await page.evaluate(() => { location.hash = "#x=320&y=240"; });
      await v.waitForPinned(320, 240);
      marker = await markerAt(page);
      check(`${where}: the marker follows a link`, near(marker, 160.5, 120.5), () => JSON.stringify(marker));
    }
    if (query === "" && where === "Chromium") {
      // On a phone: the map below the picture, the picture whole in view,
      // and a finger on the map picks c.
      await page.emulate(KnownDevices["Pixel 5"]);
      await layoutSettled(page);
      const [picture, map] = [await (await page.$("#canvas")).boundingBox(),
        await (await page.$("#map")).boundingBox()];
      const viewport = KnownDevices["Pixel 5"].viewport;
      check(`${where}: on a phone the map lies below the picture, which is whole in view`,
        map.y >= picture.y + picture.height && picture.y >= 0 &&
        picture.y + picture.height <= viewport.height && picture.x + picture.width <= viewport.width,
        () => `picture ${JSON.stringify(picture)}, map ${JSON.stringify(map)}`);
      await page.evaluate((y) => window.scrollTo(0, y), map.y - 100);
      await layoutSettled(page);
      const mapNow = await (await page.$("#map")).boundingBox();
      await page.touchscreen.tap(Math.ceil(mapNow.x + (220 * mapNow.width) / 320),
        Math.ceil(mapNow.y + (80 * mapNow.height) / 240));
      await sleep(600);
      const [hash, said] = await page.evaluate(() => [location.hash, document.getElementById("c").textContent]);
      check(`${where}: on a phone a finger on the map picks its c`,
        hash === "#x=440&y=160" && said === cWords(440, 160), () => `${hash}, "${said}"`);
    }
    noProblems(`${where}: the map of c`, problems);
    await page.close();
  }
}

// Crisp on every screen: at device pixel ratios of 1.5 and 2 (desktops) and
// 3 (a phone), every screen pixel of the canvas has a colour of the
// picture, never a blend of two; at 2 the canvas is a whole 2x.
async function crisp(browser) {
  for (const [ratio, width, height] of [[1.5, 1280, 1000], [2, 1280, 1000], [3, 393, 851]]) {
    const page = await browser.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(`uncaught: ${error.message}`));
    await page.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: ratio === 3,
      hasTouch: ratio === 3 });
    await page.goto(url + "#x=192&y=265");
    await page.waitForFunction(() => window.Module && Module.HEAPU8 && Module._tessal2_pixels &&
      document.getElementById("progress").textContent === "", { timeout: 60000 });
    await sleep(3000);  // the picture completes (its 64 passes) and rests
    // The program's own pixels, as 0xRRGGBB row by row.
    const picture = await page.evaluate(() => {
      const at = Module._tessal2_pixels();
      const bytes = Module.HEAPU8.subarray(at, at + 640 * 480 * 4);
      const rgb = [];
      for (let i = 0; i < bytes.length; i += 4) rgb.push((bytes[i + 2] << 16) | (bytes[i + 1] << 8) | bytes[i]);
      return rgb;
    });
    const box = await (await page.$("#canvas")).boundingBox();
    // One CSS pixel in from each edge: the page's background is no blend.
    const png = PNG.sync.read(Buffer.from(await page.screenshot({ captureBeyondViewport: false, type: "png",
      clip: { x: box.x + 1, y: box.y + 1, width: box.width - 2, height: box.height - 2 } })));
    // Each screen pixel must have the colour of a canvas pixel it overlaps
    // (the one under its centre, or a neighbour where its centre is within
    // half a pixel of an edge), never a blend of them.
    const perCss = 640 / box.width;  // canvas pixels per CSS pixel
    const near = (v, size) => [Math.floor(v - 0.5), Math.floor(v), Math.floor(v + 0.5)]
      .filter((k) => k >= 0 && k < size);
    let blended = 0;
    for (let y = 0; y < png.height; ++y) {
      const v = ((y + 0.5) / ratio + 1) * perCss;
      for (let x = 0; x < png.width; ++x) {
        const u = ((x + 0.5) / ratio + 1) * perCss;
        const i = 4 * (y * png.width + x);
        const shown = (png.data[i] << 16) | (png.data[i + 1] << 8) | png.data[i + 2];
        let found = false;
        for (const row of near(v, 480))
          for (const col of near(u, 640)) found ||= picture[row * 640 + col] === shown;
        blended += !found;
      }
    }
    const screenWidth = Math.round(box.width * ratio);
    check(`at a device pixel ratio of ${ratio}, every screen pixel of the picture has the colour of ` +
      `a canvas pixel under it (${box.width} CSS pixels, ${screenWidth} screen pixels wide)` +
      (ratio === 2 ? ", each canvas pixel 2 x 2" : ""),
      blended === 0 && (ratio !== 2 || screenWidth === 1280),
      () => `${blended} of ${png.width * png.height} screen pixels have another colour`);
    noProblems(`a device pixel ratio of ${ratio}`, problems);
    await page.close();
  }
}

// The load: the sizes of what a browser fetches for the first picture, and
// its time on a slow connection from a compressing host, the page showing
// its progress meanwhile.
async function slowLoad(browser) {
  const size = (f) => fs.statSync(path.join(root, f)).size;
  // (The icon comes once the viewer runs.)
  const files = ["index.html", "tessal2-simd.js", "tessal2-simd.wasm"];
  const raw = files.reduce((a, f) => a + size(f), 0);
  const packed = (suffix) => files.reduce((a, f) => a + (fs.existsSync(path.join(root, f + suffix))
    ? size(f + suffix) : size(f)), 0);
  console.log(`first load: ${raw} bytes, ${packed(".br")} with Brotli, ${packed(".gz")} with gzip ` +
    `(${files.map((f) => `${f} ${size(f)}`).join(", ")})`);
  check("the first load is at most 500 KB, 130,000 bytes with Brotli, with a .br and a .gz beside each text and module",
    raw <= 500 * 1024 && packed(".br") <= 130000 &&
    ["index.html", "tessal2-simd.js", "tessal2-simd.wasm", "tessal2.js", "tessal2.wasm"]
      .every((f) => fs.existsSync(path.join(root, f + ".gz")) && fs.existsSync(path.join(root, f + ".br"))),
    () => `${raw} bytes, ${packed(".br")} with Brotli`);
  compressing = true;
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(`uncaught: ${error.message}`));
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 400,
      downloadThroughput: 50 * 1024, uploadThroughput: 50 * 1024 });
    await page.setViewport(desktop);
    const firstRequest = requests.length;
    const started = Date.now();
    await page.goto(url, { waitUntil: "domcontentloaded", timeout: 60000 });
    const seen = new Set();
    const spoken = [];  // what the page's status tells screen readers, in turn
    let first = -1;
    const box = await (await page.$("#canvas")).boundingBox();
    while (Date.now() - started < 60000) {
      const [words, told] = await page.evaluate(() => [
        document.getElementById("progress").textContent,
        document.getElementById("loading").textContent]);
      if (/\d+ %/.test(words)) seen.add(words);
      if (told !== "" && told !== spoken[spoken.length - 1]) spoken.push(told);
      const png = PNG.sync.read(Buffer.from(await page.screenshot({ captureBeyondViewport: false,
        clip: { x: box.x, y: box.y, width: 640, height: 480 }, type: "png" })));
      if (rgbHash(png) === pinned.get("192,265")) {
        first = Date.now() - started;
        break;
      }
      await sleep(100);
    }
    const sent = [...new Set(requests.filter((r) => r.encoding).map((r) => `${r.url} as ${r.encoding}`))];
    console.log(`first exact picture on a slow connection (400 ms, 50 KB/s, Brotli): ` +
      `${first >= 0 ? (first / 1000).toFixed(1) + " s" : "none within 60 s"} (${sent.join(", ")})`);
    check("on a slow connection the page shows how much has arrived, then the exact picture",
      first >= 0 && seen.size >= 2, () => `progress seen: ${[...seen].join(", ")}`);
    spoken.push(await page.$eval("#loading", (e) => e.textContent));
    const quiet = await page.$eval("#progress", (e) => e.getAttribute("aria-hidden") === "true" &&
      !e.hasAttribute("role") && !e.hasAttribute("aria-live"));
    check("the loading is told to screen readers once at its start and once at its end, not at every percent",
      quiet && [...new Set(spoken)].join(" | ") === "Loading the viewer | The viewer is ready",
      () => `progress hidden from them: ${quiet}; told: ${spoken.join(" | ")}`);
    const fetches = (file) => requests.slice(firstRequest).filter((r) => r.url === file).length;
    check("each of the module's files is fetched once (the head's preload is the page's fetch)",
      fetches("/tessal2-simd.wasm") === 1 && fetches("/tessal2-simd.js") === 1,
      () => `${fetches("/tessal2-simd.wasm")} and ${fetches("/tessal2-simd.js")} fetches`);
    noProblems("a slow connection", problems);
    await page.close();
  } finally {
    compressing = false;
  }
}

// A module that does not download: words in view, not a black box.
async function failedDownloads(browser) {
  for (const suffix of [".js", ".wasm"]) {
    for (const [name, viewport] of [["a desktop", desktop], ["a phone on its side", phoneOnItsSide]]) {
      const page = await browser.newPage();
      await page.setViewport(viewport);
      await page.setRequestInterception(true);
      page.on("request", (request) => {
        if (request.url().split("?")[0].endsWith(suffix)) request.abort("connectionreset");
        else request.continue();
      });
      await page.goto(url);
      const said = await page.waitForFunction((s) => document.getElementById("error").textContent
        .includes(`tessal2-simd${s} did not download`), { timeout: 30000 }, suffix)
        .then(() => true, () => false);
      check(`on ${name}, a ${suffix} that does not download is said in view, with a reload button`,
        said && (await inView(page, "#error")) && (await page.$$("#error button")).length === 1,
        said ? "" : await page.$eval("#error", (e) => e.textContent));
      await page.close();
    }
  }
}

// The Asyncify list (src/CMakeLists.txt) against the functions really on
// the stack when the viewer yields: every one of them must be in it, or the
// shipped module would run part of it again at each return from a yield.
async function asyncifyList(browser) {
  if (!stacksDir) return skip("the Asyncify list: no tessal2-stacks build given");
  const page = await browser.newPage();
  await page.goto(url + "asyncify-stacks/");
  await page.waitForFunction(() => window.Module && Module.tessal2SleepStacks &&
    Module.tessal2SleepStacks.size > 0, { timeout: 60000 });
  await sleep(2000);
  const stacks = await page.evaluate(() => [...Module.tessal2SleepStacks]);
  await page.close();
  const list = JSON.parse(fs.readFileSync(path.join(stacksDir, "src", "asyncify-only.json"), "utf8"));
  // A wasm frame reads "at NAME (<url>.wasm:wasm-function[N]:0x...)"; the
  // name section escapes as \XX what a wasm name may not hold.
  const unescape = (name) => name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
  const onStack = new Set();
  for (const stack of stacks) {
    for (const line of stack.split("\n")) {
      const frame = line.match(/^\s*at (.*?) \(.*\.wasm:wasm-function\[\d+\]/);
      if (frame) onStack.add(unescape(frame[1]));
    }
  }
  const missing = [...onStack].filter((name) => !list.includes(name));
  console.log(`on the stack at a yield: ${[...onStack].join(", ")}`);
  check("every function on the stack when the viewer yields is in the Asyncify list",
    onStack.size > 0 && missing.length === 0, () => `missing: ${missing.join(", ")}`);
}

// A loader and a module of different builds (a host half way through an
// update, a cache with an old copy): words in view with a reload button,
// not a page stuck loading, nor the connection blamed.
async function mismatchedBuilds(browser) {
  for (const [asked, served] of [["tessal2-simd.wasm", "tessal2.wasm"], ["tessal2-simd.js", "tessal2.js"]]) {
    const page = await browser.newPage();
    await page.setRequestInterception(true);
    page.on("request", (request) => {
      if (request.url().split("?")[0].endsWith("/" + asked)) {
        request.respond({ status: 200, contentType: types[path.extname(served)],
          body: fs.readFileSync(path.join(root, served)) });
      } else request.continue();
    });
    await page.goto(url);
    const said = await page.waitForFunction(() =>
      document.getElementById("error").textContent.includes("of different versions"),
      { timeout: 30000 }).then(() => true, () => false);
    const text = await page.$eval("#error", (e) => e.textContent);
    check(`${asked} from another build (${served}): the page says the files are of different ` +
      "versions, in view, with a reload button",
      said && !text.includes("did not download") && (await inView(page, "#error")) &&
      (await page.$$("#error button")).length === 1 &&
      (await page.$eval("#progress", (e) => e.textContent)) === "", () => text);
    await page.close();
  }
}

// The download that `trigger` makes the page start: its name and PNG bytes,
// taken from the link the page clicks.
async function downloadOf(page, trigger) {
  await page.evaluate(() => {
    window.tessal2Download = new Promise((resolve) => {
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () {
        HTMLAnchorElement.prototype.click = click;
        const name = this.download;
        fetch(this.href).then((r) => r.arrayBuffer()).then((buffer) => {
          const bytes = new Uint8Array(buffer);
          let text = "";
          for (let i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
          resolve({ name, data: btoa(text) });
        });
      };
    });
  });
  await trigger();
  const saved = await page.evaluate(() => window.tessal2Download);
  return { ...saved, png: PNG.sync.read(Buffer.from(saved.data, "base64")) };
}

// Zoom: links to deep views, the buttons, the keys, Ctrl+wheel, a pinch
// (where the browser takes touch events), Back and Forward, and Save at
// 2560 x 1920 of a deep view, each exact against the pinned numbers.
async function zooms(browser, where) {
  const { page, problems } = await open(browser, viewAddress(pinnedViews[0]));
  const v = await viewer(page, { room: false });
  const hash = () => page.evaluate(() => location.hash);
  const checkAddress = async (what, want, also = true) => {
    const ok = (await addressIs(page, want)) && also;
    check(what, ok, ok ? "" : `${await hash()}, not ${want}`);
  };
  for (const pin of pinnedViews) {
    await page.evaluate((a) => { location.hash = a; }, viewAddress(pin));
    check(`${where}: a link to a deep view shows its exact picture (${pin.why})`, await v.waitFor(pin.rgb, 60));
  }
  // Save at 2560 x 1920 of the deep view shown.
  const dense = pinnedViewDense[0];
  await page.evaluate((a) => { location.hash = a; }, viewAddress(dense));
  await v.waitFor(pinnedViews.find((p) => p.z === dense.z).rgb, 60);
  const saved = await savedPicture(page, String(dense.scale));
  const name = `tessal2-x${dense.x * 2 ** dense.z}-y${dense.y * 2 ** dense.z}-z${dense.z}-vx${dense.vx}` +
    `-vy${dense.vy}-${640 * dense.scale}x${480 * dense.scale}.png`;
  check(`${where}: Save at 2560 × 1920 of a deep view downloads ${name}, its exact picture`,
    saved.name === name && rgbHash(saved.png) === dense.rgb, () => saved.name);
  // The buttons: the whole plane, in and out around the centre; a zoom
  // replaces the entry's address, c kept.
  const entries = await page.evaluate(() => history.length);
  await page.click("#zoom-whole");
  await checkAddress(`${where}: "Whole plane" shows the whole view of the same c`, "#x=300&y=359",
    await v.waitForPinned(300, 359, 60));
  await page.click("#zoom-in");
  const inAddress = "#x=600&y=718&z=1&vx=320&vy=240";
  await checkAddress(`${where}: "Zoom in" zooms around the centre, c kept`, inAddress);
  await page.click("#zoom-out");
  await checkAddress(`${where}: "Zoom out" returns to the whole view`, "#x=300&y=359",
    await v.waitForPinned(300, 359, 60));
  check(`${where}: zooms add no history entry`, (await page.evaluate(() => history.length)) === entries);
  const [inLabel, outLabel] = await page.evaluate(() =>
    ["zoom-in", "zoom-out"].map((id) => document.getElementById(id).getAttribute("aria-label")));
  check(`${where}: the zoom buttons are named for screen readers`, inLabel === "Zoom in" && outLabel === "Zoom out");
  // Ctrl+wheel around the pointer; the plain wheel scrolls the page.
  await v.move(100, 200);
  await page.keyboard.down("Control");
  await page.mouse.wheel({ deltaY: -100 });
  await page.keyboard.up("Control");
  await checkAddress(`${where}: Ctrl+wheel zooms in around the pointer`, "#x=600&y=718&z=1&vx=100&vy=200");
  // The keys on the focused picture: - around the pointer, + again, Home.
  await page.focus("#canvas");
  await page.keyboard.press("Minus");
  await checkAddress(`${where}: - on the picture zooms out`, "#x=300&y=359");
  await page.keyboard.press("Equal");
  await checkAddress(`${where}: = on the picture zooms in around the pointer`, "#x=600&y=718&z=1&vx=100&vy=200");
  // A click in the zoomed view chooses in its grid: a new entry; Back
  // returns to the entry before it, Forward to it.
  await v.move(10, 20);
  await page.mouse.down();
  await page.mouse.up();
  const chosen = "#x=110&y=220&z=1&vx=100&vy=200";
  await checkAddress(`${where}: a click in a zoomed view chooses c in its grid`, chosen);
  await page.keyboard.press("Home");
  await checkAddress(`${where}: Home shows the whole plane, c kept`, "#x=55&y=110");
  await page.goBack();
  await checkAddress(`${where}: Back returns to the entry before the choice, with its view`, "#x=600&y=718&z=1&vx=100&vy=200");
  await page.goForward();
  await checkAddress(`${where}: Forward returns to the choice`, "#x=55&y=110");
  const scrolled = await page.evaluate(() => window.scrollY);
  await page.addStyleTag({ content: "body { padding-bottom: 3000px !important; }" });
  await v.move(300, 300);
  await page.mouse.wheel({ deltaY: 200 });
  await page.waitForFunction((s) => window.scrollY > s, { timeout: 5000 }, scrolled).catch(() => {});
  check(`${where}: the plain wheel over the picture scrolls the page and zooms nothing`,
    (await page.evaluate(() => window.scrollY)) > scrolled && (await hash()) === "#x=55&y=110");
  await page.evaluate(() => window.scrollTo(0, 0));
  // At the deepest level a zoom in does nothing and says so.
  await page.evaluate((a) => { location.hash = a; }, viewAddress(pinnedViews[1]));
  await addressIs(page, viewAddress(pinnedViews[1]));
  await page.click("#zoom-in");
  const said = await page.$eval("#zoom-status", (e) => e.textContent);
  check(`${where}: beyond 2^40 a zoom in does nothing and says so`,
    /as close as/.test(said) && (await hash()) === viewAddress(pinnedViews[1]), () => said);
  if (where === "Chromium") {
    // Two fingers pinch around their centre; they choose nothing.
    await page.evaluate(() => { location.hash = "#x=300&y=359"; });
    await addressIs(page, "#x=300&y=359");
    const box = v.box;
    const cdp = await page.createCDPSession();
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", {
      type, touchPoints: points.map(([x, y, id]) => ({ x: box.x + x + 0.5, y: box.y + y + 0.5, id })) });
    await touch("touchStart", [[280, 240, 1]]);
    await touch("touchStart", [[280, 240, 1], [360, 240, 2]]);
    for (let d = 40; d <= 80; d += 10) await touch("touchMove", [[320 - d, 240, 1], [320 + d, 240, 2]]);
    await touch("touchEnd", [[240, 240, 1]]);
    await touch("touchEnd", []);
    await checkAddress(`${where}: two fingers pinch to zoom in around their centre and choose nothing`, "#x=600&y=718&z=1&vx=320&vy=240");
  }
  noProblems(`${where}, zooms`, problems);
  await page.close();
}

// Under real hands: the wheel, Save of the chosen c whatever comes after,
// previews that end, history that keeps the last step, the worker's
// allow-list, the sizes a phone's canvas holds.
async function underRealHands(browser, where) {
  const [cx, cy] = [300, 359], [hx, hy] = [440, 160];
  let { page, problems } = await open(browser, `#x=${cx}&y=${cy}`);
  let v = await viewer(page, { room: false });
  await v.waitForPinned(cx, cy, 60);
  // The plain wheel over the picture scrolls the page, as over any picture.
  await page.evaluate(() => { document.body.style.minHeight = "4000px"; window.scrollTo(0, 0); });
  await v.move(320, 240);
  await page.mouse.wheel({ deltaY: 300 });
  const scrolled = await page.waitForFunction(() => window.scrollY > 0, { timeout: 10000 })
    .then(() => true, () => false);
  check(`${where}: the plain wheel over the picture scrolls the page`, scrolled &&
    (await page.evaluate(() => location.hash)) === `#x=${cx}&y=${cy}`);
  await page.evaluate(() => { document.body.style.minHeight = ""; window.scrollTo(0, 0); });
  await page.mouse.move(1, 1);
  await v.waitForPinned(cx, cy, 60);

  // Save at 640 x 480, then a hover onto the picture at once: the chosen
  // picture is saved, complete and exact.
  const clickSave = () => page.evaluate(() => {
    document.getElementById("save-size").value = "1";
    document.getElementById("save").click();
  });
  let saved = await downloadOf(page, async () => {
    await clickSave();
    await v.move(hx, hy);
  });
  check(`${where}: Save at 640 x 480, then a hover onto the picture, saves the chosen c's exact picture`,
    saved.name === `tessal2-x${cx}-y${cy}.png` && rgbHash(saved.png) === pinned.get(`${cx},${cy}`),
    () => saved.name);
  // Save while another c is previewed: still the chosen one, computed apart.
  await v.waitForPinned(hx, hy, 60);
  saved = await downloadOf(page, clickSave);
  check(`${where}: Save while another c is previewed saves the chosen c's exact picture`,
    saved.name === `tessal2-x${cx}-y${cy}.png` && rgbHash(saved.png) === pinned.get(`${cx},${cy}`),
    () => saved.name);
  // A larger size by the keyboard while another c is previewed: the chosen.
  const pin = pinnedDense.find((p) => p.x === cx && p.y === cy);
  await page.evaluate((scale) => { document.getElementById("save-size").value = scale; }, String(pin.scale));
  await page.waitForFunction(() => !document.getElementById("save").disabled);
  saved = await downloadOf(page, async () => {
    await page.focus("#save");
    await page.keyboard.press("Enter");
  });
  check(`${where}: Enter on Save at ${640 * pin.scale} × ${480 * pin.scale} while another c is ` +
    "previewed saves the chosen c's exact dense picture",
    saved.name === `tessal2-x${cx}-y${cy}-${640 * pin.scale}x${480 * pin.scale}.png` &&
    rgbHash(saved.png) === pin.rgb, () => saved.name);
  // By the keyboard at 640 x 480: the focus stays on Save, and it says so.
  await page.mouse.move(1, 1);
  await v.waitForPinned(cx, cy, 60);
  await page.evaluate(() => { document.getElementById("save-size").value = "1"; });
  await page.waitForFunction(() => !document.getElementById("save").disabled);
  for (const how of ["shown", "computed apart"]) {
    if (how !== "shown") await page.evaluate(() => window.tessal2Stir());  // not complete
    saved = await downloadOf(page, async () => {
      await page.focus("#save");
      await page.keyboard.press("Enter");
    });
    await page.waitForFunction(() => !document.getElementById("save").disabled);
    const [focus, status] = await page.evaluate(() =>
      [document.activeElement?.id, document.getElementById("save-status").textContent]);
    check(`${where}: Save by the keyboard at 640 x 480 (${how}) keeps the focus on Save and says what was saved`,
      focus === "save" && status === `Saved ${saved.name}` && saved.name === `tessal2-x${cx}-y${cy}.png`,
      () => `focus on ${focus}, "${status}"`);
  }

  // A preview always ends: a text selection dragged across the picture and
  // released below it; a leave through an edge scrolled out of view.
  const help = await (await page.$("#help")).boundingBox();
  await page.mouse.move(help.x + 5, help.y + 5);
  await page.mouse.down();
  await page.mouse.move(v.box.x + hx, v.box.y + hy, { steps: 15 });
  await page.mouse.move(v.box.x + hx, v.box.y + 470, { steps: 5 });
  await page.mouse.move(v.box.x + hx, v.box.y + 520, { steps: 5 });
  await page.mouse.up();
  const cText = () => page.$eval("#c", (e) => e.textContent);
  const afterSelection = await cText();
  check(`${where}: a text selection dragged across the picture leaves the chosen c shown`,
    afterSelection === cWords(cx, cy) && await v.waitForPinned(cx, cy, 60), () => afterSelection);
  await page.evaluate(() => window.getSelection().removeAllRanges());
  await page.setViewport({ ...desktop, height: v.box.y + 300 });
  await v.move(hx, 290);
  await page.waitForFunction((w) => document.getElementById("c").textContent === w, { timeout: 10000 },
    cWords(hx, 290)).catch(() => {});
  await page.evaluate((x, y) => {
    const canvas = document.getElementById("canvas");
    canvas.dispatchEvent(new PointerEvent("pointerleave", { pointerType: "mouse", clientX: x,
      clientY: y, isPrimary: true }));
  }, v.box.x + hx, v.box.y + 302);
  const afterEdge = await cText();
  check(`${where}: leaving the picture through an edge scrolled out of view shows the chosen c`,
    afterEdge === cWords(cx, cy), () => afterEdge);
  await page.setViewport(desktop);
  // In forced colours (high contrast), the map's marker keeps its own ring,
  // white ringed with black, visible on the black of the set.
  if (where === "Chromium") {
    // (puppeteer's own call refuses this feature: Chromium's protocol takes it.)
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setEmulatedMedia", { features: [{ name: "forced-colors", value: "active" }] });
    const ring = await page.$eval("#map-marker", (e) => {
      const style = getComputedStyle(e);
      return [style.forcedColorAdjust, style.borderTopColor, style.boxShadow];
    });
    check(`${where}: in forced colours the map's marker stays white ringed with black`,
      ring[0] === "none" && ring[1] === "rgb(255, 255, 255)" && ring[2].includes("rgb(0, 0, 0)"),
      () => ring.join("; "));
    await cdp.send("Emulation.setEmulatedMedia", { features: [] });
  }
  noProblems(`${where}: under real hands`, problems);
  await page.close();

  // History holds the last step: four arrows 20 ms apart, then Back and
  // Forward; two arrows, then Back at once; a reload right after five Up.
  ({ page, problems } = await open(browser));
  v = await viewer(page, { room: false });
  await v.waitForPinned(192, 265, 60);
  const hash = () => page.evaluate(() => location.hash);
  const traverse = async (to) => {
    const before = await hash();
    await page.evaluate((to) => (to < 0 ? history.back() : history.forward()), to);
    await page.waitForFunction((h) => location.hash !== h, { timeout: 10000 }, before).catch(() => {});
  };
  await v.move(200, 200);
  await page.mouse.down();
  await page.mouse.up();
  await page.mouse.move(1, 1);
  await page.focus("#canvas");
  const navigationApi = await page.evaluate(() => "navigation" in window);
  for (let i = 0; i < 4; ++i) {
    await page.keyboard.press("ArrowRight");
    await sleep(20);
  }
  await traverse(-1);
  const back = await hash();
  await traverse(1);
  const forward = await hash();
  if (navigationApi) {
    check(`${where}: four arrows 20 ms apart, then Back and Forward, return to the fourth step`,
      back === "#x=200&y=200" && forward === "#x=204&y=200", () => `${back}, then ${forward}`);
  } else skip(`${where}: Back right after keys (this browser has no Navigation API)`);
  // Two arrows, Back at once: the earlier entry keeps its own address, and
  // Forward finds the second step.
  await page.focus("#canvas");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  await traverse(-1);
  await sleep(400);
  const earlier = await hash();
  await traverse(1);
  const later = await hash();
  check(`${where}: two arrows, then Back at once: the entry Back moved to keeps its own address`,
    earlier === "#x=204&y=200" && (!navigationApi || later === "#x=204&y=202"),
    () => `${earlier}, then ${later}`);
  // Back to the opening entry: it keeps no address.
  for (let i = 0; i < 3; ++i) await traverse(-1);
  await sleep(400);
  const opening = await hash();
  check(`${where}: Back to the opening entry leaves it without an address`, opening === "", () => opening);
  // The rate of writes: keys 5 ms apart for half a second.
  for (let i = 0; i < 3; ++i) await traverse(1);
  await page.evaluate(() => {
    window.tessal2Writes = [];
    for (const name of ["pushState", "replaceState"]) {
      const original = history[name].bind(history);
      history[name] = (...args) => { window.tessal2Writes.push(performance.now()); original(...args); };
    }
  });
  await page.focus("#canvas");
  for (let i = 0; i < 60; ++i) {
    await page.keyboard.press("ArrowUp");
    await sleep(5);
  }
  const lastKey = await page.evaluate(() => performance.now());
  await sleep(300);
  const [writes, final] = await page.evaluate(() => [window.tessal2Writes, location.hash]);
  const gaps = writes.slice(1).map((t, i) => t - writes[i]);
  // (The last write within 100 ms of the last key, and a timer's lateness;
  // a gap of 98 ms, for clocks that round to the millisecond.)
  check(`${where}: keys 5 ms apart write the address at most once in 100 ms, the last within 100 ms`,
    gaps.every((g) => g >= 98) && writes.at(-1) - lastKey <= 150 && final === "#x=204&y=142",
    () => `${writes.length} writes, gaps ${gaps.map((g) => g.toFixed(0)).join(" ")}, ${final}`);
  for (let i = 0; i < 5; ++i) await page.keyboard.press("ArrowUp");
  await page.evaluate(() => location.reload());
  await page.waitForFunction(() => document.readyState === "complete", { timeout: 30000 }).catch(() => {});
  await sleep(500);
  const reloaded = await hash();
  check(`${where}: a reload right after five Up presses reloads the last step`,
    reloaded === "#x=204&y=137", () => reloaded);
  noProblems(`${where}: history under real hands`, problems);
  await page.close();

  // The worker runs only the page's own modules: a foreign name is answered
  // "failed", and nothing is fetched for it.
  ({ page, problems } = await open(browser));
  const answer = await page.evaluate(() => new Promise((resolve) => {
    const worker = new Worker(`tessal2-dense-worker.js?module=${encodeURIComponent(`${location.origin}/probe`)}`);
    worker.onmessage = ({ data }) => { worker.terminate(); resolve(data); };
    worker.onerror = () => resolve({ error: true });
    worker.postMessage({ x: 0, y: 0, scale: 2 });
  }));
  await sleep(300);
  check(`${where}: the save worker answers a foreign module's name "failed" and fetches nothing for it`,
    typeof answer.failed === "string" && !requests.some((r) => r.url.split("?")[0].includes("probe")),
    () => JSON.stringify(answer));
  await page.close();

  // A phone's canvas limit (16.7 million pixels): 5120 × 3840 is not offered.
  const phonePage = await browser.newPage();
  await phonePage.evaluateOnNewDocument(() => {
    const read = CanvasRenderingContext2D.prototype.getImageData;
    CanvasRenderingContext2D.prototype.getImageData = function (x, y, w, h, ...rest) {
      if (this.canvas.width * this.canvas.height > 16777216) return new ImageData(w, h);  // blank
      return read.call(this, x, y, w, h, ...rest);
    };
  });
  await phonePage.goto(url);
  await phonePage.waitForFunction(() => !document.getElementById("save").disabled, { timeout: 60000 })
    .catch(() => {});
  await phonePage.focus("#save-size");
  await phonePage.waitForFunction(() => document.getElementById("save-size").dataset.offered === "yes",
    { timeout: 60000 }).catch(() => {});
  const offered = await phonePage.$$eval("#save-size option", (options) => options.map((o) => o.value));
  check(`${where}: with a canvas limit of 16.7 million pixels, Save offers up to 2560 × 1920`,
    offered.join() === "1,2,4", () => offered.join());
  await phonePage.close();
}

// A browser without WebGL: the page says so in plain words, with the
// program's own line, which also goes to the console as an error.
async function noWebGl(browser) {
  const { page, problems } = await open(browser);
  await page.waitForFunction(() => document.getElementById("error").textContent !== "",
    { timeout: 30000 }).catch(() => {});
  const text = await page.$eval("#error", (e) => e.textContent);
  check("without WebGL the page says it needs WebGL", /needs WebGL|draws with WebGL/.test(text), text);
  check("without WebGL the program's line is on the page",
    text.includes("Error in CSDL::CreateRenderer : "), text);
  const consoleLine = problems.filter((p) => p.startsWith("console error: Error in CSDL::CreateRenderer"));
  check("without WebGL the program's line is a console error", consoleLine.length === 1);
  const saveSays = await page.$eval("#save-status", (e) => e.textContent);
  check("without WebGL, Save says why there is no picture to save",
    /no picture to save/.test(saveSays) && !/once the first picture/.test(saveSays), () => saveSays);
  noProblems("without WebGL, but for that line",
    problems.filter((p) => !p.startsWith("console error: Error in CSDL::")));
  // (A touch screen reloads the page: its message comes again.)
  await page.setViewport(phoneOnItsSide);
  await page.waitForFunction(() => document.getElementById("error").textContent !== "",
    { timeout: 30000 }).catch(() => {});
  await layoutSettled(page);
  check("without WebGL, on a phone on its side the message is in view", await inView(page, "#error"));
  await page.close();
}

// The build leaves a page only in the folder to publish: one anywhere else
// would load a module that is not beside it.
const builds = path.dirname(root);
const strays = fs.readdirSync(builds, { withFileTypes: true })
  .filter((d) => d.isDirectory() && d.name !== path.basename(root) && d.name !== "client" &&
    fs.existsSync(path.join(builds, d.name, "index.html"))).map((d) => d.name);
check("only the folder to publish holds a page", strays.length === 0, listed("a page in", strays));

const runs = [
  ["Chromium as a desktop browser", () => launch("chromium"), desktopChromium],
  ["the modules' speeds", () => launch("chromium"), speeds],
  ["Chromium as a phone", () => launch("chromium"), phone],
  ["Chromium without WebGL", () => launch("chromium", ["--disable-3d-apis"]), noWebGl],
  ["Chromium when the world changes", () => launch("chromium"), worldChanges],
  ["Chromium with failed downloads", () => launch("chromium"), failedDownloads],
  ["Chromium with files of different builds", () => launch("chromium"), mismatchedBuilds],
  ["Chromium: the Asyncify list", () => launch("chromium"), asyncifyList],
  ["Chromium: the page as a product", () => launch("chromium"), (b) => product(b, "Chromium")],
  ["Chromium: a page at rest", () => launch("chromium"), rests],
  ["Chromium on a slow connection", () => launch("chromium"), slowLoad],
  ["Chromium at device pixel ratios 1.5, 2 and 3", () => launch("chromium"), crisp],
  ["Chromium: the map of c", () => launch("chromium"), (b) => mapOfC(b, "Chromium")],
  ["Chromium: saving at a size", () => launch("chromium"), (b) => savesAtASize(b, "Chromium")],
  ["Chromium: as people use it", () => launch("chromium"), (b) => asPeopleUseIt(b, "Chromium")],
  ["Chromium: with fingers", () => launch("chromium"), fingers],
  ["Chromium: timers at rest", () => launch("chromium"), (b) => timersAtRest(b, "Chromium")],
  ["Chromium: while loading", () => launch("chromium"), (b) => whileLoading(b, "Chromium")],
  ["Chromium: whole pixels at any scaling", () => launch("chromium"), (b) => wholeBlocks(b, "Chromium")],
  ["Chromium: under real hands", () => launch("chromium"), (b) => underRealHands(b, "Chromium")],
  ["Chromium: zooms", () => launch("chromium"), (b) => zooms(b, "Chromium")],
  ["Lighthouse", async () => ({}), lighthouse],
];
if (firefox) {
  runs.push(["Firefox", () => launch("firefox"), firefoxPictures]);
  runs.push(["Firefox: the page as a product", () => launch("firefox"), (b) => product(b, "Firefox")]);
  runs.push(["Firefox: the map of c", () => launch("firefox"), (b) => mapOfC(b, "Firefox")]);
  runs.push(["Firefox: saving at a size", () => launch("firefox"), (b) => savesAtASize(b, "Firefox")]);
  runs.push(["Firefox: as people use it", () => launch("firefox"), (b) => asPeopleUseIt(b, "Firefox")]);
  runs.push(["Firefox: timers at rest", () => launch("firefox"), (b) => timersAtRest(b, "Firefox")]);
  runs.push(["Firefox: while loading", () => launch("firefox"), (b) => whileLoading(b, "Firefox")]);
  runs.push(["Firefox: whole pixels at any scaling", () => launch("firefox"), (b) => wholeBlocks(b, "Firefox")]);
  runs.push(["Firefox: under real hands", () => launch("firefox"), (b) => underRealHands(b, "Firefox")]);
  runs.push(["Firefox: zooms", () => launch("firefox"), (b) => zooms(b, "Firefox")]);
}
if (!firefox) skip("Firefox: none given");

// TESSAL2_WEB_ONLY=phone, say, runs only the runs whose name has that word.
const only = process.env.TESSAL2_WEB_ONLY;
for (const [name, start, run] of runs) {
  if (only && !name.includes(only)) continue;
  console.log(`== ${name}`);
  let browser, profile;
  try {
    ({ browser, profile } = await start());
    await run(browser);
  } catch (error) {
    check(`${name} runs`, false, String(error?.stack || error));
  } finally {
    await browser?.close().catch(() => {});
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
  }
}
server.close();
console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ""}`);
process.exit(failed === 0 ? 0 : 1);
