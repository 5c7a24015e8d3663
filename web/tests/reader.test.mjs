// The page as a reader gets it, without the driver, on a phone's viewport: it starts without a
// console error, draws nothing while nothing changes, starts sound at the first tap, pauses while
// hidden, ends at the browser's back button with a closing screen, and tells the reader once when
// the browser refuses to keep the record.
import assert from "node:assert/strict";
import { test } from "node:test";
import { designToPage, openPage, siteAndBrowserForTheseTests } from "./support/browser.mjs";

const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };

const shared = siteAndBrowserForTheseTests();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const drawnFrames = (page) => page.evaluate(() => storyModule._storyDrawnFrames());

test("a still page draws nothing, sound starts at the first tap, a hidden page pauses, the back button closes the story", async () => {
  const { page, problems } = await openPage(shared.chrome.browser, shared.site.url, PHONE);
  const pixels = await page.$eval("#canvas", (canvas) => [canvas.width, canvas.height]);
  assert.deepEqual(pixels, [1082, 2402], "the canvas has the device's pixels");
  // The loading screen hands over to the flashback screen, whose text then stands still.
  await page.waitForFunction(() => storyModule._storyDrawnFrames() > 0);
  // The hand-over and the text's fade take their frames as the machine allows; then 1 s without
  // one, and the count must hold for 1.5 s more.
  let settled = await drawnFrames(page);
  for (let quiet = 0, until = Date.now() + 30000; quiet < 10 && Date.now() < until; ) {
    await sleep(100);
    const frames = await drawnFrames(page);
    quiet = frames === settled ? quiet + 1 : 0;
    settled = frames;
  }
  await sleep(1500);
  assert.equal(await drawnFrames(page), settled, "no frame is drawn while nothing changes");
  assert.equal(await page.evaluate(() => storyAudio.context), null, "no sound before a tap");

  await page.touchscreen.tap(206, 457);
  await page.waitForFunction(() => storyAudio.context && storyAudio.context.state === "running");
  await page.waitForFunction(() => storyAudio.music_.source !== null, { timeout: 10000 });

  // Another tab in front hides the page: the game goes to the background, its music pauses and
  // no frame is asked for; brought back, the music plays on.
  const other = await shared.chrome.browser.newPage();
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
  const { page, problems } = await openPage(shared.chrome.browser, shared.site.url, { width: 1280, height: 720, deviceScaleFactor: 1 });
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

// The ways a browser refuses the record: no IndexedDB at all (a private window), or every write
// failing as on a full disk.
const REFUSALS = {
  "storage refused": () => {
    Object.defineProperty(globalThis, "indexedDB", {
      get() { throw new DOMException("storage is refused here", "SecurityError"); },
    });
  },
  "storage full": () => {
    IDBObjectStore.prototype.put = function () { throw new DOMException("the disk is full", "QuotaExceededError"); };
  },
};

// A page of its own browser context whose storage refuses the record.
async function openRefusingStorage(context, address, refusal = REFUSALS["storage refused"]) {
  const page = await context.newPage();
  await page.evaluateOnNewDocument(refusal);
  const problems = [];
  page.on("console", (message) => { if (message.type() === "error") problems.push(message.text()); });
  page.on("pageerror", (error) => problems.push(error.message));
  await page.setViewport(PHONE);
  await page.goto(address, { waitUntil: "load" });
  await page.waitForFunction("globalThis.storyReady === true");
  return { page, problems };
}

for (const [name, refusal] of Object.entries(REFUSALS)) test(name + ": the reader is told once, and no save counts as done", async () => {
  const context = await shared.chrome.browser.createBrowserContext();
  try {
    const { page, problems } = await openRefusingStorage(context, shared.site.url + "?drive&fresh&clock=1000000", refusal);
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

test("storage refused: the notice over the next button goes at a tap, and the next tap reads on", async () => {
  const context = await shared.chrome.browser.createBrowserContext();
  try {
    const size = Math.round(PHONE.width * PHONE.deviceScaleFactor) + "x" + Math.round(PHONE.height * PHONE.deviceScaleFactor);
    const { page, problems } = await openRefusingStorage(context, shared.site.url + "?drive&clock=1000000&size=" + size);
    const paragraphs = async () =>
      JSON.parse((await page.evaluate(() => storyDriver.run("wait 1\ndump\n"))).trim().split("\n").pop()).pane.length;
    const before = await paragraphs();
    const next = await designToPage(page, 320, 50);
    const notice = await page.$eval("#storage", (element) => {
      const box = element.getBoundingClientRect();
      return { top: box.top, bottom: box.bottom, hidden: element.hidden };
    });
    assert.equal(notice.hidden, false);
    assert.ok(next.y > notice.top && next.y < notice.bottom, "the notice lies over the next button");

    await page.touchscreen.tap(next.x, next.y);
    assert.equal(await page.$eval("#storage", (element) => element.hidden), true, "a tap put the notice away");
    assert.equal(await paragraphs(), before, "that tap went to the notice, not to the story");
    await page.touchscreen.tap(next.x, next.y);
    assert.equal(await paragraphs(), before + 1, "the next tap reached the next button");
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test("after reloads, the back button still closes the story at once and the next one leaves the site", async () => {
  const page = await shared.chrome.browser.newPage();
  await page.goto("about:blank");
  const { problems } = await openPage(shared.chrome.browser, shared.site.url, PHONE, page);
  // The loading screen takes no back key: the press waits for the story's first screen.
  let firstScreen = null;
  page.on("console", (message) => { if (message.text().includes("LoadingSceneLayer Destructor")) firstScreen(); });
  for (let reload = 0; reload < 2; ++reload) {
    const shown = new Promise((resolve) => { firstScreen = resolve; });
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction("globalThis.storyReady === true", { timeout: 60000 });
    await shown;
  }
  await page.evaluate(() => history.back());
  await page.waitForSelector("#closed:not([hidden])", { timeout: 10000 });
  // Called from a timer: the page goes while it goes back.
  await Promise.all([page.waitForNavigation(), page.evaluate(() => void setTimeout(() => history.back(), 0))]);
  assert.equal(page.url(), "about:blank", "the second back press left the story's page");
  assert.deepEqual(problems, []);
  await page.close();
});
