// The page as a reader gets it, without the driver, on a phone's viewport: it starts without a
// console error, draws nothing while nothing changes, starts sound at the first tap, pauses while
// hidden, ends at the browser's back button with a closing screen, and tells the reader once when
// the browser refuses to keep the record.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, openPage, serveSite } from "./support/browser.mjs";

const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };

let site, chrome;
before(async () => {
  site = await serveSite();
  chrome = await launchBrowser();
});
after(async () => {
  await chrome?.browser.close();
  chrome?.removeProfile();
  site?.close();
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const drawnFrames = (page) => page.evaluate(() => storyModule._storyDrawnFrames());

test("a still page draws nothing, sound starts at the first tap, a hidden page pauses, the back button closes the story", async () => {
  const { page, problems } = await openPage(chrome.browser, site.url, PHONE);
  const pixels = await page.$eval("#canvas", (canvas) => [canvas.width, canvas.height]);
  assert.deepEqual(pixels, [1082, 2402], "the canvas has the device's pixels");
  // The loading screen hands over to the flashback screen, whose text then stands still.
  await page.waitForFunction(() => storyModule._storyDrawnFrames() > 0);
  await sleep(2500);
  const settled = await drawnFrames(page);
  await sleep(1500);
  assert.equal(await drawnFrames(page), settled, "no frame is drawn while nothing changes");
  assert.equal(await page.evaluate(() => storyAudio.context), null, "no sound before a tap");

  await page.touchscreen.tap(206, 457);
  await page.waitForFunction(() => storyAudio.context && storyAudio.context.state === "running");
  await page.waitForFunction(() => storyAudio.music_.source !== null, { timeout: 10000 });

  // Another tab in front hides the page: the game goes to the background, its music pauses and
  // no frame is asked for; brought back, the music plays on.
  const other = await chrome.browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden && storyAudio.music_.state === "paused", { timeout: 10000 });
  const hiddenFrames = await drawnFrames(page);
  await sleep(500);
  assert.equal(await drawnFrames(page), hiddenFrames);
  await page.bringToFront();
  await page.waitForFunction(() => !document.hidden && storyAudio.music_.state === "playing", { timeout: 10000 });
  await other.close();

  await page.evaluate(() => history.back());
  await page.waitForSelector("#closed:not([hidden])", { timeout: 10000 });
  assert.equal(await page.$eval("#canvas", (canvas) => canvas.hidden), true);
  assert.deepEqual(problems, []);
});

test("on a wider screen the story is a portrait box of the design's shape, centred", async () => {
  const { page, problems } = await openPage(chrome.browser, site.url, { width: 1280, height: 720, deviceScaleFactor: 1 });
  const box = await page.$eval("#canvas", (canvas) => {
    const rect = canvas.getBoundingClientRect();
    return { left: rect.left, width: rect.width, height: rect.height, pixels: [canvas.width, canvas.height] };
  });
  assert.equal(box.height, 720);
  assert.equal(box.width, 480);
  assert.equal(box.left, (1280 - 480) / 2);
  assert.deepEqual(box.pixels, [480, 720]);
  assert.deepEqual(problems, []);
  await page.close();
});

test("storage refused: the reader is told once, and no save counts as done", async () => {
  const context = await chrome.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(globalThis, "indexedDB", {
        get() { throw new DOMException("storage is refused here", "SecurityError"); },
      });
    });
    const problems = [];
    page.on("console", (message) => { if (message.type() === "error") problems.push(message.text()); });
    page.on("pageerror", (error) => problems.push(error.message));
    await page.setViewport(PHONE);
    await page.goto(site.url + "?drive&clock=1000000", { waitUntil: "load" });
    await page.waitForFunction("globalThis.storyReady === true");
    const printed = await page.evaluate(() =>
      storyDriver.run("wait 2\ntap btnNextClick\nwait 1\ntap btnNextClick\nwait 1\nhostsave\n"));
    await page.evaluate(() => storyHost.saving);
    assert.notEqual(printed.trim(), "none", "the game goes on with the record in memory");
    assert.equal(await page.$$eval(".notice:not([hidden])", (shown) => shown.map((n) => n.id).join()), "storage");
    assert.equal(await page.evaluate(() => storyHost.savesCompleted), 0);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
