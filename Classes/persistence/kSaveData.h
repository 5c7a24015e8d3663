// The 64-byte save record, byte for byte as the host stores it (little-endian, no header).
#pragma once

#include <cstddef>
#include <cstdint>

#include "persistence/kSceneMgr.h"

struct kSaveData {
    int32_t initMark;  // 1 in every record the game creates; 0 means no record
    kSceneMgr sceneMgr;
    uint8_t reviewed;    // 0 or 1; only ever goes to 1
    uint8_t endingSeen;  // 0 or 1; only ever goes to 1
    uint8_t sum1;        // (byte 0 + byte 1) mod 256
    uint8_t sum2;        // (sum1 + byte 0) mod 256
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the record is sent as it lies in memory, which must be little-endian");
static_assert(sizeof(kSaveData) == 64, "the save record is 64 bytes");
static_assert(offsetof(kSaveData, sceneMgr) == 4 && offsetof(kSaveData, reviewed) == 60
                  && offsetof(kSaveData, sum2) == 63,
              "field offsets are the file format");
