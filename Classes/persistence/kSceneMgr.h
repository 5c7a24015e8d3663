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

// value + amount, held at the limits of 32 bits. The counters (gauge, stock) start from whatever
// record the host hands over, so a sum must stop at the limit instead of wrapping.
inline int32_t addSaturated(int32_t value, int32_t amount)
{
    const int64_t sum = int64_t{value} + amount;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return int32_t(sum);
}
