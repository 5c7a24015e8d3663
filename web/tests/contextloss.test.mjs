// A WebGL context the browser takes away (a phone's browser does now and then) and gives back:
// the story goes on meanwhile, the screen comes back as it would have been, and reading goes on.
// The driven page loses its context at a still moment, while a message fades in and the chat
// scrolls to it, while the chat bounces back after a flick, and twice in a row; its screen and dump
// after each step are those of a page that never lost its context. The reader's page on a phone
// shows the same picture after the context is back as before it went, and a tap reads on.
import assert from "node:assert/strict";
import { test } from "node:test";
import { designToPage, openPage, siteAndBrowserForTheseTests, siteWithScenario } from "./support/browser.mjs";
import { decodePng } from "./support/pictures.mjs";

// A chat that outgrows its view: each new message scrolls it down as the message fades in.
const TALL = "おまえの願いをひとつだけかなえてやろう。そのかわり、おまえの大切なものをひとつもらう。" +
  "さあ、よく考えて答えるがいい。";
let story = "modechange 1\nはじめまして。 left\npause\n";
for (let i = 0; i < 8; ++i) story += TALL + (i % 2 ? " left" : " right") + "\npause\n";

const shared = siteAndBrowserForTheseTests(siteWithScenario(story));

const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// In the page: the context lost or given back, resolved once the page has seen the event (the
// engine's handler runs first: it was added when the context was made).
function loseOrRestore(page, lose) {
  return page.evaluate((losing) => new Promise((resolve, reject) => {
    const canvas = document.getElementById("canvas");
    const event = losing ? "webglcontextlost" : "webglcontextrestored";
    const late = setTimeout(() => reject(new Error("no " + event + " within 10 s")), 10000);
    canvas.addEventListener(event, () => { clearTimeout(late); resolve(); }, { once: true });
    const extension = globalThis.storyLoseContext
      || (globalThis.storyLoseContext = canvas.getContext("webgl2").getExtension("WEBGL_lose_context"));
    if (losing) extension.loseContext();
    else extension.restoreContext();
  }), lose);
}

// Driver commands, "lose" and "restore"; the dump after each command, and the picture on screen
// after each that steps frames, unless the context is lost then. (The screen, not the canvas read
// back: a step that draws nothing leaves the picture shown before.) A page that keeps its
// context skips "lose" and "restore".
async function run(page, steps, losing) {
  const seen = [];
  let lost = false;
  for (const step of steps) {
    if (step === "lose" || step === "restore") {
      lost = step === "lose";
      if (losing) await loseOrRestore(page, lost);
      continue;
    }
    const printed = await page.evaluate((line) => storyDriver.run(line + "\ndump"), step);
    const drawn = !lost && /^(wait|frames|drag)\b/.test(step);
    seen.push({ step, dump: printed.trim().split("\n").pop(), picture: drawn ? await page.screenshot() : null });
  }
  return seen;
}

const pixelsOf = (png) => decodePng(Buffer.from(png)).pixels;
const chat = (dump) => JSON.parse(dump).pane.length;

test("a context lost and given back mid-story shows what a page that kept it shows, and reading goes on", async () => {
  const steps = [
    "wait 1",
    "tap btnNextClick", "wait 1", "tap btnNextClick", "wait 1", "tap btnNextClick", "wait 1",
    // Lost at a still moment: nothing changes meanwhile but the frames go on.
    "lose", "frames 30", "restore", "frames 1", "frames 1",
    // Lost while a message fades in and the chat scrolls down to it.
    "tap btnNextClick", "frames 4", "lose", "frames 4", "restore", "frames 1", "frames 1", "wait 1",
    // Lost and given back twice in a row, then reading on.
    "lose", "restore", "lose", "frames 2", "restore", "frames 1", "tap btnNextClick", "frames 3", "wait 1",
    // Lost while the chat bounces back after a flick past its first message.
    "drag 320 560 320 200 0.1", "frames 2", "lose", "frames 6", "restore", "frames 1", "frames 1", "wait 2",
  ];
  const address = shared.site.url + "?drive&fresh&clock=1000000";
  const kept = await openPage(shared.chrome.browser, address);
  const expected = await run(kept.page, steps, false);
  assert.deepEqual(kept.problems, []);
  // The driven pages share a save area, which a fresh page empties: one at a time.
  await kept.page.close();

  const lost = await openPage(shared.chrome.browser, address + "&checkFrames");
  const logged = [];
  lost.page.on("console", (message) => logged.push(message.text()));
  const seen = await run(lost.page, steps, true);
  const counts = await lost.page.evaluate(() => ({
    checked: storyModule._storyPartFramesChecked(), differing: storyModule._storyPartFramesDiffering(),
  }));
  assert.deepEqual(lost.problems, []);
  await lost.page.close();

  assert.equal(seen.length, expected.length);
  let compared = 0;
  for (let i = 0; i < seen.length; ++i) {
    const where = "after step " + (i + 1) + " (" + seen[i].step + ")";
    assert.equal(seen[i].dump, expected[i].dump, "the story " + where);
    if (!seen[i].picture) continue;
    assert.ok(pixelsOf(seen[i].picture).equals(pixelsOf(expected[i].picture)), "the screen " + where);
    ++compared;
  }
  assert.equal(compared, seen.filter(({ step }) => !step.startsWith("tap")).length - 4,
               "every screen after frames but those run while lost");
  assert.ok(chat(seen.at(-1).dump) > chat(seen[6].dump) + 1, "the taps after the losses read on");
  assert.ok(counts.checked > 0);
  assert.equal(counts.differing, 0, "frames drawn in part after a loss that differ from a whole draw");
  assert.equal(logged.filter((text) => text.startsWith("run loop: the WebGL context is lost")).length, 5);
  assert.equal(logged.filter((text) => text.startsWith("run loop: the WebGL context is back")).length, 5);
});

test("the reader's page on a phone shows its screen again once the context is back, and a tap reads on", async () => {
  const { page, problems } = await openPage(shared.chrome.browser, shared.site.url, PHONE);
  await page.bringToFront();
  const drawn = () => page.evaluate(() => storyModule._storyDrawnFrames());
  // Still once no frame has been drawn for a second.
  const settle = async () => {
    let frames = await drawn();
    for (let quiet = 0, until = Date.now() + 30000; quiet < 10 && Date.now() < until; ) {
      await sleep(100);
      const now = await drawn();
      quiet = now === frames ? quiet + 1 : 0;
      frames = now;
    }
    return frames;
  };
  await page.waitForFunction(() => storyModule._storyDrawnFrames() > 0, { timeout: 30000 });
  const shot = async () => decodePng(Buffer.from(await page.screenshot())).pixels;
  await settle();
  const before = await shot();

  await loseOrRestore(page, true);
  await sleep(300);
  const framesLost = await drawn();
  await loseOrRestore(page, false);
  await page.waitForFunction((frames) => storyModule._storyDrawnFrames() > frames, { timeout: 10000 }, framesLost);
  await settle();
  const back = await shot();
  assert.ok(back.equals(before), "the screen after the context came back");

  const next = await designToPage(page, 320, 68);
  await page.touchscreen.tap(next.x, next.y);
  await page.waitForFunction((frames) => storyModule._storyDrawnFrames() > frames, { timeout: 10000 }, await drawn());
  await settle();
  const read = await shot();
  assert.ok(!read.equals(before), "the tap showed the next message");
  assert.deepEqual(problems, []);
  await page.close();
});
