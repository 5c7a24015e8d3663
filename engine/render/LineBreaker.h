// Where a text may wrap, by the Unicode line-breaking rules with Japanese tailoring: Japanese
// breaks between any two characters, but never before "。", "、", closing brackets and the other
// non-starters, nor after an opening bracket. The rules come from a line-breaking library (the
// build chooses which one), never from a table of our own.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class LineBreaker {
public:
    // What breaks[i] says of the place after code point i.
    static constexpr char kMustBreak = 0;
    static constexpr char kAllowBreak = 1;
    static constexpr char kNoBreak = 2;

    // Fills breaks[0 .. count) for the code points; the place after the last one is a must-break.
    static void findBreaks(const char32_t* codePoints, size_t count, char* breaks);
};

}  // namespace engine
