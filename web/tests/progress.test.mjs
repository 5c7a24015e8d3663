// Progress survives: a reload resumes where the reader was, and a browser killed at random
// moments while it saves keeps a whole record, never older than the last save that completed.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, test } from "node:test";
import { launchBrowser, openPage, serveSite, siteWithScenario } from "./support/browser.mjs";

let story = "modechange 4\n";
for (let i = 1; i <= 400; ++i) story += "段落" + i + "。\npause\n";

let folder, site;
before(async () => {
  folder = siteWithScenario(story);
  site = await serveSite(folder);
});
after(() => {
  site?.close();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

const run = (page, commands) => page.evaluate((text) => storyDriver.run(text), commands);
const dump = async (page, commands) => JSON.parse((await run(page, commands + "\ndump\n")).trim().split("\n").pop());
const hex = (bytes) => Buffer.from(bytes).toString("hex");

// The two checksum bytes of a record as the game writes them: (byte 0 + byte 1) and (that + byte 0).
function isWhole(record) {
  const bytes = Buffer.from(record, "hex");
  if (bytes.length !== 64) return false;
  const sum1 = (bytes[0] + bytes[1]) & 255;
  return bytes.readInt32LE(0) === 1 && bytes[62] === sum1 && bytes[63] === ((sum1 + bytes[0]) & 255);
}

test("a reload resumes where the reader was", async () => {
  const chrome = await launchBrowser();
  try {
    const first = await openPage(chrome.browser, site.url + "?drive&fresh&clock=1000000");
    let shown = await dump(first.page, "wait 2\ntap btnNextClick\nwait 1\ntap btnNextClick\nwait 1");
    assert.equal(shown.pane.at(-1).text, "段落3。");
    await first.page.evaluate(() => storyHost.saving);
    // The same page again, its save area kept (no &fresh).
    await first.page.goto(site.url + "?drive&clock=1000000", { waitUntil: "load" });
    await first.page.waitForFunction("globalThis.storyReady === true");
    shown = await dump(first.page, "wait 2");
    assert.equal(shown.screen, "FlashbackSceneLayer");
    assert.equal(shown.state.lineNo, shown.save.lineNo);
    // As the native build resumes: the section's paragraphs up to the one being read.
    assert.deepEqual(shown.pane.map((label) => label.text), ["段落1。", "段落2。", "段落3。"]);
    assert.deepEqual(first.problems, []);
  } finally {
    await chrome.browser.close();
    chrome.removeProfile();
  }
});

test("a browser killed while it saves keeps a whole record, never older than the last completed save", async (t) => {
  const chrome = await launchBrowser();
  const profile = chrome.userDataDir;
  let browser = chrome.browser;
  try {
    for (let round = 0; round < 3; ++round) {
      const { page } = await openPage(browser, site.url + "?drive&clock=1000000" + (round === 0 ? "&fresh" : ""));
      await run(page, "wait 2");
      const handed = [];
      let completed = null;
      let killed = false;
      const killAfter = 300 + Math.floor(Math.random() * 700);
      const stop = setTimeout(() => {
        killed = true;
        browser.process().kill("SIGKILL");
      }, killAfter);
      try {
        while (!killed) {
          const state = await page.evaluate(async () => {
            await storyDriver.run("tap btnNextClick\nframes 2");
            const bytes = (record) => (record ? Array.from(record) : null);
            return { held: bytes(storyHost.record), completed: bytes(storyHost.lastCompleted) };
          });
          if (state.held) handed.push(hex(state.held));
          if (state.completed) completed = hex(state.completed);
        }
      } catch {
        // The page went with the browser.
      } finally {
        clearTimeout(stop);
      }
      await new Promise((resolve) => setTimeout(resolve, 200));

      const relaunched = await launchBrowser(profile);
      browser = relaunched.browser;
      const check = await openPage(browser, site.url + "?drive&clock=1000000");
      const stored = await check.page.evaluate(() => {
        const record = storyHost.driverHeldRecord();
        return record ? Array.from(record) : null;
      });
      assert.ok(stored, "a record is stored");
      const record = hex(stored);
      assert.ok(isWhole(record), "round " + round + ": the stored record is whole: " + record);
      const at = handed.lastIndexOf(record);
      const completedAt = completed ? handed.lastIndexOf(completed) : -1;
      // A record the test never saw handed over was handed after its last look: newer still.
      if (at >= 0) assert.ok(at >= completedAt, "round " + round + ": the record is the completed save or newer");
      t.diagnostic("round " + round + ": killed after " + killAfter + " ms, " + handed.length + " saves handed, stored #" +
                   (at >= 0 ? at : "newer") + ", last completed #" + completedAt);
      await check.page.close();
    }
  } finally {
    await browser.close().catch(() => {});
    chrome.removeProfile();
  }
});
