// The page's driver (?drive): window.storyDriver.run(text) carries out the headless driver's
// command lines and resolves to exactly what ./drive prints for them. "screenshot NAME" prints
// the frame as a PNG data URL on a line of its own instead of writing a file.

const SHOT_PATH = "/driver-screenshot.png";

function base64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

export class StoryDriver {
  constructor(module) {
    this.module = module;
    this.driveLine = module.cwrap("storyDriveLine", "string", ["string"]);
    this.quit = false;
    this.queue = Promise.resolve();
  }

  runLine(line) {
    const words = line.replace(/#.*/, "").trim().split(/\s+/).filter((word) => word !== "");
    if (this.quit) return "";
    if (words[0] === "quit") {
      this.quit = true;
      return "";
    }
    if (words[0] === "screenshot" && words.length === 2) {
      const printed = this.driveLine("screenshot " + SHOT_PATH);
      if (printed !== "") return printed;
      const bytes = this.module.FS.readFile(SHOT_PATH);
      this.module.FS.unlink(SHOT_PATH);
      return "data:image/png;base64," + base64(bytes) + "\n";
    }
    return this.driveLine(line);
  }

  // Runs after any run still under way; each line sees the input that arrived before it.
  run(text) {
    const result = this.queue.then(() => {
      let printed = "";
      for (const line of String(text).split("\n")) printed += this.runLine(line);
      return printed;
    });
    this.queue = result.catch(() => {});
    return result;
  }
}
