// Every screen of the playthrough shot at a phone's pixels (412 x 915 CSS pixels at 2.625 device
// pixels each) through the page's driver, each compared with the web build's reference picture.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { BUILD_DIR, launchBrowser, openPage, ROOT, serveSite } from "./support/browser.mjs";
import { matchReference } from "./support/pictures.mjs";

const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const SIZE = "1082x2402";
const REFERENCES = path.join(ROOT, "web/tests/pictures");
const FAILURES = path.join(BUILD_DIR + "-web", "picture-failures");
const SCRIPT = fs.readFileSync(path.join(ROOT, "tests/host/drive/playthrough.txt"), "utf8");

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

test("every screen at a phone's pixels matches its web reference picture", async () => {
  // The playthrough with a screenshot where it names one.
  const script = SCRIPT.split("\n").map((line) => {
    const shot = /^# shot (\S+)/.exec(line);
    return shot ? "screenshot " + shot[1] : line.replace(/^(dump|hostsave)\b.*/, "");
  }).join("\n");
  const names = [...SCRIPT.matchAll(/^# shot (\S+)/gm)].map((match) => match[1]);
  assert.ok(names.length >= 10, "the playthrough names its screens");

  const { page, problems } = await openPage(chrome.browser, site.url + "?drive&fresh&clock=1000000&size=" + SIZE, PHONE);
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
