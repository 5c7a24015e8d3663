// What the headless driver needs of a run loop: frames stepped one at a time, a frame drawn on
// demand and read back. The desktop loop and the browser page's loop both give it.
#pragma once

#include "engine/render/Image.h"

namespace engine {

class FrameLoop {
public:
    static constexpr float kFrameSeconds = 1.0f / 60;

    virtual ~FrameLoop() = default;
    // One main-loop step of `dt`, then the running scene is drawn if anything that shows changed
    // since the last frame drawn. True when a frame was drawn.
    virtual bool step(float dt) = 0;
    // Clears the frame and draws the running scene into it, changed or not.
    virtual void draw() = 0;
    // The frame drawn last, read back at the drawable's size; empty when it cannot be read.
    virtual Image readFrame() = 0;
    // True once the process is ending: no more frames are to be run.
    virtual bool stopRequested() const = 0;
};

}  // namespace engine
