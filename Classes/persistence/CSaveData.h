// The save record's operations and the process-wide in-memory copy `saveData`, which every part
// that changes progress updates and writes through at once.
//
// The operations that take a record work on that record; the forms without one work on the
// object itself (in practice on `saveData`). Main thread only.
#pragma once

#include <cstdint>

#include "persistence/kSaveData.h"

class CSaveData : public kSaveData {
public:
    // Size of the buffer the host's copy is read into; more is never copied.
    static constexpr int kReadBufferSize = 5120;

    // A fresh record.
    CSaveData();

    // All 64 bytes 0, then initMark 1; the check bytes stay 0.
    static void initialData(kSaveData& record);
    void initialData() { initialData(*this); }

    static uint8_t checkSum1(const kSaveData& record);
    // Uses the record's stored byte 62, so call it after storing checkSum1 there.
    static uint8_t checkSum2(const kSaveData& record);
    // Stores checkSum1 in byte 62, then checkSum2 in byte 63.
    static void writeOption(kSaveData& record);

    // Fills in the check bytes and sends the 64 bytes to the host in one call. Always true: a
    // failed host write is not noticed and the next write sends the record again.
    static bool writeSaveData(kSaveData& record);
    bool writeSaveData() { return writeSaveData(*this); }

    // Replaces the record with the host's copy. When the host has none (or its copy's initMark is
    // 0), the record becomes fresh and is written back. Bytes the host did not send read as 0;
    // check bytes that do not match are logged and the record is used as read.
    static void readSaveData(kSaveData& record);
    void readSaveData() { readSaveData(*this); }
};

static_assert(sizeof(CSaveData) == sizeof(kSaveData), "CSaveData adds no data to the record");

extern CSaveData saveData;
