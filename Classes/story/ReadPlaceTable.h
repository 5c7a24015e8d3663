// The places a step has read (a file and line as one key) with the number of the step that read
// each first: what SceneManagement uses to cut a step or a chain of screen switches that comes back
// to a line. One flat table of slots, so that recording a line allocates nothing once the table has
// grown to the size of a step; a step reads every line it passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class ReadPlaceTable {
public:
    // Records that step read place, unless it was read before. Returns the step that read it first
    // and whether this is that first read.
    std::pair<uint32_t, bool> emplace(uint64_t place, uint32_t step);
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    // Forgets every place, at once whatever the table's size; a table grown past keepSlots slots
    // also gives its memory back.
    void clear(size_t keepSlots = SIZE_MAX);

private:
    // A slot holds a place only while its generation is the table's: a clear moves the table on
    // to the next generation instead of wiping every slot.
    struct Slot {
        uint64_t place = 0;
        uint32_t step = 0;
        uint32_t generation = 0;
    };
    void grow();

    std::vector<Slot> slots_;  // a power of two in size, at most half full
    size_t count_ = 0;
    uint32_t generation_ = 1;
};
