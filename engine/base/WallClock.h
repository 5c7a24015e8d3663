// The wall clock in whole seconds since the epoch. Production reads time(); tests and the
// headless driver fix it and move it by hand.
#pragma once

#include <ctime>

namespace engine {

class WallClock {
public:
    static time_t now();
    // From now on the clock reads `seconds` until moved or released.
    static void setFixed(time_t seconds);
    // Moves a fixed clock forward; does nothing to the system clock.
    static void advance(time_t seconds);
    static void useSystemTime();
    static bool isFixed();
};

}  // namespace engine
