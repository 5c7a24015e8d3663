// The save record: its check bytes, and reading and writing it through the recording host, whose
// fileRead answer each case sets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/support/RecordingHost.h"
#include "persistence/CSaveData.h"
#include "persistence/SaveFile.h"

using jvmtest::RecordingHost;
using Bytes = std::vector<uint8_t>;
using Calls = std::vector<std::string>;

namespace {

Bytes bytesOf(const kSaveData& record)
{
    const auto* data = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(data, data + sizeof record);
}

// The fresh record as the host receives it: initMark 1, check bytes 1 and 2.
Bytes freshRecordBytes()
{
    Bytes bytes(64, 0);
    bytes[0] = 1;
    bytes[62] = 1;
    bytes[63] = 2;
    return bytes;
}

TEST(SaveRecord, FreshRecordAndCheckBytes)
{
    EXPECT_EQ(bytesOf(saveData), [] {
        Bytes fresh(64, 0);
        fresh[0] = 1;
        return fresh;
    }()) << "saveData is fresh before anything reads the host's copy";

    struct Case {
        int32_t initMark;
        int32_t fileNo;
        int32_t mode;
        uint8_t sum1;
        uint8_t sum2;
    };
    // Only bytes 0 and 1 enter the check bytes.
    const Case cases[] = {{1, 0, 0, 1, 2},
                          {1, 3, 2, 1, 2},
                          {0x0102, 9, 9, 3, 5},
                          {0xffff, 0, 0, 0xfe, 0xfd},
                          {0x12345678, 0, 0, 0xce, 0x46}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initMark);
        kSaveData record;
        CSaveData::initialData(record);
        record.initMark = c.initMark;
        record.sceneMgr.fileNo = c.fileNo;
        record.sceneMgr.mode = c.mode;
        EXPECT_EQ(CSaveData::checkSum1(record), c.sum1);
        CSaveData::writeOption(record);
        EXPECT_EQ(record.sum1, c.sum1);
        EXPECT_EQ(record.sum2, c.sum2);
        EXPECT_EQ(CSaveData::checkSum2(record), c.sum2);
    }
}

TEST(SaveRecord, FieldsLieAtTheirFileOffsets)
{
    kSaveData record;
    std::memset(&record, 0, sizeof record);
    record.sceneMgr.fileNo = 0x04030201;
    record.sceneMgr.reserved = -2;
    record.reviewed = 1;
    record.endingSeen = 1;
    const Bytes bytes = bytesOf(record);
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 8), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(Bytes(bytes.begin() + 56, bytes.begin() + 60), (Bytes{0xfe, 0xff, 0xff, 0xff}));
    EXPECT_EQ(bytes[60], 1);
    EXPECT_EQ(bytes[61], 1);
}

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override { env_ = RecordingHost::start(); }

    // Reads with the host answering `answer` (null: a null array); returns the calls it made.
    Calls readWithAnswer(const Bytes* answer, kSaveData& record)
    {
        RecordingHost::setFileReadAnswer(env_, answer);
        RecordingHost::takeCalls(env_);
        CSaveData::readSaveData(record);
        return RecordingHost::takeCalls(env_);
    }

    JNIEnv* env_ = nullptr;
};

TEST_F(SaveFileTest, MissingRecordBecomesFreshAndIsWrittenBackOnce)
{
    const Bytes empty;
    Bytes zeroMark(64, 0x5a);
    zeroMark[0] = zeroMark[1] = zeroMark[2] = zeroMark[3] = 0;
    const struct {
        const char* name;
        const Bytes* answer;
    } cases[] = {{"null array", nullptr}, {"empty array", &empty}, {"initMark 0", &zeroMark}};
    const std::string saved = "fileSave(" + RecordingHost::hex(freshRecordBytes().data(), 64) + ")";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kSaveData record;
        std::memset(&record, 0x77, sizeof record);
        EXPECT_EQ(readWithAnswer(c.answer, record), (Calls{"fileRead()", saved}));
        EXPECT_EQ(bytesOf(record), freshRecordBytes());
    }
}

TEST_F(SaveFileTest, StoredRecordIsUsedAsSent)
{
    Bytes shortRecord = {1, 0, 0, 0, 3, 0, 0, 0, 7, 9};
    Bytes expectedShort(64, 0);
    std::copy(shortRecord.begin(), shortRecord.end(), expectedShort.begin());

    Bytes full(64);
    for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<uint8_t>(i + 1);
    full[0] = 1;  // a valid record: initMark 1 ...
    full[1] = full[2] = full[3] = 0;
    full[62] = 1;
    full[63] = 2;
    Bytes wrongCheck = full;
    wrongCheck[62] = 0x33;
    wrongCheck[63] = 0x44;

    Bytes huge(8000);
    for (size_t i = 0; i < huge.size(); ++i) huge[i] = static_cast<uint8_t>(i * 7 + 1);
    const Bytes hugeHead(huge.begin(), huge.begin() + 64);

    const struct {
        const char* name;
        Bytes answer;
        Bytes expected;
        bool mismatchLogged;
    } cases[] = {{"10 bytes", shortRecord, expectedShort, true},
                 {"64 bytes", full, full, false},
                 {"wrong check bytes", wrongCheck, wrongCheck, true},
                 {"8000 bytes", huge, hugeHead, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        kSaveData record;
        EXPECT_EQ(readWithAnswer(&c.answer, record), Calls{"fileRead()"}) << "nothing written back";
        EXPECT_EQ(bytesOf(record), c.expected);
        EXPECT_EQ(log.contains("check bytes do not match"), c.mismatchLogged);
    }
}

TEST_F(SaveFileTest, ReadFileNeverCopiesMoreThanTheBufferHolds)
{
    const Bytes huge(8000, 0xab);
    RecordingHost::setFileReadAnswer(env_, &huge);
    Bytes buffer(CSaveData::kReadBufferSize + 16, 0);
    int length = -1;
    readFile(buffer.data(), &length, CSaveData::kReadBufferSize);
    EXPECT_EQ(length, CSaveData::kReadBufferSize);
    EXPECT_EQ(buffer[CSaveData::kReadBufferSize - 1], 0xab);
    EXPECT_EQ(Bytes(buffer.begin() + CSaveData::kReadBufferSize, buffer.end()), Bytes(16, 0));
}

TEST_F(SaveFileTest, WriteSendsTheWholeRecordWithItsCheckBytesInOneCall)
{
    saveData.initialData();
    saveData.sceneMgr.fileNo = 3;
    saveData.sceneMgr.mode = 2;
    saveData.sceneMgr.stockCount = 0x0a0b0c0d;
    saveData.endingSeen = 1;
    RecordingHost::takeCalls(env_);
    EXPECT_TRUE(saveData.writeSaveData());

    Bytes expected(64, 0);
    expected[0] = 1;
    expected[4] = 3;
    expected[16] = 2;
    expected[36] = 0x0d;
    expected[37] = 0x0c;
    expected[38] = 0x0b;
    expected[39] = 0x0a;
    expected[61] = 1;
    expected[62] = 1;
    expected[63] = 2;
    EXPECT_EQ(RecordingHost::takeCalls(env_), Calls{"fileSave(" + RecordingHost::hex(expected.data(), 64) + ")"});

    // And what was sent reads back as the same record.
    kSaveData readBack;
    EXPECT_EQ(readWithAnswer(&expected, readBack), Calls{"fileRead()"});
    EXPECT_EQ(bytesOf(readBack), bytesOf(saveData));
}

}  // namespace
