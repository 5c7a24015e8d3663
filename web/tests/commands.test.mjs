// Short scripts that reach what the playthrough does not (the rewarded video reported through the
// driver, the driver's error lines, the back key ending the game) print the same through the
// page's driver as through ./drive, line for line.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { driveNative, launchBrowser, openPage, serveSite, siteWithScenario } from "./support/browser.mjs";

// Paragraphs whose line ends fall on characters that may not start a line ("。", "」", "ー", small
// kana, "々") or end one ("「"), one character further each time: a line break that differs
// between the two builds' line breakers moves every later paragraph.
const KINSOKU = Array.from({ length: 8 }, (_, shift) =>
  "あ".repeat(20 + shift) + "「かぎ」。、ーっゃ々）（い" + "う".repeat(12) + "\npause\n").join("");

const CASES = [
  {
    name: "line breaking keeps kinsoku as the native build does",
    scenario: "modechange 4\n" + KINSOKU,
    script: "wait 1\n" + "tap btnNextClick\nwait 1\n".repeat(7) + "dump\n",
  },
  {
    name: "a video reported by the driver, ok then ng",
    scenario: "modechange 5\n",
    script: "wait 1\nvideo ok\ntap btnDougaClick\ntap btnDougaClick\ndump\nwait 5\ndump\nvideo ok\ndump\nvideo ng\n",
  },
  {
    name: "commands the driver refuses",
    scenario: null,
    script: "tap btnNoSuchButton\nvideo ok\ntaptag 4242\nfly away\nframes many\nwait -1\ndrag 1 2\nhostsave\n",
  },
  {
    name: "the back key ends the game",
    scenario: "modechange 4\n一つめの段落。\npause\n二つめの段落。\npause\n",
    script: "wait 1\ntap btnNextClick\nwait 1\nback\nframes 1\ndump\ntap btnNextClick\nhostsave\nquit\nframes 1\n",
  },
];

let chrome;
const cleanup = [];
before(async () => {
  chrome = await launchBrowser();
});
after(async () => {
  await chrome?.browser.close();
  chrome?.removeProfile();
  for (const step of cleanup) step();
});

for (const { name, scenario, script } of CASES) {
  test(name, async () => {
    const args = ["--clock", "1000000"];
    let site;
    if (scenario) {
      const assets = fs.mkdtempSync(path.join(os.tmpdir(), "story-assets-"));
      fs.writeFileSync(path.join(assets, "scenario0.txt"), scenario);
      const folder = siteWithScenario(scenario);
      cleanup.push(() => fs.rmSync(assets, { recursive: true, force: true }),
                   () => fs.rmSync(folder, { recursive: true, force: true }));
      args.push("--assets", assets);
      site = await serveSite(folder);
    } else {
      site = await serveSite();
    }
    try {
      const native = driveNative(script, args).split("\n");
      const { page, problems } = await openPage(chrome.browser, site.url + "?drive&fresh&clock=1000000");
      const web = (await page.evaluate((text) => storyDriver.run(text), script)).split("\n");
      assert.deepEqual(web, native);
      assert.deepEqual(problems, []);
      await page.close();
    } finally {
      site.close();
    }
  });
}
