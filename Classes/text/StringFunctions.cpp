#include "text/StringFunctions.h"

#include <cstring>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

std::string replace(const std::string& source, const std::string& from, const std::string& to)
{
    if (from.empty()) return source;
    size_t pos = source.find(from);
    if (pos == std::string::npos) return source;
    std::string result;
    result.reserve(source.size());
    size_t done = 0;
    while (pos != std::string::npos) {
        result.append(source, done, pos - done);
        result += to;
        done = pos + from.size();
        pos = source.find(from, done);
    }
    result.append(source, done, std::string::npos);
    return result;
}

namespace {

// memchr is vectorised; a byte-by-byte count is several times slower on long texts.
size_t countOf(const char* p, const char* end, char c)
{
    size_t count = 0;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p)));
        if (!p) break;
        ++count;
        ++p;
    }
    return count;
}

}  // namespace

std::vector<std::string> stringSplit(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    pieces.reserve(countOf(text.data(), text.data() + text.size(), separator) + 1);
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* sep = static_cast<const char*>(std::memchr(p, separator, static_cast<size_t>(end - p)));
        if (!sep) {
            pieces.emplace_back(p, end);
            break;
        }
        pieces.emplace_back(p, sep);
        p = sep + 1;
    }
    return pieces;
}

std::string ShiftJisToUTF8(const char* text) { return text ? std::string(text) : std::string(); }

std::string UTF8toSjis(const std::string& text) { return text; }

std::string getSplit(const char** cursor)
{
    if (!cursor || !*cursor) return {};
    const char* p = *cursor;
    const char* space = std::strchr(p, ' ');
    if (!space) {
        size_t n = std::strlen(p);
        *cursor = p + n;
        return std::string(p, n);
    }
    std::string word(p, space);
    while (*space == ' ') ++space;
    *cursor = space;
    return word;
}

std::string formatterTwree(int number) { return formatterTwree(static_cast<long>(number)); }

std::string formatterTwree(long number)
{
    // Work on the magnitude as unsigned so the most negative value has a magnitude too.
    unsigned long magnitude =
        number < 0 ? 0UL - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
    std::string digits = std::to_string(magnitude);
    std::string result;
    result.reserve(digits.size() + digits.size() / 3 + 1);
    if (number < 0) result += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) result += ',';
        result += digits[i];
    }
    return result;
}

void changeFontLabel(engine::Node* node)
{
    if (!node) return;
    for (engine::Node* child : node->getChildren()) {
        // Other label kinds (bitmap-font labels) also describe themselves as labels but draw from
        // a font description of their own and have no system font to set.
        if (child->getDescription().find("Label") != std::string::npos) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) label->setSystemFontName("kiloji.ttf");
        }
        if (child->getChildrenCount() > 0) changeFontLabel(child);
    }
}
