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
        if (slot.place == place) return {slot.step, false};
        if (slot.place == kNoPlace) {
            slot.place = place;
            slot.step = step;
            ++count_;
            return {step, true};
        }
    }
}

void ReadPlaceTable::clear(size_t keepSlots)
{
    if (slots_.size() > keepSlots) {
        std::vector<Slot>().swap(slots_);
    } else if (count_ > 0) {
        slots_.assign(slots_.size(), Slot());
    }
    count_ = 0;
}

void ReadPlaceTable::grow()
{
    std::vector<Slot> previous(slots_.empty() ? kFirstSlots : slots_.size() * 2);
    previous.swap(slots_);  // slots_ is now the larger table, empty
    count_ = 0;
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : previous) {
        if (slot.place == kNoPlace) continue;
        size_t i = slotOf(slot.place, mask);
        while (slots_[i].place != kNoPlace) i = (i + 1) & mask;
        slots_[i] = slot;
        ++count_;
    }
}
