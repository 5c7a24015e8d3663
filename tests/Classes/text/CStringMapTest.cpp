#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "text/CStringMap.h"

namespace {

TEST(CStringMap, GetFieldReturnsTheNthCommaSeparatedField)
{
    struct Case {
        const char* text;
        int n;
        const char* expected;  // null: no such field
    } cases[] = {
        {"a,bc,d", 0, "a"}, {"a,bc,d", 1, "bc"}, {"a,bc,d", 2, "d"}, {"a,bc,d", 3, nullptr},
        {"a,,b", 1, ""},    {"a,", 1, ""},       {"a,", 2, nullptr}, {"", 0, ""},
        {"", 1, nullptr},   {"k=v,x", 0, "k=v"}, {"a", -1, nullptr},
    };
    CStringMap map;
    for (const Case& c : cases) {
        const char* field = map.getField(c.n, c.text);
        if (!c.expected) {
            EXPECT_EQ(field, nullptr) << c.text << " #" << c.n;
        } else {
            ASSERT_NE(field, nullptr) << c.text << " #" << c.n;
            EXPECT_STREQ(field, c.expected) << c.text << " #" << c.n;
        }
    }
    EXPECT_EQ(map.getField(0, nullptr), nullptr);
}

TEST(CStringMap, GetFieldCutsATextLongerThanTheBuffer)
{
    // The buffer sits inside the object; bytes after it would be overwritten by a longer copy.
    struct Guarded {
        CStringMap map;
        char guard[64];
    } guarded;
    std::memset(guarded.guard, 'G', sizeof guarded.guard);

    std::string longText(CStringMap::kBufferSize - 3, 'x');
    longText += ",tail,";
    longText += std::string(1000, 'y');
    const char* first = guarded.map.getField(0, longText.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first), std::string(CStringMap::kBufferSize - 3, 'x'));
    // The copy keeps 511 bytes (509 x, the comma, "t"); the rest of the field and all later ones are cut.
    const char* second = guarded.map.getField(1, longText.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "t");
    EXPECT_EQ(guarded.map.getField(2, longText.c_str()), nullptr);
    for (char c : guarded.guard) ASSERT_EQ(c, 'G');

    const std::string exact(CStringMap::kBufferSize - 1, 'z');
    EXPECT_EQ(std::string(guarded.map.getField(0, exact.c_str())), exact);
}

TEST(CStringMap, SplitFieldPtrCutsAtTheFirstEqualsBeforeALineFeed)
{
    struct Case {
        const char* field;
        const char* key;    // the field after the cut
        const char* value;  // null: no "="
    } cases[] = {
        {"key=value", "key", "value"},   {"key=a=b", "key", "a=b"},   {"key=", "key", ""},     {"=v", "", "v"},
        {"novalue", "novalue", nullptr}, {"k\n=v", "k\n=v", nullptr}, {"k=v\nw", "k", "v\nw"}, {"", "", nullptr},
    };
    CStringMap map;
    for (const Case& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.field);
        const char* value = map.splitFieldPtr(buffer);
        if (!c.value) {
            EXPECT_EQ(value, nullptr) << c.field;
        } else {
            ASSERT_NE(value, nullptr) << c.field;
            EXPECT_STREQ(value, c.value) << c.field;
        }
        EXPECT_STREQ(buffer, c.key) << c.field;
    }
    EXPECT_EQ(map.splitFieldPtr(nullptr), nullptr);
}

TEST(CStringMap, GetMapKeepsTheFirstEntryOfEachKey)
{
    using Map = std::map<std::string, std::string>;
    struct Case {
        std::string text;
        Map expected;
    } cases[] = {
        {"a=1,b=2", {{"a", "1"}, {"b", "2"}}},
        {"a=1,a=2", {{"a", "1"}}},
        {"a=,b", {{"a", ""}}},
        {"=x,b=2,,c=3", {{"b", "2"}, {"c", "3"}}},
        {"k=v=w", {{"k", "v=w"}}},
        {"", {}},
        {"x\n=1,y=2", {{"y", "2"}}},
        {std::string(600, 'k') + "=v,z=1", {{std::string(600, 'k'), "v"}, {"z", "1"}}},
    };
    CStringMap map;
    for (const Case& c : cases) EXPECT_EQ(map.getMap(c.text), c.expected) << c.text;
}

}  // namespace
