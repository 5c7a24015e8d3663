#include "story/ReadPlaceTable.h"

namespace {

constexpr size_t kFirstSlots = 16;

// Places differ mostly in their low bits (the line), so they are mixed before taking a slot.
size_t slotOf(uint64_t place, size_t mask)
{
    place ^= place >> 33;
    place *= 0xff51afd7ed558ccdULL;
    place ^= place >> 33;
    return size_t(place) & mask;
}

}  // namespace

std::pair<uint32_t, bool> ReadPlaceTable::emplace(uint64_t place, uint32_t step)
{
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = slotOf(place, mask);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.generation != generation_) {
            slot = Slot{place, step, generation_};
            ++count_;
            return {step, true};
        }
        if (slot.place == place) return {slot.step, false};
    }
}

void ReadPlaceTable::clear(size_t keepSlots)
{
    if (slots_.size() > keepSlots) {
        std::vector<Slot>().swap(slots_);
        generation_ = 1;
    } else if (count_ > 0 && ++generation_ == 0) {
        // After 2^32 clears every slot is marked free afresh, so none can look current.
        slots_.assign(slots_.size(), Slot());
        generation_ = 1;
    }
    count_ = 0;
}

void ReadPlaceTable::grow()
{
    std::vector<Slot> previous(slots_.empty() ? kFirstSlots : slots_.size() * 2);
    previous.swap(slots_);  // slots_ is now the larger table, every slot free
    const uint32_t current = generation_;
    generation_ = 1;
    count_ = 0;
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : previous) {
        if (slot.generation != current) continue;
        size_t i = slotOf(slot.place, mask);
        while (slots_[i].generation == generation_) i = (i + 1) & mask;
        slots_[i] = Slot{slot.place, slot.step, generation_};
        ++count_;
    }
}
