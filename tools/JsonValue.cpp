#include "JsonValue.h"

#include <cstdio>

#include "engine/base/JsonText.h"

namespace tools {
namespace {

constexpr size_t kMaxDepth = 200;
constexpr size_t kInlineWidth = 100;

// Length of the UTF-8 sequence starting at text[i], or 0 when it is malformed.
size_t utf8Length(const std::string& text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = value << 6 | (byte(i + k) & 0x3F);
    }
    static const unsigned kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

void appendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool holdsObject(const JsonValue& value)
{
    for (const JsonValue& item : value.items()) {
        if (item.isObject() || holdsObject(item)) return true;
    }
    for (const auto& member : value.members()) {
        if (member.second.isObject() || holdsObject(member.second)) return true;
    }
    return false;
}

void writeInline(std::string& out, const JsonValue& value)
{
    switch (value.kind()) {
    case JsonValue::Kind::Null:
        out += "null";
        break;
    case JsonValue::Kind::Bool:
        out += value.boolValue() ? "true" : "false";
        break;
    case JsonValue::Kind::Number:
        out += value.text();
        break;
    case JsonValue::Kind::String:
        engine::appendJsonString(out, value.text());
        break;
    case JsonValue::Kind::Array:
        out += '[';
        for (size_t i = 0; i < value.items().size(); ++i) {
            if (i) out += ", ";
            writeInline(out, value.items()[i]);
        }
        out += ']';
        break;
    case JsonValue::Kind::Object:
        out += '{';
        for (size_t i = 0; i < value.members().size(); ++i) {
            if (i) out += ", ";
            engine::appendJsonString(out, value.members()[i].first);
            out += ": ";
            writeInline(out, value.members()[i].second);
        }
        out += '}';
        break;
    }
}

void writePretty(std::string& out, const JsonValue& value, size_t indent)
{
    const bool container = value.isArray() || value.isObject();
    if (container && !holdsObject(value)) {
        std::string line;
        writeInline(line, value);
        if (line.size() <= kInlineWidth) {
            out += line;
            return;
        }
    }
    if (!container || (value.items().empty() && value.members().empty())) {
        writeInline(out, value);
        return;
    }
    const std::string inner(indent + 2, ' ');
    out += value.isArray() ? "[\n" : "{\n";
    size_t count = value.isArray() ? value.items().size() : value.members().size();
    for (size_t i = 0; i < count; ++i) {
        out += inner;
        if (value.isArray()) {
            writePretty(out, value.items()[i], indent + 2);
        } else {
            engine::appendJsonString(out, value.members()[i].first);
            out += ": ";
            writePretty(out, value.members()[i].second, indent + 2);
        }
        out += i + 1 < count ? ",\n" : "\n";
    }
    out += std::string(indent, ' ');
    out += value.isArray() ? ']' : '}';
}

}  // namespace

class JsonParser {
public:
    explicit JsonParser(const std::string& text) : text_(text) {}

    bool parseDocument(JsonValue& value, JsonError& error)
    {
        if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) position_ = 3;
        bool ok = skipSpace() && parseValue(value, 0) && skipSpace();
        if (ok && position_ != text_.size()) ok = fail("unexpected text after the JSON value");
        if (!ok) error = error_;
        return ok;
    }

private:
    bool fail(const std::string& message)
    {
        if (error_.message.empty()) error_ = {line_, column(), message};
        return false;
    }
    int column() const { return int(position_ - lineStart_) + 1; }
    bool atEnd() const { return position_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[position_]; }

    bool skipSpace()
    {
        while (!atEnd()) {
            char c = text_[position_];
            if (c == '\n') {
                ++position_;
                ++line_;
                lineStart_ = position_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++position_;
            } else {
                break;
            }
        }
        return true;
    }

    bool literal(const char* word)
    {
        size_t length = std::char_traits<char>::length(word);
        if (text_.compare(position_, length, word) != 0) return fail("unexpected character");
        position_ += length;
        return true;
    }

    bool parseValue(JsonValue& value, size_t depth)
    {
        value.line_ = line_;
        value.column_ = column();
        if (depth > kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
        switch (peek()) {
        case '{':
            return parseObject(value, depth);
        case '[':
            return parseArray(value, depth);
        case '"':
            value.kind_ = JsonValue::Kind::String;
            return parseString(value.text_);
        case 't':
            value.kind_ = JsonValue::Kind::Bool;
            value.boolean_ = true;
            return literal("true");
        case 'f':
            value.kind_ = JsonValue::Kind::Bool;
            return literal("false");
        case 'n':
            return literal("null");
        case '\0':
            if (atEnd()) return fail("the text ends where a value should be");
            return fail("unexpected character");
        default:
            return parseNumber(value);
        }
    }

    bool parseObject(JsonValue& value, size_t depth)
    {
        value.kind_ = JsonValue::Kind::Object;
        ++position_;
        skipSpace();
        if (peek() == '}') {
            ++position_;
            return true;
        }
        for (;;) {
            skipSpace();
            if (peek() != '"') return fail("expected a key in double quotes");
            int keyLine = line_;
            int keyColumn = column();
            std::string key;
            if (!parseString(key)) return false;
            if (value.find(key)) {
                line_ = keyLine;
                error_ = {keyLine, keyColumn, "duplicate key \"" + key + "\""};
                return false;
            }
            skipSpace();
            if (peek() != ':') return fail("expected ':' after the key");
            ++position_;
            skipSpace();
            JsonValue member;
            if (!parseValue(member, depth + 1)) return false;
            value.members_.emplace_back(std::move(key), std::move(member));
            skipSpace();
            if (peek() == ',') {
                ++position_;
                continue;
            }
            if (peek() == '}') {
                ++position_;
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    bool parseArray(JsonValue& value, size_t depth)
    {
        value.kind_ = JsonValue::Kind::Array;
        ++position_;
        skipSpace();
        if (peek() == ']') {
            ++position_;
            return true;
        }
        for (;;) {
            skipSpace();
            JsonValue item;
            if (!parseValue(item, depth + 1)) return false;
            value.items_.push_back(std::move(item));
            skipSpace();
            if (peek() == ',') {
                ++position_;
                continue;
            }
            if (peek() == ']') {
                ++position_;
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    bool hex4(unsigned& code)
    {
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = peek();
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = unsigned(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = unsigned(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = unsigned(c - 'A' + 10);
            } else {
                return fail("expected four hex digits after \\u");
            }
            code = code * 16 + digit;
            ++position_;
        }
        return true;
    }

    bool parseString(std::string& out)
    {
        ++position_;  // opening quote
        for (;;) {
            if (atEnd()) return fail("the text ends inside a string");
            char c = text_[position_];
            if (c == '"') {
                ++position_;
                return true;
            }
            if (c == '\n') return fail("line feed inside a string (write \\n)");
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character inside a string");
            if (c != '\\') {
                size_t length = utf8Length(text_, position_);
                if (length == 0) return fail("the text is not valid UTF-8");
                out.append(text_, position_, length);
                position_ += length;
                continue;
            }
            ++position_;
            char escape = peek();
            ++position_;
            switch (escape) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code)) return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    unsigned low = 0;
                    if (peek() != '\\' || text_.compare(position_, 2, "\\u") != 0) {
                        return fail("a high surrogate must be followed by a low one");
                    }
                    position_ += 2;
                    if (!hex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return fail("a high surrogate must be followed by a low one");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    return fail("a low surrogate without a high one");
                }
                appendUtf8(out, code);
                break;
            }
            default:
                --position_;
                return fail("unknown escape in a string");
            }
        }
    }

    bool parseNumber(JsonValue& value)
    {
        size_t start = position_;
        const auto digits = [this] {
            size_t first = position_;
            while (peek() >= '0' && peek() <= '9') ++position_;
            return position_ > first;
        };
        if (peek() == '-') ++position_;
        if (peek() == '0') {
            ++position_;
        } else if (!digits()) {
            position_ = start;
            return fail("unexpected character");
        }
        if (peek() == '.') {
            ++position_;
            if (!digits()) return fail("expected digits after '.'");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++position_;
            if (peek() == '+' || peek() == '-') ++position_;
            if (!digits()) return fail("expected digits in the exponent");
        }
        value.kind_ = JsonValue::Kind::Number;
        value.text_ = text_.substr(start, position_ - start);
        return true;
    }

    const std::string& text_;
    size_t position_ = 0;
    int line_ = 1;
    size_t lineStart_ = 0;
    JsonError error_;
};

JsonValue JsonValue::boolean(bool value)
{
    JsonValue result;
    result.kind_ = Kind::Bool;
    result.boolean_ = value;
    return result;
}

JsonValue JsonValue::number(std::string token)
{
    JsonValue result;
    result.kind_ = Kind::Number;
    result.text_ = std::move(token);
    return result;
}

JsonValue JsonValue::string(std::string text)
{
    JsonValue result;
    result.kind_ = Kind::String;
    result.text_ = std::move(text);
    return result;
}

JsonValue JsonValue::array(std::vector<JsonValue> items)
{
    JsonValue result;
    result.kind_ = Kind::Array;
    result.items_ = std::move(items);
    return result;
}

JsonValue JsonValue::object()
{
    JsonValue result;
    result.kind_ = Kind::Object;
    return result;
}

const JsonValue* JsonValue::find(const std::string& key) const
{
    for (const auto& member : members_) {
        if (member.first == key) return &member.second;
    }
    return nullptr;
}

bool JsonValue::parse(const std::string& text, JsonValue& value, JsonError& error)
{
    value = JsonValue();
    return JsonParser(text).parseDocument(value, error);
}

std::string JsonValue::write() const
{
    std::string out;
    writePretty(out, *this, 0);
    out += '\n';
    return out;
}

bool isValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        size_t length = utf8Length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace tools
