// The web build's budgets, measured in Debian's Chromium on the built site (./build.sh web):
//   download  story.wasm and story.js gzip-compressed (at most 1 MB), the font the site ships
//             (at most 1 MB), and the rest of the page for reference;
//   start     from navigation to the first paragraph on screen, beside ./drive's start to the same
//             paragraph, in turns, median of RUNS each (at most 2 x native);
//   still     the page's main-thread task time over 10 s of a still reading screen, as a share of
//             one core (at most 1 %), and the frames drawn meanwhile;
//   memory    the WebAssembly memory after the whole sample story (at most 64 MB);
//   tap       the CPU of the whole browser (every process: the page's, the GPU process's software
//             GL, the browser's) per tap on a long story on a phone's viewport, the tap with its
//             0.5 s fade and scroll, frames drawn in part beside ?wholeFrames, in turns.
// Run:  node bench/web.mjs [RUNS]     (BUILD_DIR names the native build folder, as for ./drive)
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { designToPage, launchBrowser, openPage, ROOT, serveSite, SITE, siteWithScenario } from "../web/tests/support/browser.mjs";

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

// Nanoseconds of CPU that the process `root` and every process under it have run.
function treeCpuNs(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync("/proc/" + entry + "/stat", "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}  // gone meanwhile
  }
  const inTree = (pid) => { for (; pid > 1; pid = parents.get(pid)) if (pid === root) return true; return false; };
  let total = 0;
  for (const pid of parents.keys()) {
    if (!inTree(pid)) continue;
    try {
      for (const task of fs.readdirSync("/proc/" + pid + "/task"))
        total += Number(fs.readFileSync("/proc/" + pid + "/task/" + task + "/schedstat", "utf8").split(" ")[0]);
    } catch {}
  }
  return total;
}

const TAPS = 20;
async function taps(browser, url, browserPid) {
  const story = ["modechange 4", "endbgm"];
  const paragraph = "あの夏のことを、今でもときどき思い出す。蝉の声と、坂の上の古い図書館。";
  for (let i = 0; i < TAPS + 40; ++i) story.push(paragraph, "pause");
  const site = await serveSite(siteWithScenario(story.join("\n") + "\n"));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
  const results = { inPart: [], whole: [] };
  try {
    for (let round = 0; round < 2; ++round) {
      for (const mode of ["inPart", "whole"]) {
        // A context of its own: a fresh record, so each page starts the story from its start.
        const context = await browser.createBrowserContext();
        const { page } = await openPage(context, site.url + (mode === "whole" ? "?wholeFrames" : ""), phone);
        const button = await designToPage(page, 320, 50);
        await sleep(2000);
        // Past the first screenful, so that every tap scrolls the pane.
        for (let i = 0; i < 15; ++i) { await page.touchscreen.tap(button.x, button.y); await sleep(150); }
        await sleep(2000);
        let before = treeCpuNs(browserPid), start = performance.now();
        await sleep(3000);
        const idle = (treeCpuNs(browserPid) - before) / (performance.now() - start);
        before = treeCpuNs(browserPid);
        start = performance.now();
        for (let i = 0; i < TAPS; ++i) { await page.touchscreen.tap(button.x, button.y); await sleep(1000); }
        const busy = treeCpuNs(browserPid) - before - idle * (performance.now() - start);
        results[mode].push(busy / TAPS / 1e6);
        await context.close();
      }
    }
  } finally {
    site.close();
  }
  const m = (values) => median(values).toFixed(1);
  console.log("tap: the whole browser's CPU per tap with its fade and scroll, on a phone's viewport: " +
              m(results.inPart) + " ms drawn in part, " + m(results.whole) + " ms drawn whole (?wholeFrames), " +
              "medians of 2 rounds of " + TAPS + " taps");
}

download();
const site = await serveSite();
const chrome = await launchBrowser();
try {
  await start(chrome.browser, site.url);
  await still(chrome.browser, site.url);
  await memory(chrome.browser, site.url);
  await taps(chrome.browser, site.url, chrome.browser.process().pid);
} finally {
  await chrome.browser.close();
  chrome.removeProfile();
  site.close();
}
