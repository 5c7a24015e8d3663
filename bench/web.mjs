// The web build's budgets, measured in Debian's Chromium on the built site (./build.sh web):
//   download  story.wasm and story.js gzip-compressed (at most 1 MB), the font the site ships
//             (at most 1 MB), and the rest of the page for reference;
//   start     from navigation to the first paragraph on screen, beside ./drive's start to the same
//             paragraph, in turns, median of RUNS each (at most 2 x native);
//   still     the page's main-thread task time over 10 s of a still reading screen, as a share of
//             one core (at most 1 %), and the frames drawn meanwhile;
//   memory    the WebAssembly memory after the whole sample story (at most 64 MB).
// Run:  node bench/web.mjs [RUNS]     (BUILD_DIR names the native build folder, as for ./drive)
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { launchBrowser, openPage, ROOT, serveSite, SITE } from "../web/tests/support/browser.mjs";

const RUNS = Number(process.argv[2] || 10);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const gzipSize = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
const kb = (bytes) => (bytes / 1024).toFixed(1) + " KB";

function download() {
  const module = gzipSize(path.join(SITE, "story.wasm")) + gzipSize(path.join(SITE, "story.js"));
  const font = fs.statSync(path.join(SITE, "assets/story-gothic.ttf")).size;
  let page = 0;
  const walk = (folder) => {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const file = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(file);
      else if (/\.(js|html)$/.test(entry.name) && !(folder === SITE && entry.name.startsWith("story."))) page += gzipSize(file);
    }
  };
  walk(SITE);
  console.log("download: story.wasm + story.js " + kb(module) + " gzip (budget 1024 KB); font " + kb(font) +
              " (budget 1024 KB); the page's own scripts and modules " + kb(page) + " gzip");
}

// ./drive from its start until a dump after a frame shows a paragraph, and one frame more.
function nativeStart() {
  return new Promise((resolve, reject) => {
    const start = performance.now();
    const child = spawn("/bin/bash", [path.join(ROOT, "drive")], { stdio: ["pipe", "pipe", "ignore"] });
    let buffer = "", seen = false;
    child.stdout.on("data", (data) => {
      buffer += data;
      let at;
      while ((at = buffer.indexOf("\n")) >= 0) {
        const line = buffer.slice(0, at);
        buffer = buffer.slice(at + 1);
        if (seen) {
          resolve(performance.now() - start);
          child.stdin.end("quit\n");
          return;
        }
        if (line.includes('"pane":[{')) seen = true;
        child.stdin.write("frames 1\ndump\n");
      }
    });
    child.on("error", reject);
    child.stdin.write("frames 1\ndump\n");
  });
}

async function webStart(browser, url) {
  const page = await browser.newPage();
  const start = performance.now();
  await page.goto(url + "?drive&fresh", { waitUntil: "load" });
  await page.waitForFunction("globalThis.storyReady === true", { polling: 1 });
  await page.evaluate(() => {
    for (let frame = 0; frame < 3000; ++frame)
      if (storyDriver.runLine("frames 1").length === 0 && storyDriver.runLine("dump").includes('"pane":[{')) break;
    storyDriver.runLine("frames 1");
    storyDriver.runLine("dump");
  });
  const elapsed = performance.now() - start;
  await page.close();
  return elapsed;
}

async function start(browser, url) {
  await webStart(browser, url);
  await nativeStart();
  const web = [], native = [];
  for (let run = 0; run < RUNS; ++run) {
    web.push(await webStart(browser, url));
    native.push(await nativeStart());
  }
  const w = median(web), n = median(native);
  console.log("start: web " + w.toFixed(0) + " ms, native ./drive " + n.toFixed(0) + " ms (medians of " + RUNS +
              "), ratio " + (w / n).toFixed(2) + " (budget 2.00)");
}

async function still(browser, url) {
  const { page } = await openPage(browser, url, { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true,
                                                  hasTouch: true });
  await new Promise((resolve) => setTimeout(resolve, 4000));
  const session = await page.createCDPSession();
  await session.send("Performance.enable");
  const metric = async () => {
    const { metrics } = await session.send("Performance.getMetrics");
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  const frames = () => page.evaluate(() => storyModule._storyDrawnFrames());
  const before = await metric(), framesBefore = await frames();
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const after = await metric(), framesAfter = await frames();
  const busy = after.TaskDuration - before.TaskDuration, wall = after.Timestamp - before.Timestamp;
  console.log("still: main-thread tasks " + (busy * 1000).toFixed(1) + " ms in " + wall.toFixed(1) + " s, " +
              ((100 * busy) / wall).toFixed(3) + " % of a core (budget 1 %); " + (framesAfter - framesBefore) +
              " frames drawn");
  await page.close();
}

async function memory(browser, url) {
  const script = fs.readFileSync(path.join(ROOT, "tests/host/drive/playthrough.txt"), "utf8");
  const { page } = await openPage(browser, url + "?drive&fresh&clock=1000000");
  await page.evaluate((text) => storyDriver.run(text), script);
  const bytes = await page.evaluate(() => storyModule.HEAPU8.length);
  console.log("memory: WebAssembly memory after the whole sample story " + (bytes / 1048576).toFixed(1) +
              " MB (budget 64 MB)");
  await page.close();
}

download();
const site = await serveSite();
const chrome = await launchBrowser();
try {
  await start(chrome.browser, site.url);
  await still(chrome.browser, site.url);
  await memory(chrome.browser, site.url);
} finally {
  await chrome.browser.close();
  chrome.removeProfile();
  site.close();
}
