#include "engine/base/WallClock.h"

#include <atomic>

namespace engine {
namespace {

std::atomic<bool> fixedClock{false};
std::atomic<time_t> fixedSeconds{0};

}  // namespace

time_t WallClock::now() { return fixedClock.load() ? fixedSeconds.load() : std::time(nullptr); }

void WallClock::setFixed(time_t seconds)
{
    fixedSeconds.store(seconds);
    fixedClock.store(true);
}

void WallClock::advance(time_t seconds) { fixedSeconds.fetch_add(seconds); }

void WallClock::useSystemTime() { fixedClock.store(false); }

bool WallClock::isFixed() { return fixedClock.load(); }

}  // namespace engine
