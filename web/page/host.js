// The page's host: the desktop Java host's static methods under the same names, with the same
// arguments, called from the engine on the page's one thread. The save record lives in the
// browser's IndexedDB; adverts and the rewarded video are simulated as the desktop host
// simulates them; pages open only for http and https addresses.

const SAVE_KEY = "savedat.sav";
const STORE_URL = "https://play.google.com/store/apps/details?id=org.storyreader.host";
const APPS_URL = "https://play.google.com/store/apps";
const TWITTER_URL = "https://twitter.com/intent/tweet";
const LINE_URL = "https://line.me/R/";

function log(text) {
  console.info("host: " + text);
}

export function isWebAddress(address) {
  if (typeof address !== "string") return false;
  try {
    const url = new URL(address);
    return (url.protocol === "http:" || url.protocol === "https:") && url.hostname !== "";
  } catch {
    return false;
  }
}

// The record in one IndexedDB object store under one key. A save is one put in one transaction
// with strict durability: IndexedDB commits a transaction whole or not at all, so a tab closed or
// killed during a save leaves the previous record or the new one, and the save counts as done
// only once the transaction has completed.
export class SaveStore {
  constructor(databaseName) {
    this.databaseName = databaseName;
    this.database = null;
  }

  static request(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  async open() {
    if (!globalThis.indexedDB) throw new Error("this browser has no IndexedDB");
    const request = indexedDB.open(this.databaseName, 1);
    request.onupgradeneeded = () => request.result.createObjectStore("records");
    this.database = await SaveStore.request(request);
  }

  async empty() {
    if (this.database) this.database.close();
    this.database = null;
    await SaveStore.request(indexedDB.deleteDatabase(this.databaseName));
  }

  async read() {
    const transaction = this.database.transaction("records", "readonly");
    const value = await SaveStore.request(transaction.objectStore("records").get(SAVE_KEY));
    return value instanceof Uint8Array ? value : value instanceof ArrayBuffer ? new Uint8Array(value) : null;
  }

  write(bytes) {
    return new Promise((resolve, reject) => {
      const transaction = this.database.transaction("records", "readwrite", { durability: "strict" });
      transaction.objectStore("records").put(bytes, SAVE_KEY);
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new Error("the save was aborted"));
    });
  }
}

export class StoryHost {
  // options: { store: SaveStore, driven, video: "watched"|"failed"|"never", videoDelayMs,
  //            openPages, natives: { ok(), ng() }, storageRefused(reason) }
  constructor(options) {
    this.options = options;
    this.record = null;        // the bytes last handed over, as the desktop host's file holds them
    this.calls = [];
    this.storageUsable = true;
    this.pendingVideo = 0;
    this.saving = Promise.resolve();
    this.savesCompleted = 0;
    this.lastCompleted = null;  // the record of the latest save whose transaction completed
  }

  // Reads the stored record before the game starts, since fileRead answers at once.
  async load() {
    try {
      await this.options.store.open();
      this.record = await this.options.store.read();
    } catch (error) {
      this.refuseStorage(error);
    }
  }

  refuseStorage(error) {
    if (!this.storageUsable) return;
    this.storageUsable = false;
    log("the browser refuses to store the record (" + error + "); progress is kept only while the page is open");
    if (this.options.storageRefused) this.options.storageRefused(String(error));
  }

  recordCall(method) {
    if (this.options.driven) this.calls.push(method);
  }

  // Saves run one after another, so a later record never lands before an earlier one.
  fileSave(bytes) {
    this.recordCall("fileSave");
    if (!bytes) {
      log("fileSave got no array; the stored record stays");
      return;
    }
    this.record = bytes.slice();
    if (!this.storageUsable) return;
    const copy = this.record;
    this.saving = this.saving
      .then(() => this.options.store.write(copy))
      .then(() => {
        this.savesCompleted += 1;
        this.lastCompleted = copy;
      }, (error) => this.refuseStorage(error));
  }

  fileRead() {
    this.recordCall("fileRead");
    return this.record ? this.record.slice() : new Uint8Array(0);
  }

  koukokuAdfurikunMovieInitial() {
    this.recordCall("koukokuAdfurikunMovieInitial");
    log("rewarded video prepared (simulated: " + this.describeVideo() + ")");
  }

  koukokuAdfurikunMovieStart() {
    this.recordCall("koukokuAdfurikunMovieStart");
    this.cancelVideoReport();
    log("rewarded video started (simulated: " + this.describeVideo() + ")");
    if (this.videoResult() === "never") return;
    const watched = this.videoResult() === "watched";
    this.pendingVideo = setTimeout(() => {
      this.pendingVideo = 0;
      this.reportVideo(watched);
    }, this.options.videoDelayMs);
  }

  koukokuAdfurikunMovieCancel() {
    this.recordCall("koukokuAdfurikunMovieCancel");
    this.cancelVideoReport();
    log("rewarded video cancelled");
  }

  cancelVideoReport() {
    if (this.pendingVideo) clearTimeout(this.pendingVideo);
    this.pendingVideo = 0;
  }

  // Driven, the video never reports by itself: the driver's "video ok|ng" does.
  videoResult() {
    return this.options.driven ? "never" : this.options.video;
  }

  describeVideo() {
    return this.videoResult() + " after " + this.options.videoDelayMs + " ms";
  }

  reportVideo(watched) {
    log("rewarded video " + (watched ? "watched" : "failed"));
    if (watched) this.options.natives.ok();
    else this.options.natives.ng();
  }

  viewStore() { this.recordCall("viewStore"); this.openPage("store page", STORE_URL); }
  goAppView() { this.recordCall("goAppView"); this.openPage("app list", APPS_URL); }
  goLineView() { this.recordCall("goLineView"); this.openPage("LINE", LINE_URL); }
  createTweeterView(kind) { this.recordCall("createTweeterView"); this.openPage("Twitter post " + kind, TWITTER_URL); }
  goOpenUrl(url) { this.recordCall("goOpenUrl"); this.openPage("web page", url); }

  advert(call) {
    this.recordCall(call);
    log("advert " + call + " (simulated)");
  }

  enableKoukoku() { this.advert("enableKoukoku"); }
  visibleKoukoku() { this.advert("visibleKoukoku"); }
  setCenterKoukoku() { this.advert("setCenterKoukoku"); }
  koukokuAstaView() { this.advert("koukokuAstaView"); }
  koukokuCenterAstaView() { this.advert("koukokuCenterAstaView"); }
  visibleAstaView() { this.advert("visibleAstaView"); }
  koukokuAdfurikunBannerUp() { this.advert("koukokuAdfurikunBannerUp"); }
  koukokuAdfurikunBannerDown() { this.advert("koukokuAdfurikunBannerDown"); }
  koukokuAdfurikunIconUp() { this.advert("koukokuAdfurikunIconUp"); }
  koukokuAdfurikunIconDown() { this.advert("koukokuAdfurikunIconDown"); }
  koukokuAdfurikunPopview() { this.advert("koukokuAdfurikunPopview"); }
  visibleAdfurikun() { this.advert("visibleAdfurikun"); }

  // A page opens in a new tab, without access back to this one, and only when the options ask
  // for it; otherwise it is logged, as the desktop host does by default.
  openPage(what, address) {
    if (!isWebAddress(address)) {
      log(what + ": refused to open '" + address + "', which is not an http or https address");
      return;
    }
    if (!this.options.openPages) {
      log(what + ": would open " + address);
      return;
    }
    log(what + ": opening " + address);
    window.open(address, "_blank", "noopener,noreferrer");
  }

  // For the driver: the calls since the last time, the record held, a video report.
  driverTakeCalls() {
    const calls = this.calls;
    this.calls = [];
    return calls;
  }

  driverHeldRecord() {
    return this.record ? this.record.slice() : null;
  }

  driverReportVideo(watched) {
    this.reportVideo(watched);
  }
}
