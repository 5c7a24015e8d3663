// What the browser tests share: the built site served by a plain static server on 127.0.0.1
// (Python's http.server, which sends no special headers), Debian's Chromium driven through
// puppeteer-core with a fresh profile, and a page that fails its test on any console error or
// unhandled rejection.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const BUILD_DIR = path.resolve(ROOT, process.env.BUILD_DIR || "build");
export const SITE = path.resolve(ROOT, process.env.WEB_BUILD_DIR || BUILD_DIR + "-web", "site");
export const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";

// Browsers and servers still running when the test process is told to end (a runner's time-out,
// Ctrl-C) end with it, and the folders made for them go, so that none is left behind.
const running = new Set();
const folders = new Set();
function track(child) {
  if (!child || child.exitCode !== null) return;
  running.add(child);
  child.once("exit", () => running.delete(child));
}
function endRunning() {
  for (const child of running) child.kill("SIGKILL");
  running.clear();
  for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
  folders.clear();
}
process.on("exit", endRunning);
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
  process.once(signal, () => {
    endRunning();
    process.exit(128 + os.constants.signals[signal]);
  });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Whether the server listens on the port: false when it ended first (the port was taken after
// freePort let it go). A loaded machine may take a while to start Python.
async function waitForPort(port, child) {
  const deadline = Date.now() + 30000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null || child.pid === undefined) return false;
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, "127.0.0.1", () => { socket.end(); resolve(true); });
      socket.once("error", () => resolve(false));
    });
    if (open) return true;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  child.kill();
  throw new Error("the static server did not listen on port " + port + " within 30 s");
}

// The site folder served as any static host would serve it.
export async function serveSite(folder = SITE) {
  if (!fs.existsSync(path.join(folder, "index.html")))
    throw new Error("no site in " + folder + ": build it with ./build.sh web");
  let errors = "";
  for (let attempt = 0; attempt < 5; ++attempt) {
    const port = await freePort();
    const child = spawn("python3", ["-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, String(port)],
                        { stdio: ["ignore", "ignore", "pipe"] });
    track(child);
    let stderr = "";
    child.stderr.on("data", (data) => { stderr += data; });
    child.once("error", (error) => { stderr += String(error); });
    if (await waitForPort(port, child)) {
      // Only its start-up errors are of interest; its request log is not kept.
      child.stderr.removeAllListeners("data");
      child.stderr.resume();
      return { url: "http://127.0.0.1:" + port + "/", close: () => child.kill() };
    }
    errors += "port " + port + ": " + stderr.trim().split("\n").pop() + "\n";
  }
  throw new Error("the static server did not start:\n" + errors);
}

// Chromium with a profile of its own (kept across launches when `profile` is given).
export async function launchBrowser(profile) {
  const userDataDir = profile || fs.mkdtempSync(path.join(os.tmpdir(), "story-chromium-"));
  folders.add(userDataDir);
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--autoplay-policy=user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir,
                                            pipe: false, handleSIGINT: false, handleSIGTERM: false,
                                            handleSIGHUP: false });
  track(browser.process());
  return { browser, userDataDir, removeProfile: () => fs.rmSync(userDataDir, { recursive: true, force: true }) };
}

// Serves the site (or the site in `folder`) and starts Chromium before a test file's tests, and
// takes both down after them: `site` and `chrome` of the object returned are set once the tests run.
export function siteAndBrowserForTheseTests(folder = SITE) {
  const shared = { site: null, chrome: null };
  before(async () => {
    shared.site = await serveSite(folder);
    shared.chrome = await launchBrowser();
  });
  after(async () => {
    await shared.chrome?.browser.close();
    shared.chrome?.removeProfile();
    shared.site?.close();
  });
  return shared;
}

// A page whose console errors and unhandled rejections are collected in `problems`.
// `browser` may be a browser context; `page`, one already made (to watch its requests from the start).
export async function openPage(browser, url, viewport = { width: 640, height: 960, deviceScaleFactor: 1 }, page = null) {
  page = page || (await browser.newPage());
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push("console error: " + message.text());
  });
  page.on("pageerror", (error) => problems.push("page error: " + error.message));
  page.on("response", (response) => {
    if (response.status() >= 400) problems.push("HTTP " + response.status() + " for " + response.url());
  });
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction("globalThis.storyReady === true || !document.getElementById('failed').hidden",
                             { timeout: 60000 });
  const failed = await page.$eval("#failed", (element) => (element.hidden ? "" : element.textContent));
  if (failed) throw new Error(failed);
  return { page, problems };
}

// The native driver on the same commands; when it fails, the error carries the end of its log.
export function driveNative(script, args = []) {
  try {
    return execFileSync("/bin/bash", [path.join(ROOT, "drive"), ...args], {
      input: script, env: { ...process.env, BUILD_DIR }, maxBuffer: 64 << 20, stdio: ["pipe", "pipe", "pipe"],
    }).toString();
  } catch (error) {
    const log = String(error.stderr || "").trim().split("\n").slice(-5).join("\n");
    throw new Error("./drive failed (BUILD_DIR " + BUILD_DIR + "; the native build comes first: ./build.sh):\n" + log);
  }
}

// A copy of the site whose story is `scenario` (scenario0.txt): a writer's own story published
// the same way.
export function siteWithScenario(scenario) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "story-site-"));
  folders.add(folder);
  fs.cpSync(SITE, folder, { recursive: true });
  fs.writeFileSync(path.join(folder, "assets/scenario0.txt"), scenario);
  return folder;
}

// The design point (origin bottom left) as CSS pixels of the page (origin top left).
export async function designToPage(page, x, y) {
  return page.$eval("#canvas", (canvas, point) => {
    const box = canvas.getBoundingClientRect();
    return { x: box.left + (point.x / 640) * box.width, y: box.top + ((960 - point.y) / 960) * box.height };
  }, { x, y });
}
