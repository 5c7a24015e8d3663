// Line breaking in a browser page: the Unicode line-breaking algorithm of the page's `linebreak`
// package (UAX #14), pinned with the page's other packages. The page hands its break positions
// (UTF-16 offsets) to globalThis.storyLineBreaks, which turns them into a value per code point.
#include "engine/render/LineBreaker.h"

#include <emscripten/emscripten.h>

#include <cstring>

namespace engine {

namespace {

// Writes kAllowBreak or kNoBreak per code point (kMustBreak after a mandatory break); 0 when the
// page has no line breaker, in which case nothing is written.
EM_JS(int, jsFindBreaks, (const char32_t* codePoints, int count, char* breaks), {
    if (!globalThis.storyLineBreaks) return 0;
    const points = HEAPU32.subarray(codePoints >> 2, (codePoints >> 2) + count);
    storyLineBreaks(points, HEAP8.subarray(breaks, breaks + count));
    return 1;
});

}  // namespace

void LineBreaker::findBreaks(const char32_t* codePoints, size_t count, char* breaks)
{
    if (count == 0) return;
    // Without the page's breaker a text wraps nowhere but at its line ends.
    if (!jsFindBreaks(codePoints, int(count), breaks)) std::memset(breaks, kNoBreak, count);
    breaks[count - 1] = kMustBreak;
}

}  // namespace engine
