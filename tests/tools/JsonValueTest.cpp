// The JSON layer of the layout sources: strict parsing with positions, and writing that reads back.
#include <gtest/gtest.h>

#include "JsonValue.h"

using tools::JsonError;
using tools::JsonValue;

namespace {

TEST(JsonValue, ParsesNestedValuesWithTheirPositions)
{
    const std::string text = "{\n  \"a\": [1, -2.5e3, true, null],\n  \"b\": {\"c\": \"\\u65e5\\ud83d\\ude00\\n\"}\n}";
    JsonValue value;
    JsonError error;
    ASSERT_TRUE(JsonValue::parse(text, value, error)) << error.message;
    ASSERT_TRUE(value.isObject());
    const JsonValue* a = value.find("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->items().size(), 4u);
    EXPECT_EQ(a->items()[1].text(), "-2.5e3");
    EXPECT_TRUE(a->items()[2].boolValue());
    EXPECT_TRUE(a->items()[3].isNull());
    EXPECT_EQ(a->line(), 2);
    EXPECT_EQ(a->column(), 8);
    EXPECT_EQ(value.find("b")->find("c")->text(), "日\xF0\x9F\x98\x80\n");
    EXPECT_EQ(value.find("b")->find("c")->line(), 3);
}

TEST(JsonValue, RejectsMalformedTextAtTheRightPlace)
{
    struct Case {
        const char* text;
        int line;
        int column;
        const char* message;
    };
    const Case cases[] = {
        {"", 1, 1, "ends where a value"},
        {"{\"a\": 1,}", 1, 9, "expected a key"},
        {"[1, 2", 1, 6, "expected ',' or ']'"},
        {"{\"a\": 1, \"a\": 2}", 1, 10, "duplicate key \"a\""},
        {"[01]", 1, 3, "expected ',' or ']'"},
        {"[1.]", 1, 4, "digits after '.'"},
        {"[\"a\nb\"]", 1, 4, "line feed inside a string"},
        {"[\"\\x\"]", 1, 4, "unknown escape"},
        {"[\"\\ud800\"]", 1, 9, "low one"},
        {"[\"\xC3\x28\"]", 1, 3, "not valid UTF-8"},
        {"[\"\xED\xA0\x80\"]", 1, 3, "not valid UTF-8"},  // an encoded surrogate
        {"{} {}", 1, 4, "after the JSON value"},
        {"\n\n  tru", 3, 3, "unexpected character"},
        {"// comment\n{}", 1, 1, "unexpected character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue value;
        JsonError error;
        EXPECT_FALSE(JsonValue::parse(c.text, value, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.column, c.column);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

TEST(JsonValue, RefusesNestingThatWouldExhaustTheStack)
{
    JsonValue value;
    JsonError error;
    EXPECT_FALSE(JsonValue::parse(std::string(100000, '['), value, error));
    EXPECT_NE(error.message.find("nesting"), std::string::npos);
}

TEST(JsonValue, WrittenTextParsesBackToTheSameText)
{
    JsonValue root = JsonValue::object();
    root.set("quote\"back\\slash", JsonValue::string("tab\t nl\n cr\r ctl\x01 日本"));
    JsonValue list = JsonValue::array();
    for (int i = 0; i < 40; ++i) list.push(JsonValue::number(std::to_string(i)));
    root.set("long", list);  // too long for one line
    root.set("short", JsonValue::array({JsonValue::number("1"), JsonValue::boolean(false), JsonValue()}));
    JsonValue nested = JsonValue::object();
    nested.set("x", JsonValue::array());
    root.set("objects", JsonValue::array({nested, nested}));

    const std::string text = root.write();
    EXPECT_NE(text.find("\"short\": [1, false, null]"), std::string::npos) << text;
    EXPECT_NE(text.find("{\"x\": []}"), std::string::npos) << text;
    EXPECT_NE(text.find("\\u0001"), std::string::npos);
    EXPECT_NE(text.find("日本"), std::string::npos);

    JsonValue parsed;
    JsonError error;
    ASSERT_TRUE(JsonValue::parse(text, parsed, error)) << error.message;
    EXPECT_EQ(parsed.members().front().first, "quote\"back\\slash");
    EXPECT_EQ(parsed.members().front().second.text(), "tab\t nl\n cr\r ctl\x01 日本");
    EXPECT_EQ(parsed.find("long")->items().size(), 40u);
    EXPECT_EQ(parsed.write(), text);
}

}  // namespace
