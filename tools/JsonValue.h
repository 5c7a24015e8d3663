// A small JSON tree for the layout tool's readable sources: parsed with line and column on every
// value (for error messages), object members kept in order, numbers kept as their source text so
// the caller converts them exactly, and a writer whose output depends only on the tree.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tools {

struct JsonError {
    int line = 0;
    int column = 0;
    std::string message;
};

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    JsonValue() = default;
    static JsonValue boolean(bool value);
    static JsonValue number(std::string token);  // token: a valid JSON number
    static JsonValue string(std::string text);   // text: UTF-8
    static JsonValue array(std::vector<JsonValue> items = {});
    static JsonValue object();

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }

    bool boolValue() const { return boolean_; }
    // A number's source token, or a string's decoded text.
    const std::string& text() const { return text_; }
    const std::vector<JsonValue>& items() const { return items_; }
    const std::vector<std::pair<std::string, JsonValue>>& members() const { return members_; }
    // The member of that key, or nullptr.
    const JsonValue* find(const std::string& key) const;

    void push(JsonValue item) { items_.push_back(std::move(item)); }
    void set(std::string key, JsonValue value) { members_.emplace_back(std::move(key), std::move(value)); }

    // Where the value starts in the parsed text (1-based); 0 for built values.
    int line() const { return line_; }
    int column() const { return column_; }

    // Strict JSON (RFC 8259) in UTF-8, an optional byte-order mark, no duplicate keys.
    static bool parse(const std::string& text, JsonValue& value, JsonError& error);
    // Two-space indentation; arrays and objects with no object inside them stay on one line when
    // that line is short. Strings are written as UTF-8 with only the required escapes.
    std::string write() const;

private:
    friend class JsonParser;

    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
    int line_ = 0;
    int column_ = 0;
};

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const std::string& text);

}  // namespace tools
