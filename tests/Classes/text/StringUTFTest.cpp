#include <gtest/gtest.h>

#include <string>

#include "text/stringUTF.h"

namespace {

struct CharLenCase {
    const char* bytes;
    int expected;
};

TEST(StringUTF, LeadByteDecidesCharacterLength)
{
    const CharLenCase cases[] = {
        {" ", 1},
        {"~", 1},
        {"a", 1},
        {"\x7F", 0},
        {"\x1F", 0},
        {"\n", 0},
        {"\t", 0},
        {"", 0},
        {"\xC0\x80", 2},
        {"\xDF\xBF", 2},
        {"\xC3\xA9", 2},
        {"\xE0\xA0\x80", 3},
        {"\xEF\xBF\xBF", 3},
        {"\xE3\x81\x82", 3},
        {"\x80", 0},
        {"\xBF", 0},
        {"\xF0\x9F\x98\x80", 0},
        {"\xFF", 0},
        // A character cut off by the end of the string is not a character.
        {"\xE3\x81", 0},
        {"\xC3", 0},
    };
    for (const CharLenCase& c : cases) {
        EXPECT_EQ(stringUTF::nextutf8CharLen(c.bytes), c.expected) << "bytes: " << c.bytes;
    }
    EXPECT_EQ(stringUTF::nextutf8CharLen(nullptr), 0);
}

TEST(StringUTF, CountsStopAtTheFirstNonCharacterByte)
{
    struct Case {
        std::string text;
        int length;
        int charLength;
        int lineFeeds;
    } cases[] = {
        {"", 0, 0, 0},
        {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 3, 9, 0},  // あいう
        {"a\xE3\x81\x82"
         "b",
         3, 5, 0},
        {"ab\ncd\n", 2, 6, 2},
        {"\xE3\x81\x82\xE3\x81\x84\n\xE3\x81\x86\n\n", 2, 12, 3},
        {"ab\tc", 2, 4, 0},
        {"a\xF0\x9F\x98\x80"
         "b",
         1, 6, 0},
        {"x\xE3\x81", 1, 3, 0},                 // truncated last character
        {std::string("ab\0cd\n", 6), 2, 2, 1},  // bytes end at NUL; line feeds do not
    };
    for (const Case& c : cases) {
        stringUTF s(c.text);
        EXPECT_EQ(s.getLength(), c.length) << c.text;
        EXPECT_EQ(s.getCharLength(), c.charLength) << c.text;
        EXPECT_EQ(s.getCRLFCount(), c.lineFeeds) << c.text;
        EXPECT_EQ(s.getAllString(), c.text);
    }
    stringUTF empty;
    EXPECT_EQ(empty.getLength(), 0);
    EXPECT_EQ(empty.getCharLength(), 0);
    EXPECT_STREQ(empty.c_str(), "");
}

TEST(StringUTF, GetStringCutsByCharacters)
{
    const std::string aiu = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86";
    struct Case {
        std::string text;
        int start;
        int count;
        std::string expected;
        bool atEnd;
    } cases[] = {
        {aiu, 1, 1, "\xE3\x81\x84", false},
        {aiu, 2, 5, "\xE3\x81\x86", true},
        {aiu, 0, 3, aiu, false},  // ending exactly at the end is not "at end"
        {aiu, 3, 0, "", false},
        {aiu, 3, 1, "", true},
        {aiu, 4, 1, "", true},
        {aiu, 0, 0, "", false},
        {"a\xC3\xA9z", 1, 2, "\xC3\xA9z", false},
        {"ab\ncd", 1, 3, "b", true},  // a line feed ends the text for cutting
        {"ab\ncd", 3, 1, "", true},
        {"", 0, 1, "", true},
    };
    for (const Case& c : cases) {
        stringUTF s(c.text);
        bool atEnd = !c.atEnd;
        EXPECT_EQ(s.getString(c.start, c.count, &atEnd), c.expected) << c.text << " " << c.start << "+" << c.count;
        EXPECT_EQ(atEnd, c.atEnd) << c.text << " " << c.start << "+" << c.count;
    }
    EXPECT_EQ(stringUTF(aiu).getString(1, 2, nullptr), "\xE3\x81\x84\xE3\x81\x86");
}

TEST(StringUTF, StaticHelpersWalkCharacters)
{
    const char* text = "a\xE3\x81\x82\xC3\xA9\n\xE3\x81\x86";
    EXPECT_EQ(stringUTF::utf8Len(text), 3);
    EXPECT_EQ(stringUTF::utf8Len(""), 0);
    EXPECT_EQ(stringUTF::utf8ToCharLen(text, 0), 0);
    EXPECT_EQ(stringUTF::utf8ToCharLen(text, 2), 4);
    EXPECT_EQ(stringUTF::utf8ToCharLen(text, 3), 6);
    EXPECT_EQ(stringUTF::utf8ToCharLen(text, 4), 0);
    EXPECT_EQ(stringUTF::setPos(text, 0), text);
    EXPECT_EQ(stringUTF::setPos(text, 2), text + 4);
    EXPECT_EQ(stringUTF::setPos(text, 3), text + 6);
    EXPECT_EQ(stringUTF::setPos(text, 4), nullptr);
    EXPECT_EQ(stringUTF::setPos(nullptr, 1), nullptr);
}

TEST(StringUTF, ChangesRefreshTheCounts)
{
    stringUTF s("ab");
    s + "\xE3\x81\x82";
    EXPECT_EQ(s.getAllString(), "ab\xE3\x81\x82");
    EXPECT_EQ(s.getLength(), 3);
    EXPECT_EQ(s.getCharLength(), 5);

    (s + std::string("\n")) + stringUTF("c");
    EXPECT_EQ(s.getAllString(), "ab\xE3\x81\x82\nc");
    EXPECT_EQ(s.getLength(), 3);
    EXPECT_EQ(s.getCharLength(), 7);
    EXPECT_EQ(s.getCRLFCount(), 1);

    s.setString("xyz");
    EXPECT_EQ(s.getLength(), 3);
    EXPECT_EQ(s.getCharLength(), 3);
    s.setString(std::string("\xE3\x81\x82"));
    EXPECT_EQ(s.getLength(), 1);
    EXPECT_EQ(s.getCharLength(), 3);
    s.setString(static_cast<const char*>(nullptr));
    EXPECT_EQ(s.getLength(), 0);

    stringUTF self("ab");
    self + self;
    EXPECT_EQ(self.getAllString(), "abab");
    EXPECT_EQ(self.getLength(), 4);
}

}  // namespace
