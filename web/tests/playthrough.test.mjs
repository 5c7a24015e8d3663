// The sample story played through the page's driver gives the native driver's dumps on the same
// script: screen, story state, save record, flags, texts, notes, music, effects and host calls
// alike, and the record the host holds byte for byte. Positions (the pane's label places, the
// scroll views' sizes and offsets) may differ only by what the two font rasterisers' metrics make
// of a line, and the test reports by how much.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { driveNative, openPage, ROOT, siteAndBrowserForTheseTests } from "./support/browser.mjs";

const SCRIPT = fs.readFileSync(path.join(ROOT, "tests/host/drive/playthrough.txt"), "utf8");
const CLOCK = 1000000;
// Points a position may move by between the two builds: less than a line of the pane's text.
const POSITION_TOLERANCE = 4;

const shared = siteAndBrowserForTheseTests();

function positions(dump) {
  const places = [];
  for (const label of dump.pane) places.push(label.x, label.y);
  for (const view of dump.scrollViews) places.push(...view.origin, ...view.view, ...view.content, ...view.offset);
  return places;
}

function withoutPositions(dump) {
  return {
    ...dump,
    pane: dump.pane.map(({ text, color }) => ({ text, color })),
    scrollViews: dump.scrollViews.length,
  };
}

test("the page's driver gives the native driver's dumps on the playthrough", async (t) => {
  const native = driveNative(SCRIPT, ["--clock", String(CLOCK)]).trim().split("\n");
  const { page, problems } = await openPage(shared.chrome.browser, shared.site.url + "?drive&fresh&clock=" + CLOCK);
  const web = (await page.evaluate((script) => storyDriver.run(script), SCRIPT)).trim().split("\n");

  assert.equal(web.length, native.length, "as many printed lines");
  let largest = 0;
  for (let i = 0; i < native.length; ++i) {
    if (!native[i].startsWith("{")) {
      assert.equal(web[i], native[i], "line " + (i + 1) + " (the held record)");
      continue;
    }
    const nativeDump = JSON.parse(native[i]);
    const webDump = JSON.parse(web[i]);
    assert.deepEqual(withoutPositions(webDump), withoutPositions(nativeDump), "dump " + (i + 1));
    const a = positions(nativeDump), b = positions(webDump);
    assert.equal(b.length, a.length, "dump " + (i + 1) + ": as many positions");
    for (let k = 0; k < a.length; ++k) largest = Math.max(largest, Math.abs(a[k] - b[k]));
  }
  t.diagnostic("largest position difference from the native build: " + largest + " points");
  assert.ok(largest <= POSITION_TOLERANCE, "positions differ by " + largest + " points");
  assert.deepEqual(problems, []);
});
