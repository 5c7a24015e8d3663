// The display the engine draws on, as the game sees it: the frame (the drawing surface's size in
// pixels, given by the platform that made the surface) and the design resolution the game lays
// everything out in, with the policy that maps the design area onto the frame.
//
// The platform makes the view together with its surface; the newest live view is the current one.
// Engine thread only.
#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

enum class ResolutionPolicy {
    // The design area covers the whole frame, stretched along each axis on its own: no borders,
    // the design's aspect ratio is not kept.
    ExactFit,
};

class DisplayView {
public:
    // The design resolution starts equal to the frame.
    explicit DisplayView(const Size& frameSize);
    ~DisplayView();
    DisplayView(const DisplayView&) = delete;
    DisplayView& operator=(const DisplayView&) = delete;

    // Null when no platform surface exists.
    static DisplayView* getCurrent();

    const Size& getFrameSize() const { return frameSize_; }
    // The surface was resized; the design resolution stays.
    void setFrameSize(const Size& frameSize) { frameSize_ = frameSize; }

    // Also makes it the director's design size. A size without area is refused (logged).
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // Frame pixels per design point along each axis.
    float getScaleX() const;
    float getScaleY() const;
    // A frame position (pixels, origin top left, y down) as a design point (origin bottom left,
    // y up).
    Vec2 frameToDesign(const Vec2& framePoint) const;

    // The frame statistics overlay (frame rate, draw calls); off unless asked for.
    void setDisplayStats(bool shown) { displayStats_ = shown; }
    bool isDisplayStats() const { return displayStats_; }

private:
    Size frameSize_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    bool displayStats_ = false;
};

}  // namespace engine
