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
