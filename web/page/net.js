// fetch for the engine's HTTP client: GET only, the body read piece by piece and refused once it
// grows past the request's cap, the whole transfer bounded by the read time-out.

export class StoryNet {
  constructor(module) {
    this.module = module;
    this.transfers = new Map();  // id -> AbortController
  }

  async fetch(id, url, maxBody, connectSeconds, readSeconds) {
    const controller = new AbortController();
    this.transfers.set(id, controller);
    const timer = setTimeout(() => controller.abort(new Error("timed out after " + readSeconds + " s")),
                             Math.max(connectSeconds, readSeconds) * 1000);
    let succeeded = false, status = 0, body = new Uint8Array(0), errorText = "";
    try {
      const address = new URL(url, location.href);
      if (address.protocol !== "http:" && address.protocol !== "https:")
        throw new Error("only http and https are spoken");
      const response = await fetch(address, { signal: controller.signal, redirect: "follow", cache: "no-store" });
      status = response.status;
      const pieces = [];
      let size = 0;
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > maxBody) {
          reader.cancel();
          throw new Error("body larger than " + maxBody + " bytes");
        }
        pieces.push(value);
      }
      body = new Uint8Array(size);
      let at = 0;
      for (const piece of pieces) { body.set(piece, at); at += piece.length; }
      if (status >= 200 && status <= 299) succeeded = true;
      else errorText = "HTTP status " + status;
    } catch (error) {
      errorText = String(error && error.message ? error.message : error);
      body = new Uint8Array(0);
    } finally {
      clearTimeout(timer);
    }
    if (!this.transfers.delete(id)) return;  // dropped meanwhile
    const module = this.module;
    const bodyPointer = module._malloc(Math.max(1, body.length));
    module.HEAPU8.set(body, bodyPointer);
    const errorPointer = module.allocateUTF8(errorText);
    module._storyHttpDone(id, succeeded ? 1 : 0, status, bodyPointer, body.length, errorPointer);
    module._free(bodyPointer);
    module._free(errorPointer);
  }

  abortAll() {
    for (const controller of this.transfers.values()) controller.abort();
    this.transfers.clear();
  }
}
