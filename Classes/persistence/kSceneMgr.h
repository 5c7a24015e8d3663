// The story position and the player's counters: the body of the save record, so its layout is
// fixed (fourteen signed 32-bit words, stored little-endian at bytes 4 to 59 of the record).
#pragma once

#include <cstdint>

struct kSceneMgr {
    int32_t fileNo;
    int32_t lineNo;
    int32_t sectionLine;
    int32_t mode;
    int32_t playerView;
    int32_t gejiMax;
    int32_t gejiCount;
    int32_t gejiTarget;
    int32_t stockCount;
    int32_t healStamp;
    int32_t healSeconds;
    int32_t tweetTime;
    int32_t bonusEndTime;
    int32_t reserved;
};

static_assert(sizeof(kSceneMgr) == 56, "kSceneMgr is fourteen 32-bit words");

// The three time stamps of the record (healStamp, tweetTime, bonusEndTime) are whole seconds
// since the epoch, read as unsigned 32-bit numbers: a signed word would wrap on 2038-01-19 at
// 03:14:08 UTC, an unsigned one lasts until 2106. Every stamp written before 2038 has the same
// bytes and the same meaning either way.
inline int64_t stampSeconds(int32_t word) { return int64_t{static_cast<uint32_t>(word)}; }
// The word that holds `seconds` (a clock second between 1970 and 2106).
inline int32_t stampWord(int64_t seconds) { return static_cast<int32_t>(static_cast<uint32_t>(seconds)); }

// value + amount, held at the limits of 32 bits. The counters (gauge, stock) start from whatever
// record the host hands over, so a sum must stop at the limit instead of wrapping.
inline int32_t addSaturated(int32_t value, int32_t amount)
{
    const int64_t sum = int64_t{value} + amount;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return int32_t(sum);
}
