#include "persistence/CSaveData.h"

#include <cstring>

#include "engine/base/Log.h"
#include "persistence/SaveFile.h"

CSaveData saveData;

namespace {

const uint8_t* bytesOf(const kSaveData& record) { return reinterpret_cast<const uint8_t*>(&record); }

}  // namespace

CSaveData::CSaveData() : kSaveData() { initialData(*this); }

void CSaveData::initialData(kSaveData& record)
{
    std::memset(&record, 0, sizeof record);
    record.initMark = 1;
}

uint8_t CSaveData::checkSum1(const kSaveData& record)
{
    const uint8_t* bytes = bytesOf(record);
    return static_cast<uint8_t>(bytes[0] + bytes[1]);
}

uint8_t CSaveData::checkSum2(const kSaveData& record)
{
    return static_cast<uint8_t>(record.sum1 + static_cast<uint8_t>(record.initMark & 0xff));
}

void CSaveData::writeOption(kSaveData& record)
{
    record.sum1 = checkSum1(record);
    record.sum2 = checkSum2(record);
}

bool CSaveData::writeSaveData(kSaveData& record)
{
    writeOption(record);
    writeFile(&record, sizeof record);
    return true;
}

void CSaveData::readSaveData(kSaveData& record)
{
    std::memset(&record, 0, sizeof record);
    uint8_t buffer[kReadBufferSize] = {};
    int length = 0;
    readFile(buffer, &length, kReadBufferSize);

    const uint32_t initMark = buffer[0] | buffer[1] << 8 | buffer[2] << 16 | static_cast<uint32_t>(buffer[3]) << 24;
    if (initMark == 0) {
        initialData(record);
        writeSaveData(record);
        return;
    }
    std::memcpy(&record, buffer, sizeof record);
    if (checkSum1(record) != record.sum1 || checkSum2(record) != record.sum2) {
        engine::log("CSaveData: the saved record's check bytes do not match; it is used as read");
    }
}
