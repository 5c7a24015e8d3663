// Damaged layout files: every fault stops the read with one log line that names the file and the
// byte offset, and the caller gets nullptr.
#include <gtest/gtest.h>

#include <cstdio>

#include "LayoutFixtures.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutReader.h"

using namespace engine;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes hex(const std::string& text)
{
    Bytes bytes;
    unsigned value = 0;
    int digits = 0;
    for (char c : text) {
        if (c == ' ') continue;
        value = value * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
        if (++digits == 2) {
            bytes.push_back(static_cast<uint8_t>(value));
            value = 0;
            digits = 0;
        }
    }
    return bytes;
}

// A complete version-5 file: strings "" and "CCNode", no sequences, auto-play -1, one CCNode.
// Offsets: 4 version, 5 jsControlled, 6 string count, 17 sequence count, 18 auto-play,
// 19 class, 20 member type, 21 animations, 22 regular count, 23 custom count, 24 children.
const char* const kMinimal = "69626363 0c 00 06 0000 000643434e6f6465 01 02 02 01 01 01 01 01";

std::string expectedLine(const std::string& file, size_t offset)
{
    return "cannot read \"" + file + "\" at byte " + std::to_string(offset) + ":";
}

TEST(LayoutDamagedFiles, TheMinimalFileIsValid)
{
    LogCapture log;
    auto document = LayoutReader::read(hex(kMinimal), "minimal.ccbi");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->root.className, "CCNode");
    EXPECT_EQ(document->autoPlaySequenceId, -1);
    EXPECT_EQ(document->root.offset, 19u);
    EXPECT_TRUE(log.lines().empty());
}

TEST(LayoutDamagedFiles, EachFaultFailsAtItsOffset)
{
    struct Case {
        const char* name;
        std::string bytes;
        size_t offset;
        const char* reason;
    };
    const Case cases[] = {
        {"empty file", "", 0, "too short"},
        {"wrong magic", "63636269 0c 00 06 0000 000643434e6f6465 01 02 02 01 01 01 01 01", 0, "magic"},
        {"version 6", "69626363 1c 00 06 0000 000643434e6f6465 01 02 02 01 01 01 01 01", 4, "unsupported version 6"},
        {"version 0", "69626363 01 00 06 0000 000643434e6f6465 01 02 02 01 01 01 01 01", 4, "unsupported version 0"},
        {"header cut after the magic", "69626363", 4, "ends inside an integer"},
        {"integer code too long", "69626363 00000000 80", 4, "too long"},
        {"string count beyond the file", "69626363 0c 00 e002 0000 000643434e6f6465 01 02 02 01 01 01 01 01", 6,
         "string count 57"},
        {"string runs past the end", "69626363 0c 00 0c 0000 000643434e6f6465 01 02 02 01 01 01 01 01", 17,
         "runs past the end"},
        {"class string index out of range", "69626363 0c 00 06 0000 000643434e6f6465 01 02 0c 01 01 01 01 01", 19,
         "string index 5 out of range (2 strings)"},
        {"member assignment type 3", "69626363 0c 00 06 0000 000643434e6f6465 01 02 02 04 01 01 01 01", 20,
         "unknown member assignment target 3"},
        {"unknown property type 28", "69626363 0c 00 06 0000 000643434e6f6465 01 02 02 01 01 02 01 7001 01 00 01", 24,
         "unknown property type 28"},
        {"unknown platform", "69626363 0c 00 06 0000 000643434e6f6465 01 02 02 01 01 02 01 28 01 03 01 01", 26,
         "unknown platform 3"},
        {"property count beyond the file", "69626363 0c 00 06 0000 000643434e6f6465 01 02 02 01 01 0c 01 01", 22,
         "property count 5"},
        {"unknown float tag", "69626363 0c 00 06 0000 000643434e6f6465 02 09 01 02 02 01 01 01 01 01", 18,
         "unknown float tag 9"},
        {"keyframes on a Float",
         "69626363 0c 00 06 0000 000643434e6f6465 01 02 02 01 02 01 02 01 08 02 01 01 01 01 01 01", 25,
         "cannot have keyframes"},
        {"child count beyond the file", "69626363 0c 00 06 0000 000643434e6f6465 01 02 02 01 01 01 01 0c", 24,
         "child count 5"},
        {"last byte missing", "69626363 0c 00 06 0000 000643434e6f6465 01 02 02 01 01 01 01", 24,
         "ends inside an integer"},
        {"trailing byte", "69626363 0c 00 06 0000 000643434e6f6465 01 02 02 01 01 01 01 01 00", 25,
         "1 byte(s) after the root node"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LayoutReadError error;
        auto document = LayoutReader::read(hex(c.bytes), "damaged.ccbi", &error);
        EXPECT_EQ(document, nullptr);
        EXPECT_EQ(error.offset, c.offset);
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(expectedLine("damaged.ccbi", c.offset)), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
    }
}

TEST(LayoutDamagedFiles, TooDeepATreeIsRefused)
{
    // Each node: class 1, member none, no animations or properties, one child.
    Bytes bytes = hex("69626363 0c 00 06 0000 000643434e6f6465 01 02");
    const size_t nodes = LayoutReader::kMaxDepth + 1;
    for (size_t i = 0; i < nodes; ++i) {
        Bytes node = hex(i + 1 < nodes ? "02 01 01 01 01 02" : "02 01 01 01 01 01");
        bytes.insert(bytes.end(), node.begin(), node.end());
    }
    LogCapture log;
    LayoutReadError error;
    EXPECT_EQ(LayoutReader::read(bytes, "deep.ccbi", &error), nullptr);
    EXPECT_EQ(error.offset, 19 + 6 * LayoutReader::kMaxDepth);
    EXPECT_EQ(log.count(expectedLine("deep.ccbi", error.offset)), 1u);

    // One level less reads.
    bytes.resize(bytes.size() - 12);
    Bytes last = hex("02 01 01 01 01 01");
    bytes.insert(bytes.end(), last.begin(), last.end());
    EXPECT_NE(LayoutReader::read(bytes, "deep.ccbi"), nullptr);
}

class EveryDamagedFile : public ::testing::TestWithParam<layout_test::SetFile> {
protected:
    void SetUp() override { REQUIRE_LAYOUT_SET(*GetParam().set); }
};

TEST_P(EveryDamagedFile, EveryCutFails)
{
    const std::string& name = GetParam().file;
    Bytes bytes = layout_test::readBytes(GetParam().path());
    ASSERT_FALSE(bytes.empty()) << name;
    for (size_t length = 0; length < bytes.size(); ++length) {
        LogCapture log;
        LayoutReadError error;
        auto document = LayoutReader::read(bytes.data(), length, name, &error);
        ASSERT_EQ(document, nullptr) << name << " cut to " << length;
        EXPECT_LE(error.offset, length) << name << " cut to " << length;
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(expectedLine(name, error.offset)), std::string::npos);
    }
}

TEST_P(EveryDamagedFile, EveryCorruptedByteReadsOrFailsCleanly)
{
    // No expectation on which corruptions still parse; each must either give a document or fail
    // with one line naming file and offset, and never read outside the buffer.
    const std::string& name = GetParam().file;
    const Bytes original = layout_test::readBytes(GetParam().path());
    ASSERT_FALSE(original.empty()) << name;
    size_t failures = 0;
    for (size_t position = 0; position < original.size(); ++position) {
        for (uint8_t replacement : {uint8_t(original[position] ^ 0xFF), uint8_t(0x00)}) {
            if (replacement == original[position]) continue;
            Bytes bytes = original;
            bytes[position] = replacement;
            // A copy of exactly the right size, so a read past the end is a real overrun.
            std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
            std::copy(bytes.begin(), bytes.end(), exact.get());
            LogCapture log;
            LayoutReadError error;
            auto document = LayoutReader::read(exact.get(), bytes.size(), name, &error);
            if (document) {
                EXPECT_TRUE(log.lines().empty());
                continue;
            }
            ++failures;
            EXPECT_LE(error.offset, bytes.size());
            ASSERT_EQ(log.lines().size(), 1u) << name << " byte " << position;
            EXPECT_NE(log.lines()[0].find(expectedLine(name, error.offset)), std::string::npos);
        }
    }
    EXPECT_GT(failures, original.size() / 4) << name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryDamagedFile, ::testing::ValuesIn(layout_test::everyFile()),
                         layout_test::setFileName);

TEST(LayoutDamagedFiles, AMissingFileFailsLikeAnEmptyOne)
{
    LogCapture log;
    EXPECT_EQ(LayoutReader::readFile("no-such-layout.ccbi"), nullptr);
    EXPECT_EQ(log.count(expectedLine("no-such-layout.ccbi", 0)), 1u);
}

}  // namespace
