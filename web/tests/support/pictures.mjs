// Screenshots compared with the web build's reference pictures (web/tests/pictures) as the native
// ones are compared with theirs: both pictures smoothed by a 3 x 3 box, a pixel changed when a
// channel of the smoothed pictures differs by more than 24 levels, a match while at most 8
// pixels changed. A mismatch leaves the new picture in the failure folder; STORY_REWRITE_PICTURES=1
// writes the references anew after an intended change.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

export const CHANNEL_TOLERANCE = 24;
export const CHANGED_PIXELS_ALLOWED = 8;

// 8-bit RGB or RGBA PNGs without interlacing, as the engine's writer and the browser make them.
export function decodePng(buffer) {
  let at = 8, width = 0, height = 0, colorType = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString("latin1", at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colorType = body[9];
      if (body[8] !== 8 || (colorType !== 2 && colorType !== 6) || body[12] !== 0)
        throw new Error("only 8-bit RGB or RGBA PNGs without interlacing are read here");
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = colorType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? row[x - channels] : 0, up = previous[x];
      const upLeft = x >= channels ? previous[x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      row[x] = (line[x] + predicted) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let c = 0; c < channels; ++c) pixels[(y * width + x) * 4 + c] = row[x * channels + c];
      if (channels === 3) pixels[(y * width + x) * 4 + 3] = 255;
    }
    [previous, row] = [row, previous];
  }
  return { width, height, pixels };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, "latin1");
  let crc = 0xffffffff;
  for (const byte of Buffer.concat([head.subarray(4), body])) crc = CRC_TABLE[(crc ^ byte) & 255] ^ (crc >>> 8);
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE((crc ^ 0xffffffff) >>> 0, 0);
  return Buffer.concat([head, body, tail]);
}

// RGBA PNG with each row's filter chosen by the smallest sum of residues, for small references.
export function encodePng({ width, height, pixels }) {
  const stride = width * 4;
  const raw = Buffer.alloc((stride + 1) * height);
  const candidate = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    let best = Infinity;
    for (let filter = 0; filter < 5; ++filter) {
      let cost = 0;
      for (let x = 0; x < stride; ++x) {
        const value = pixels[y * stride + x];
        const left = x >= 4 ? pixels[y * stride + x - 4] : 0, up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
        const upLeft = x >= 4 && y > 0 ? pixels[(y - 1) * stride + x - 4] : 0;
        let predicted = 0;
        if (filter === 1) predicted = left;
        else if (filter === 2) predicted = up;
        else if (filter === 3) predicted = (left + up) >> 1;
        else if (filter === 4) {
          const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
          predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
        }
        const residue = (value - predicted) & 255;
        candidate[x] = residue;
        cost += residue < 128 ? residue : 256 - residue;
      }
      if (cost < best) {
        best = cost;
        raw[y * (stride + 1)] = filter;
        candidate.copy(raw, y * (stride + 1) + 1);
      }
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 6;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header),
                        chunk("IDAT", zlib.deflateSync(raw, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}

function boxSums({ width, height, pixels }) {
  const rows = new Int32Array(width * height * 3), sums = new Int32Array(width * height * 3);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const left = Math.max(x - 1, 0), right = Math.min(x + 1, width - 1), base = y * width;
      for (let c = 0; c < 3; ++c)
        rows[(base + x) * 3 + c] = pixels[(base + left) * 4 + c] + pixels[(base + x) * 4 + c] + pixels[(base + right) * 4 + c];
    }
  for (let y = 0; y < height; ++y) {
    const up = Math.max(y - 1, 0), down = Math.min(y + 1, height - 1);
    for (let x = 0; x < width; ++x)
      for (let c = 0; c < 3; ++c)
        sums[(y * width + x) * 3 + c] =
          rows[(up * width + x) * 3 + c] + rows[(y * width + x) * 3 + c] + rows[(down * width + x) * 3 + c];
  }
  return sums;
}

export function comparePictures(reference, taken) {
  if (reference.width !== taken.width || reference.height !== taken.height) return { sameSize: false, changedPixels: Infinity };
  const a = boxSums(reference), b = boxSums(taken);
  let changedPixels = 0;
  for (let i = 0; i < reference.width * reference.height; ++i) {
    let changed = false;
    for (let c = 0; c < 3; ++c) if (Math.abs(a[i * 3 + c] - b[i * 3 + c]) > CHANNEL_TOLERANCE * 9) changed = true;
    if (changed) ++changedPixels;
  }
  return { sameSize: true, changedPixels };
}

// Null when `png` (the screenshot's bytes) matches the reference NAME.png in `folder`; otherwise
// what differs, the screenshot left in `failures`.
export function matchReference(folder, name, png, failures) {
  const reference = path.join(folder, name + ".png");
  if (process.env.STORY_REWRITE_PICTURES === "1") {
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(reference, encodePng(decodePng(png)));
    return null;
  }
  let problem = null;
  if (!fs.existsSync(reference)) {
    problem = "no reference picture " + reference;
  } else {
    const result = comparePictures(decodePng(fs.readFileSync(reference)), decodePng(png));
    if (!result.sameSize) problem = name + ": the screenshot's size differs from the reference's";
    else if (result.changedPixels > CHANGED_PIXELS_ALLOWED) problem = name + ": " + result.changedPixels + " pixels changed";
  }
  if (problem) {
    fs.mkdirSync(failures, { recursive: true });
    fs.writeFileSync(path.join(failures, name + ".png"), png);
    problem += " (the screenshot is in " + failures + "; after an intended change run the browser tests with " +
      "STORY_REWRITE_PICTURES=1)";
  }
  return problem;
}
