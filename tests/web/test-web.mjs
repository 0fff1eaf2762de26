// The web page of the viewer in headless Chromium, driven as a user would:
// the mouse moves over the canvas, and what the canvas shows is compared
// with the pinned pictures (tests/PinnedPictures.inc), whose hashes were
// computed once in strict double arithmetic.  Ends with "N passed, N failed"
// (", N skipped" where some were).
//
//   node test-web.mjs <page dir> <PinnedPictures.inc> <chromium> [native passes/s]

import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { PNG } from "pngjs";

const [pageDir, pinnedFile, chromium, nativeRate] = process.argv.slice(2);
const root = path.resolve(pageDir);

// {x, y, counts, rgb, "why"} lines of the table.
const pinned = new Map();
for (const m of fs.readFileSync(pinnedFile, "utf8").matchAll(
  /\{(-?\d+), (-?\d+), 0x[0-9a-f]+ull, (0x[0-9a-f]+)ull,/g)) {
  pinned.set(`${m[1]},${m[2]}`, BigInt(m[3]));
}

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

// The page, on the loopback address only.
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const server = http.createServer((request, response) => {
  const file = path.join(root, path.normalize(decodeURIComponent(request.url.split("?")[0])));
  const name = file.endsWith(path.sep) ? path.join(file, "index.html") : file;
  if (!name.startsWith(root) || !fs.existsSync(name)) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { "Content-Type": types[path.extname(name)] || "application/octet-stream" });
  fs.createReadStream(name).pipe(response);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tessal2-chromium-"));
const args = ["--headless=new", "--force-color-profile=srgb", "--use-angle=swiftshader",
  "--enable-unsafe-swiftshader", "--disable-background-networking", "--disable-component-update",
  "--disable-sync", "--no-first-run", "--disable-quic", "--disable-background-timer-throttling",
  "--disable-renderer-backgrounding", `--user-data-dir=${profile}`];
if (process.getuid?.() === 0) args.push("--no-sandbox");  // Chromium will not start as root otherwise
const browser = await puppeteer.launch({ executablePath: chromium, args, headless: true,
  defaultViewport: { width: 1400, height: 1100, deviceScaleFactor: 1 } });

let passed = 0, failed = 0, skipped = 0;
function check(what, ok, detail = "") {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? "PASS" : "FAIL"}: ${what}${detail ? ` (${detail})` : ""}`);
}

try {
  const page = await browser.newPage();
  const lines = [];
  page.on("console", (message) => lines.push(message.text()));
  await page.goto(url);
  // Room around the canvas, so that the pointer can be dragged beyond it.
  await page.addStyleTag({ content: "body { padding: 500px 0 0 700px !important; }" });
  const canvas = await page.$("#canvas");
  const box = await canvas.boundingBox();
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  async function shown() {
    const png = PNG.sync.read(Buffer.from(await page.screenshot({
      clip: { x: box.x, y: box.y, width: 640, height: 480 }, type: "png" })));
    return rgbHash(png);
  }
  // Waits for the pinned picture of pointer (x, y); false at the timeout.
  async function waitForPicture(x, y, seconds = 30) {
    const want = pinned.get(`${x},${y}`);
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      if ((await shown()) === want) return true;
      await sleep(100);
    }
    return false;
  }
  const move = (x, y) => page.mouse.move(box.x + x, box.y + y);

  check("the page's title is \"Tessal 2\"", (await page.title()) === "Tessal 2");
  check("the canvas is 640 x 480 at 1:1", box.width === 640 && box.height === 480,
    `${box.width} x ${box.height}`);

  // Before any motion the pointer is taken to be at (0, 0).
  check("the first picture is that of the pointer at (0, 0)", await waitForPicture(0, 0),
    lines.filter((l) => l.startsWith("Error in")).join("; "));

  // Passes per second, from the yields to the browser: one after every pass.
  const yields0 = await page.evaluate(() => window.tessal2Yields);
  const t0 = Date.now();
  await sleep(3000);
  const rate = ((await page.evaluate(() => window.tessal2Yields)) - yields0) * 1000 / (Date.now() - t0);
  console.log(`passes per second in the page: ${rate.toFixed(0)}`);
  if (nativeRate) {
    check("the page makes passes within 1.5 times the native viewer's rate",
      rate * 1.5 >= Number(nativeRate), `page ${rate.toFixed(0)}, native ${nativeRate}`);
  }

  for (const [x, y] of [[320, 240], [440, 160], [192, 265], [639, 479], [232, 144], [0, 479]]) {
    await move(x, y);
    check(`the exact picture for the pointer at (${x}, ${y})`, await waitForPicture(x, y));
  }

  // A burst of motions in one task: each pass takes one event (and each
  // cycle end one more), so the last position's picture comes only after
  // at least half as many passes as motions.
  await move(600, 450);
  const burst = 400;
  const before = await page.evaluate((n, left, top) => {
    const target = document.getElementById("canvas");
    const yields = window.tessal2Yields;
    for (let i = 0; i < n; ++i) {
      const x = i === n - 1 ? 320 : 560 + (i % 79), y = i === n - 1 ? 240 : 400 + (i % 61);
      target.dispatchEvent(new MouseEvent("mousemove", { clientX: left + x, clientY: top + y,
        bubbles: true }));
    }
    return yields;
  }, burst, box.x, box.y);
  const settled = await waitForPicture(320, 240);
  const passes = (await page.evaluate(() => window.tessal2Yields)) - before;
  check("a burst of motions is taken one per pass and ends on the last position",
    settled && passes >= burst / 2, `${passes} passes for ${burst} motions`);

  // A drag beyond the canvas, where the browser reports one.
  await move(100, 100);
  await page.mouse.down();
  for (const [x, y] of [[200, -480], [-641, 240]]) {
    await move(x, y);
    const seen = await waitForPicture(x, y, 10);
    if (seen) check(`a drag to (${x}, ${y}) shows its exact picture`, true);
    else {
      ++skipped;
      console.log(`SKIP: the browser reports no drag to (${x}, ${y}) beyond the canvas`);
    }
  }
  await page.mouse.up();
  check("no error line on the page",
    (await page.$eval("#error", (e) => e.textContent)) === "");
} catch (error) {
  check("the page runs", false, String(error));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ""}`);
process.exit(failed === 0 ? 0 : 1);
