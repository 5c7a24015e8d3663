// Key codes as the platform layer reports them.
#pragma once

namespace engine {

enum class KeyCode : int {
    None = 0,
    // The phone's back key; Escape and Backspace on the desktop.
    Back = 6,
};

}  // namespace engine
