#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "text/StringFunctions.h"

namespace {

using Pieces = std::vector<std::string>;

TEST(StringFunctions, ReplaceEveryOccurrenceWithoutSearchingInsertedText)
{
    struct Case {
        std::string source, from, to, expected;
    } cases[] = {
        {"a\rb\r", "\r", "", "ab"},   {"\r\r\r", "\r", "", ""},
        {"aaa", "a", "aa", "aaaaaa"}, {"abab", "ab", "b", "bb"},
        {"aaaa", "aa", "a", "aa"},  // non-overlapping, left to right
        {"xyz", "q", "w", "xyz"},     {"", "a", "b", ""},
        {"ab", "ab", "", ""},         {"\xE3\x81\x82-\xE3\x81\x82", "\xE3\x81\x82", "x", "x-x"},
        {"abc", "", "z", "abc"},  // an empty pattern matches nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replace(c.source, c.from, c.to), c.expected) << c.source << " / " << c.from;
    }
}

TEST(StringFunctions, StringSplitBehavesLikeReadingLines)
{
    struct Case {
        std::string text;
        char separator;
        Pieces expected;
    } cases[] = {
        {"x  y", ' ', {"x", "", "y"}},
        {"x ", ' ', {"x"}},
        {"x  ", ' ', {"x", ""}},
        {"", ' ', {}},
        {" ", ' ', {""}},
        {"  ", ' ', {"", ""}},
        {" x", ' ', {"", "x"}},
        {"abc", ' ', {"abc"}},
        {"a\tb c", ' ', {"a\tb", "c"}},
        {"a,b,,c", ',', {"a", "b", "", "c"}},
        {"a\n\nb\n", '\n', {"a", "", "b"}},
        {std::string("a\0b", 3), '\0', {"a", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stringSplit(c.text, c.separator), c.expected) << '"' << c.text << '"';
    }
}

TEST(StringFunctions, EncodingConversionsCopyUnchanged)
{
    const std::string text = "\xE3\x81\x82\xE3\x81\x84 abc\n";
    EXPECT_EQ(ShiftJisToUTF8(text.c_str()), text);
    EXPECT_EQ(ShiftJisToUTF8(""), "");
    EXPECT_EQ(ShiftJisToUTF8(nullptr), "");
    EXPECT_EQ(UTF8toSjis(text), text);
}

TEST(StringFunctions, GetSplitWalksSpaceSeparatedWords)
{
    const char* text = "ab  cd e";
    const char* cursor = text;
    EXPECT_EQ(getSplit(&cursor), "ab");
    EXPECT_EQ(cursor, text + 4);
    EXPECT_EQ(getSplit(&cursor), "cd");
    EXPECT_EQ(cursor, text + 7);
    EXPECT_EQ(getSplit(&cursor), "e");
    EXPECT_EQ(cursor, text + 8);
    EXPECT_EQ(getSplit(&cursor), "");
    EXPECT_EQ(cursor, text + 8);

    const char* trailing = "w   ";
    cursor = trailing;
    EXPECT_EQ(getSplit(&cursor), "w");
    EXPECT_EQ(*cursor, '\0');

    const char* leading = " v";
    cursor = leading;
    EXPECT_EQ(getSplit(&cursor), "");
    EXPECT_EQ(getSplit(&cursor), "v");

    const char* none = nullptr;
    EXPECT_EQ(getSplit(&none), "");
    EXPECT_EQ(getSplit(nullptr), "");
}

TEST(StringFunctions, FormatterTwreeGroupsThreeDigitsAfterTheSign)
{
    struct IntCase {
        int number;
        const char* expected;
    } intCases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-1, "-1"},
        {-999, "-999"},
        {-1000, "-1,000"},
        {-1234567, "-1,234,567"},
        {INT_MAX, "2,147,483,647"},
        {INT_MIN, "-2,147,483,648"},
    };
    for (const IntCase& c : intCases) EXPECT_EQ(formatterTwree(c.number), c.expected) << c.number;

    struct LongCase {
        long number;
        const char* expected;
    } longCases[] = {
        {1000L, "1,000"},
        {-100000L, "-100,000"},
        {9999999999L, "9,999,999,999"},
        {LONG_MAX, "9,223,372,036,854,775,807"},
        {LONG_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const LongCase& c : longCases) EXPECT_EQ(formatterTwree(c.number), c.expected) << c.number;
}

}  // namespace
