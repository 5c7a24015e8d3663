// Every screen of the playthrough shot at a phone's pixels (412 x 915 CSS pixels at 2.625 device
// pixels each) through the page's driver, each compared with the web build's reference picture.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { BUILD_DIR, openPage, ROOT, siteAndBrowserForTheseTests } from "./support/browser.mjs";
import { matchReference } from "./support/pictures.mjs";

const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const SIZE = "1082x2402";
const REFERENCES = path.join(ROOT, "web/tests/pictures");
const FAILURES = path.join(BUILD_DIR + "-web", "picture-failures");
const SCRIPT = fs.readFileSync(path.join(ROOT, "tests/host/drive/playthrough.txt"), "utf8");

const shared = siteAndBrowserForTheseTests();

test("every screen at a phone's pixels matches its web reference picture", async () => {
  // The playthrough with a screenshot where it names one.
  const script = SCRIPT.split("\n").map((line) => {
    const shot = /^# shot (\S+)/.exec(line);
    return shot ? "screenshot " + shot[1] : line.replace(/^(dump|hostsave)\b.*/, "");
  }).join("\n");
  const names = [...SCRIPT.matchAll(/^# shot (\S+)/gm)].map((match) => match[1]);
  assert.ok(names.length >= 10, "the playthrough names its screens");

  const { page, problems } = await openPage(shared.chrome.browser, shared.site.url + "?drive&fresh&clock=1000000&size=" + SIZE, PHONE);
  const shots = (await page.evaluate((text) => storyDriver.run(text), script)).trim().split("\n");
  assert.equal(shots.length, names.length, shots.filter((line) => !line.startsWith("data:")).join("\n"));
  const mismatches = [];
  names.forEach((name, i) => {
    assert.match(shots[i], /^data:image\/png;base64,/);
    const png = Buffer.from(shots[i].slice(shots[i].indexOf(",") + 1), "base64");
    const problem = matchReference(REFERENCES, name, png, FAILURES);
    if (problem) mismatches.push(problem);
  });
  assert.deepEqual(mismatches, []);
  assert.deepEqual(problems, []);
});

// The comparison itself, on pictures made here: noise of a few levels passes, a stroke one pixel
// over does not, and a picture survives the reference writer and reader unchanged.
test("the comparison lets noise through but not a stroke one pixel over", async () => {
  const { comparePictures, decodePng, encodePng } = await import("./support/pictures.mjs");
  const width = 64, height = 64;
  const picture = (strokeX, noise) => {
    const pixels = Buffer.alloc(width * height * 4, 255);
    for (let y = 0; y < height; ++y)
      for (let x = 0; x < width; ++x) {
        const level = x >= strokeX && x < strokeX + 3 && y >= 10 && y < 50 ? 0 : 255;
        const jitter = (((x * 7 + y * 13) % 3) - 1) * noise;
        for (let c = 0; c < 3; ++c) pixels[(y * width + x) * 4 + c] = Math.min(255, Math.max(0, level + jitter));
      }
    return { width, height, pixels };
  };
  const reference = picture(20, 0);
  assert.equal(comparePictures(reference, picture(20, 0)).changedPixels, 0);
  assert.ok(comparePictures(reference, picture(20, 6)).changedPixels <= 8);
  assert.ok(comparePictures(reference, picture(21, 0)).changedPixels > 8);
  assert.deepEqual(decodePng(encodePng(picture(20, 6))).pixels, picture(20, 6).pixels);
});
