// The house-advert banner of a published site: the list is asked of the page's own origin (no
// server is named at build time), once, and the picture and the label it names show on the
// recovery screen.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchBrowser, openPage, ROOT, serveSite, siteWithScenario } from "./support/browser.mjs";

let folder, site, chrome;
before(async () => {
  folder = siteWithScenario("modechange 5\n");
  site = await serveSite(folder);
  fs.mkdirSync(path.join(folder, "ad/img"), { recursive: true });
  fs.copyFileSync(path.join(ROOT, "assets/pictures/loadingMark.png"), path.join(folder, "ad/img/a.png"));
  fs.writeFileSync(path.join(folder, "ad/adandroid.txt"),
                   "640,100," + site.url + "ad/img/\nsprite,a.png,10,20\nlabel,kiloji.ttf,20,150,60,300,2,259,セール中\n");
  chrome = await launchBrowser();
});
after(async () => {
  await chrome?.browser.close();
  chrome?.removeProfile();
  site?.close();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

test("the banner's list and picture come from the site's own origin", async () => {
  const context = await chrome.browser.createBrowserContext();
  const page = await context.newPage();
  const asked = [];
  page.on("request", (request) => asked.push(new URL(request.url()).pathname));
  const { problems } = await openPage(context, site.url + "?drive&fresh&clock=1000000", undefined, page);
  let shown = null;
  for (let tries = 0; tries < 50 && !shown?.texts.includes("セール中"); ++tries) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    shown = JSON.parse((await page.evaluate(() => storyDriver.run("frames 10\ndump\n"))).trim());
  }
  assert.equal(shown.screen, "MiniGameSceneLayer");
  assert.ok(shown.texts.includes("セール中"), JSON.stringify(shown.texts));
  assert.deepEqual(asked.filter((name) => name.startsWith("/ad/")), ["/ad/adandroid.txt", "/ad/img/a.png"]);
  assert.deepEqual(problems, []);
  await context.close();
});
