// Line-break opportunities for the engine, from the pinned `linebreak` package (UAX #14).
import { LineBreaker } from "./lib/linebreak/src/linebreaker.js";

const MUST = 0;
const ALLOW = 1;
const NO = 2;

// points: the text's code points; breaks: one value per code point, for the place after it.
export function findLineBreaks(points, breaks) {
  let text = "";
  // UTF-16 offset -> index of the code point that starts there.
  const indexAt = new Map();
  for (let i = 0; i < points.length; ++i) {
    indexAt.set(text.length, i);
    text += String.fromCodePoint(points[i]);
  }
  indexAt.set(text.length, points.length);
  breaks.fill(NO);
  const breaker = new LineBreaker(text);
  let found;
  while ((found = breaker.nextBreak()) !== null) {
    const next = indexAt.get(found.position);
    if (next === undefined || next === 0) continue;
    breaks[next - 1] = found.required ? MUST : ALLOW;
  }
}
