// The basic value codes against the worked examples of the format, both directions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/layout/LayoutByteReader.h"
#include "engine/layout/LayoutByteWriter.h"

using engine::LayoutByteReader;
using engine::LayoutByteWriter;

namespace {

using Bytes = std::vector<uint8_t>;

struct IntCase {
    bool isSigned;
    int64_t value;
    Bytes bytes;
};

const IntCase kIntCases[] = {
    {false, 0, {0x01}},        {false, 1, {0x02}},
    {false, 2, {0x06}},        {false, 3, {0x04}},
    {false, 4, {0x14}},        {false, 5, {0x0C}},
    {false, 57, {0xE0, 0x02}}, {false, 300, {0x00, 0x69, 0x01}},
    {true, 0, {0x01}},         {true, 1, {0x06}},
    {true, -1, {0x02}},        {true, 2, {0x14}},
    {true, -12, {0x30, 0x00}}, {true, 1000, {0x00, 0x7C, 0x11}},
};

TEST(LayoutEncoding, IntegersMatchTheWorkedExamples)
{
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE((c.isSigned ? "SINT " : "UINT ") + std::to_string(c.value));
        Bytes written;
        LayoutByteWriter writer(written);
        if (c.isSigned) {
            writer.writeSInt(static_cast<int32_t>(c.value));
        } else {
            writer.writeUInt(static_cast<uint32_t>(c.value));
        }
        EXPECT_EQ(written, c.bytes);

        // A trailing marker byte shows the reader stops at the byte boundary after the code.
        Bytes input = c.bytes;
        input.push_back(0xAB);
        LayoutByteReader reader(input.data(), input.size());
        int64_t read = 0;
        if (c.isSigned) {
            int32_t value = 0;
            ASSERT_TRUE(reader.readSInt(value));
            read = value;
        } else {
            uint32_t value = 0;
            ASSERT_TRUE(reader.readUInt(value));
            read = value;
        }
        EXPECT_EQ(read, c.value);
        EXPECT_EQ(reader.offset(), c.bytes.size());
    }
}

TEST(LayoutEncoding, IntegerExtremesRoundTrip)
{
    for (uint32_t value : {0u, 126u, 127u, 128u, 255u, 256u, 65535u, 0x7FFFFFFFu, LayoutByteWriter::kMaxUInt}) {
        Bytes bytes;
        LayoutByteWriter(bytes).writeUInt(value);
        LayoutByteReader reader(bytes.data(), bytes.size());
        uint32_t read = 0;
        ASSERT_TRUE(reader.readUInt(read)) << value;
        EXPECT_EQ(read, value);
        EXPECT_TRUE(reader.atEnd());
    }
    for (int32_t value : {LayoutByteWriter::kMinSInt, -65536, -1, 0, 1, 65536, 0x7FFFFFFF}) {
        Bytes bytes;
        LayoutByteWriter(bytes).writeSInt(value);
        LayoutByteReader reader(bytes.data(), bytes.size());
        int32_t read = 0;
        ASSERT_TRUE(reader.readSInt(read)) << value;
        EXPECT_EQ(read, value);
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(LayoutEncoding, FloatsTakeTheShortestForm)
{
    struct FloatCase {
        float value;
        Bytes bytes;
    };
    const FloatCase cases[] = {
        {0.0f, {0x00}},
        {-0.0f, {0x00}},
        {1.0f, {0x01}},
        {-1.0f, {0x02}},
        {0.5f, {0x03}},
        {-12.0f, {0x04, 0x30, 0x00}},
        {2.0f, {0x04, 0x14}},
        {78.125f, {0x05, 0x00, 0x40, 0x9C, 0x42}},
        {0.76f, {0x05, 0x5C, 0x8F, 0x42, 0x3F}},
        {3e9f, {0x05, 0x5E, 0xD0, 0x32, 0x4F}},  // whole, but past the SINT range
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.value);
        Bytes bytes;
        LayoutByteWriter(bytes).writeFloat(c.value);
        EXPECT_EQ(bytes, c.bytes);
        LayoutByteReader reader(bytes.data(), bytes.size());
        float read = -7;
        ASSERT_TRUE(reader.readFloat(read));
        EXPECT_EQ(read, c.value);
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(LayoutEncoding, StringsHaveABigEndianLength)
{
    std::string text(300, 'x');
    text[0] = '\n';
    Bytes bytes;
    LayoutByteWriter(bytes).writeString(text);
    ASSERT_EQ(bytes.size(), 302u);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x2C);
    LayoutByteReader reader(bytes.data(), bytes.size());
    std::string read;
    ASSERT_TRUE(reader.readString(read));
    EXPECT_EQ(read, text);
}

TEST(LayoutEncoding, BadCodesFailAtTheirOffsetAndStayFailed)
{
    struct BadCase {
        const char* name;
        Bytes bytes;
        int kind;  // 0 UINT, 1 FLOAT, 2 STRING
        const char* reason;
    };
    const BadCase cases[] = {
        {"empty UINT", {}, 0, "ends inside an integer"},
        {"UINT cut after its zeros", {0x00}, 0, "ends inside an integer"},
        {"UINT cut inside its value", {0x00, 0x01}, 0, "ends inside an integer"},
        {"32 zero bits", {0x00, 0x00, 0x00, 0x00, 0x01}, 0, "too long"},
        {"float tag 6", {0x06}, 1, "unknown float tag 6"},
        {"float cut", {0x05, 0x00, 0x00}, 1, "ends inside a float"},
        {"string past the end", {0x00, 0x05, 'a', 'b'}, 2, "runs past the end"},
        {"string length cut", {0x00}, 2, "ends inside a value"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes input = {0xEE};  // one good byte first, so the offset is not trivially 0
        input.insert(input.end(), c.bytes.begin(), c.bytes.end());
        LayoutByteReader reader(input.data(), input.size());
        uint8_t first = 0;
        ASSERT_TRUE(reader.readByte(first));
        uint32_t u = 0;
        float f = 0;
        std::string s;
        bool ok = c.kind == 0 ? reader.readUInt(u) : c.kind == 1 ? reader.readFloat(f) : reader.readString(s);
        EXPECT_FALSE(ok);
        ASSERT_TRUE(reader.failed());
        EXPECT_EQ(reader.errorOffset(), 1u);
        EXPECT_NE(reader.error().find(c.reason), std::string::npos) << reader.error();
        uint8_t byte = 0;
        EXPECT_FALSE(reader.readByte(byte));
    }
}

}  // namespace
