// The table of places a chain of steps has read: each place keeps the step that read it first,
// through the table's growth and after a clear, whatever its file number.
#include <gtest/gtest.h>

#include <cstdint>

#include "story/ReadPlaceTable.h"

namespace {

uint64_t place(int32_t fileNo, int32_t lineNo)
{
    return (uint64_t{static_cast<uint32_t>(fileNo)} << 32) | static_cast<uint32_t>(lineNo);
}

TEST(ReadPlaceTable, EveryPlaceKeepsTheStepThatReadItFirstThroughGrowthAndClearing)
{
    ReadPlaceTable table;
    EXPECT_TRUE(table.empty());
    // Files with the same lines (among them -1, which sets the high bits), enough places to grow
    // the table many times over.
    const int32_t files[] = {0, 1, 3, -1, 2147483647};
    uint32_t step = 1;
    for (int32_t fileNo : files) {
        for (int32_t lineNo = 0; lineNo < 1000; ++lineNo, ++step) {
            const auto [first, isNew] = table.emplace(place(fileNo, lineNo), step);
            ASSERT_TRUE(isNew) << fileNo << ":" << lineNo;
            ASSERT_EQ(first, step);
        }
    }
    EXPECT_EQ(table.size(), 5000u);
    step = 1;
    for (int32_t fileNo : files) {
        for (int32_t lineNo = 0; lineNo < 1000; ++lineNo, ++step) {
            const auto [first, isNew] = table.emplace(place(fileNo, lineNo), 99999);
            ASSERT_FALSE(isNew) << fileNo << ":" << lineNo;
            ASSERT_EQ(first, step) << fileNo << ":" << lineNo;
        }
    }
    EXPECT_EQ(table.size(), 5000u);

    // Cleared, whether it keeps its slots or gives them back, it has read nothing.
    for (size_t keepSlots : {size_t(SIZE_MAX), size_t(16)}) {
        table.clear(keepSlots);
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(table.emplace(place(1, 7), 42), std::make_pair(uint32_t{42}, true));
        EXPECT_EQ(table.emplace(place(1, 7), 43), std::make_pair(uint32_t{42}, false));
        EXPECT_EQ(table.emplace(place(7, 1), 44), std::make_pair(uint32_t{44}, true));
        EXPECT_EQ(table.size(), 2u);
    }
}

}  // namespace
