// The page: reads its options from the address, loads the site's assets into the module's file
// system, sets up the host, the sound, the network and the line breaker the engine calls, and
// starts the game.
//
// Address options: ?drive turns the driver on, with &clock=N (wall clock, whole seconds),
// &size=WxH (canvas pixels) and &fresh (empty the driven page's own save area first), as ./drive
// takes them. &video=watched|failed|never and &videoDelayMs=N set the simulated rewarded video,
// &openPages lets store and web pages open in a new tab. &wholeFrames draws every changed frame
// whole on the canvas itself; &checkFrames compares each frame drawn in part with a whole draw
// (the counts: storyModule._storyPartFramesChecked() and _storyPartFramesDiffering()).
import { SaveStore, StoryHost } from "./host.js";
import { StoryAudio } from "./audio.js";
import { StoryNet } from "./net.js";
import { StoryDriver } from "./driver.js";
import { findLineBreaks } from "./linebreaks.js";
import createStoryModule from "./story.js";

const READER_DATABASE = "storyreader";
const DRIVER_DATABASE = "storyreader-drive";

function pageOptions() {
  const query = new URLSearchParams(location.search);
  const options = {
    driven: query.has("drive"),
    fresh: query.has("fresh"),
    clock: -1,
    width: 640,
    height: 960,
    video: ["watched", "failed", "never"].includes(query.get("video")) ? query.get("video") : "watched",
    videoDelayMs: /^\d+$/.test(query.get("videoDelayMs") || "") ? Number(query.get("videoDelayMs")) : 3000,
    openPages: query.has("openPages"),
    wholeFrames: query.has("wholeFrames"),
    checkFrames: query.has("checkFrames"),
  };
  if (/^\d+$/.test(query.get("clock") || "")) options.clock = Number(query.get("clock"));
  const size = /^(\d+)x(\d+)$/.exec(query.get("size") || "");
  if (size && Number(size[1]) >= 1 && Number(size[2]) >= 1 && Number(size[1]) <= 8192 && Number(size[2]) <= 8192) {
    options.width = Number(size[1]);
    options.height = Number(size[2]);
  }
  return options;
}

async function fetchBytes(path) {
  const response = await fetch(path);
  if (!response.ok) throw new Error(path + ": HTTP status " + response.status);
  return new Uint8Array(await response.arrayBuffer());
}

// Every asset the site lists goes into /assets before the game starts: the engine reads its
// files synchronously.
async function loadAssets(module) {
  const files = await (await fetch("assets/files.json")).json();
  module.FS.mkdir("/assets");
  await Promise.all(files.map(async (name) => {
    const bytes = await fetchBytes("assets/" + name);
    const parts = name.split("/");
    for (let i = 1; i < parts.length; ++i) {
      const folder = "/assets/" + parts.slice(0, i).join("/");
      if (!module.FS.analyzePath(folder).exists) module.FS.mkdir(folder);
    }
    module.FS.writeFile("/assets/" + name, bytes);
  }));
}

function show(id, text) {
  const element = document.getElementById(id);
  if (text !== undefined) element.textContent = text;
  element.hidden = false;
}

async function start() {
  const options = pageOptions();
  const build = globalThis.storyBuild || {};
  const canvas = document.getElementById("canvas");
  if (options.driven) {
    document.body.classList.add("driven");
    canvas.style.width = options.width / devicePixelRatio + "px";
    canvas.style.height = options.height / devicePixelRatio + "px";
  }

  // The storage notice lies over the screen's bottom buttons, so a tap on it puts it away.
  document.getElementById("storage").addEventListener("click", (event) => { event.currentTarget.hidden = true; });

  const store = new SaveStore(options.driven ? DRIVER_DATABASE : READER_DATABASE);
  if (options.driven && options.fresh) await store.empty().catch(() => {});

  let module = null;
  const host = new StoryHost({
    store,
    driven: options.driven,
    video: options.video,
    videoDelayMs: options.videoDelayMs,
    openPages: options.openPages && !options.driven,
    natives: {
      ok: () => module[build.videoOk](0, 0),
      ng: () => module[build.videoNg](0, 0),
    },
    storageRefused: () => show("storage"),
  });
  const hostReady = host.load();

  const audio = new StoryAudio();
  globalThis.storyHost = host;
  globalThis.storyAudio = audio;
  globalThis.storyLineBreaks = findLineBreaks;
  globalThis.storyPage = {
    driven: options.driven,
    width: options.width,
    height: options.height,
    clock: options.clock,
    wholeFrames: options.wholeFrames,
    checkFrames: options.checkFrames,
    // The build's advert server, or this site's own origin.
    houseAdServer: build.houseAdServer || location.origin,
    ended() {
      canvas.hidden = true;
      show("closed");
    },
  };

  module = await createStoryModule({
    canvas,
    // The engine's log lines are information, not page errors.
    print: (text) => console.info(text),
    printErr: (text) => console.info(text),
  });
  globalThis.storyNet = new StoryNet(module);
  await Promise.all([loadAssets(module), hostReady]);

  document.addEventListener("visibilitychange", () => audio.setHidden(document.hidden));
  if (!options.driven) {
    // The browser's back button is the phone's back key: a history entry of our own takes it.
    // A reload keeps that entry (and its state), so it is pushed only once: otherwise every
    // reload would leave one more back press between the closed story and the page before it.
    if (!(history.state && history.state.story)) history.pushState({ story: true }, "");
    // The back key ends the game on every screen but the loading one, at the engine's next frame
    // or so; only a game that goes on takes the next back press again, so that after the closing
    // screen one more press leaves the page.
    window.addEventListener("popstate", () => {
      module._storyBackButton();
      let frames = 0;
      const check = () => {
        if (canvas.hidden) return;
        if (++frames < 10) requestAnimationFrame(check);
        else history.pushState({ story: true }, "");
      };
      requestAnimationFrame(check);
    });
  }

  module.callMain([]);
  if (options.driven) globalThis.storyDriver = new StoryDriver(module);
  globalThis.storyModule = module;
  globalThis.storyReady = true;
  document.dispatchEvent(new Event("storyready"));
}

start().catch((error) => {
  console.error("page: the story cannot start: " + error);
  show("failed", "The story cannot start: " + error);
});
