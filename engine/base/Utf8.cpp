#include "engine/base/Utf8.h"

namespace engine {

size_t utf8SequenceLength(const std::string& text, size_t at, char32_t* value)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        if (value) *value = lead;
        return 1;
    }
    const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || at + length > text.size()) return 0;
    char32_t code = lead & (length == 4 ? 0x07 : length == 3 ? 0x0f : 0x1f);
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(at + k);
        if ((next & 0xc0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3f);
    }
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    if (value) *value = code;
    return length;
}

size_t firstInvalidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        // Plain ASCII runs are the common case.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = utf8SequenceLength(text, i);
        if (length == 0) return i;
        i += length;
    }
    return std::string::npos;
}

size_t utf8CutLength(const std::string& text, size_t bound)
{
    if (bound >= text.size()) return text.size();
    size_t cut = bound;
    // At most three continuation bytes follow a lead byte; further back there is no sequence to
    // keep whole.
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80; ++back) --cut;
    if ((static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) return bound;
    return cut;
}

}  // namespace engine
