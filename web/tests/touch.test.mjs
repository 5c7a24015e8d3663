// Real touches on a phone's viewport (412 x 915 CSS pixels at 2.625 device pixels each, mobile,
// touch): a tap on the next button advances the chat, and a finger dragged down the chat scrolls
// it, through the page's own touch handling. The driven page handles input at the frames its
// commands run, so each touch is followed by a frame.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, test } from "node:test";
import { designToPage, launchBrowser, openPage, serveSite, siteWithScenario } from "./support/browser.mjs";

const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const TALL = "おまえの願いをひとつだけかなえてやろう。そのかわり、おまえの大切なものをひとつもらう。" +
  "さあ、よく考えて答えるがいい。";
let story = "modechange 1\nはじめまして。 left\npause\n";
for (let i = 0; i < 6; ++i) story += TALL + (i % 2 ? " left" : " right") + "\npause\n";

let folder, site, chrome;
before(async () => {
  folder = siteWithScenario(story);
  site = await serveSite(folder);
  chrome = await launchBrowser();
});
after(async () => {
  await chrome?.browser.close();
  chrome?.removeProfile();
  site?.close();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

const dump = async (page, commands) =>
  JSON.parse((await page.evaluate((text) => storyDriver.run(text), commands + "\ndump\n")).trim().split("\n").pop());

test("touches on a phone advance the chat and a drag scrolls it", async () => {
  const size = Math.round(PHONE.width * PHONE.deviceScaleFactor) + "x" + Math.round(PHONE.height * PHONE.deviceScaleFactor);
  const { page, problems } = await openPage(chrome.browser, site.url + "?drive&fresh&clock=1000000&size=" + size, PHONE);
  const first = await dump(page, "wait 1");
  assert.equal(first.screen, "AkumaTalkSceneLayer");
  assert.equal(first.pane.length, 1);

  const next = await designToPage(page, 320, 68);
  for (let i = 0; i < 6; ++i) {
    await page.touchscreen.tap(next.x, next.y);
    await page.evaluate(() => storyDriver.run("wait 0.6"));
  }
  const grown = await dump(page, "frames 1");
  assert.equal(grown.pane.length, 7, "each tap on the next button showed one more message");
  const [view] = grown.scrollViews;
  assert.ok(view.content[1] > view.view[1], "the chat overflows its view");
  assert.equal(view.offset[1], 0, "the newest message is in view");

  // A finger down the chat, a frame after each move, four times over.
  const from = await designToPage(page, 320, 560);
  const to = await designToPage(page, 320, 170);
  for (let stroke = 0; stroke < 4; ++stroke) {
    await page.touchscreen.touchStart(from.x, from.y);
    await page.evaluate(() => storyDriver.run("frames 1"));
    for (let step = 1; step <= 18; ++step) {
      await page.touchscreen.touchMove(from.x, from.y + ((to.y - from.y) * step) / 18);
      await page.evaluate(() => storyDriver.run("frames 1"));
    }
    await page.touchscreen.touchEnd();
    await page.evaluate(() => storyDriver.run("wait 1"));
  }
  const dragged = await dump(page, "frames 1");
  assert.equal(dragged.pane.length, 7);
  assert.equal(dragged.scrollViews[0].offset[1], view.view[1] - view.content[1], "dragged to the chat's top");
  assert.deepEqual(problems, []);
});
