// Checking and cutting UTF-8 text held as bytes, for readers of outside text (scripts, lists)
// and writers that must emit valid UTF-8 (JSON).
#pragma once

#include <cstddef>
#include <string>

namespace engine {

// The length (1 to 4) of the well-formed UTF-8 sequence starting at `at`, or 0 when the bytes
// there are not one: a stray continuation byte, a truncated, overlong or surrogate sequence,
// or a value past U+10FFFF. The code point goes to `value` when one is given.
size_t utf8SequenceLength(const std::string& text, size_t at, char32_t* value = nullptr);
// The offset of the first byte of `text` that does not begin a well-formed sequence;
// std::string::npos when the whole text is well-formed UTF-8.
size_t firstInvalidUtf8(const std::string& text);
// The largest length not above `bound` that does not end inside a sequence (a continuation byte
// after it belongs to the sequence before it), so text.substr(0, result) keeps whole characters.
size_t utf8CutLength(const std::string& text, size_t bound);

}  // namespace engine
