// Changed frames on the page are drawn in part, in the engine's screen buffer, and copied to the
// canvas: every frame drawn in part is the frame drawn whole (the page's own check reads both
// back), and what the canvas is given after each step is what a page drawing every frame whole
// on the canvas itself shows. A resize makes the buffer again and draws the next frame whole.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { designToPage, openPage, ROOT, siteAndBrowserForTheseTests } from "./support/browser.mjs";
import { decodePng } from "./support/pictures.mjs";

// The playthrough up to the first screen change after the Furi screen: text fading in, the pane
// scrolling, pictures coming and going, a sound.
const SCRIPT = fs.readFileSync(path.join(ROOT, "tests/host/drive/playthrough.txt"), "utf8")
  .split("\n").slice(0, 60).join("\n");

const shared = siteAndBrowserForTheseTests();

// The script, with the canvas read back (as a PNG data URL) after every "wait" and "frames", in
// the same task as the step, before the browser shows the canvas and lets its picture go.
function runReadingCanvas(page, script) {
  return page.evaluate(async (text) => {
    const canvas = document.getElementById("canvas");
    const pictures = [];
    for (const line of text.split("\n")) {
      await storyDriver.run(line);
      if (/^(wait|frames)\b/.test(line.trim())) pictures.push(canvas.toDataURL("image/png"));
    }
    return {
      pictures,
      drawn: storyModule._storyDrawnFrames(),
      inPart: storyModule._storyFramesDrawnInPart(),
      checked: storyModule._storyPartFramesChecked(),
      differing: storyModule._storyPartFramesDiffering(),
    };
  }, script);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const pixelsOf = (dataUrl) => decodePng(Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64"));

test("frames drawn in part on the page are the frames drawn whole, and the canvas shows them", async (t) => {
  const address = shared.site.url + "?drive&fresh&clock=1000000";
  const inPart = await openPage(shared.chrome.browser, address + "&checkFrames");
  const ran = await runReadingCanvas(inPart.page, SCRIPT);
  t.diagnostic(`${ran.drawn} frames drawn, ${ran.inPart} in part, ${ran.checked} checked against a whole draw`);
  assert.ok(ran.inPart >= ran.drawn / 2, "most frames are drawn in part");
  assert.equal(ran.checked, ran.inPart);
  assert.equal(ran.differing, 0, "frames drawn in part that differ from a whole draw");
  assert.deepEqual(inPart.problems, []);
  // The driven pages share a save area, which a fresh page empties: one at a time.
  await inPart.page.close();

  const whole = await openPage(shared.chrome.browser, address + "&wholeFrames");
  const wholeRan = await runReadingCanvas(whole.page, SCRIPT);
  assert.equal(wholeRan.inPart, 0);
  assert.equal(wholeRan.pictures.length, ran.pictures.length);
  for (let i = 0; i < ran.pictures.length; ++i) {
    const a = pixelsOf(ran.pictures[i]), b = pixelsOf(wholeRan.pictures[i]);
    assert.equal(a.width, 640);
    assert.ok(a.pixels.equals(b.pixels), "canvas after step " + (i + 1) + " differs from the one drawn whole");
  }
  assert.deepEqual(whole.problems, []);
  await whole.page.close();
});

test("a resized canvas gets its first frame whole, then frames in part again, all exact", async () => {
  const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
  const { page, problems } = await openPage(shared.chrome.browser, shared.site.url + "?checkFrames", phone);
  await page.bringToFront();
  const counts = () => page.evaluate(() => ({
    drawn: storyModule._storyDrawnFrames(),
    inPart: storyModule._storyFramesDrawnInPart(),
    checked: storyModule._storyPartFramesChecked(),
    differing: storyModule._storyPartFramesDiffering(),
  }));
  // The first screen settles (no frame for a second), then a tap brings the next paragraph,
  // which fades in over the frame before.
  await page.waitForFunction(() => storyModule._storyDrawnFrames() > 0, { timeout: 30000 });
  let settled = await counts();
  for (let quiet = 0, until = Date.now() + 30000; quiet < 10 && Date.now() < until; ) {
    await sleep(100);
    const now = await counts();
    quiet = now.drawn === settled.drawn ? quiet + 1 : 0;
    settled = now;
  }
  const next = await designToPage(page, 320, 50);
  await page.touchscreen.tap(next.x, next.y);
  await page.waitForFunction((inPart) => storyModule._storyFramesDrawnInPart() > inPart, { timeout: 30000 },
                             settled.inPart);
  await sleep(1000);
  const before = await counts();
  await page.setViewport({ ...phone, width: 400, height: 890 });
  await page.waitForFunction(() => document.getElementById("canvas").width === 1050, { timeout: 10000 });
  await page.waitForFunction((drawn) => storyModule._storyDrawnFrames() > drawn, { timeout: 10000 }, before.drawn);
  const resized = await counts();
  assert.ok(resized.drawn - resized.inPart > before.drawn - before.inPart, "a frame after the resize was drawn whole");
  const nextResized = await designToPage(page, 320, 50);
  await page.touchscreen.tap(nextResized.x, nextResized.y);
  await page.waitForFunction((inPart) => storyModule._storyFramesDrawnInPart() > inPart, { timeout: 10000 },
                             resized.inPart);
  const after = await counts();
  assert.equal(after.checked, after.inPart);
  assert.equal(after.differing, 0);
  assert.deepEqual(problems, []);
  await page.close();
});
