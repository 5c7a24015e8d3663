// A frame animation: pictures shown one after another, each for the same delay, the whole run
// repeated `loops` times. Played on a sprite by Animate.
//
// The animation retains its frames.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"

namespace engine {

class SpriteFrame;
class Texture;

class Animation : public Ref {
public:
    // Autoreleased. Null frames are left out.
    static Animation* create();
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame);
    // The whole picture of the file, through the texture cache; false (nothing added) when the
    // file cannot be loaded.
    bool addSpriteFrameWithFile(const std::string& fileName);
    // `rect` in texture pixels, origin at the top-left; false without a texture.
    bool addSpriteFrameWithTexture(Texture* texture, const Rect& rect);
    const std::vector<SpriteFrame*>& getFrames() const { return frames_; }

    // Seconds each frame shows; negative counts as 0.
    void setDelayPerUnit(float delay);
    float getDelayPerUnit() const { return delayPerUnit_; }
    // Runs of the whole sequence one Animate plays; at least 1.
    void setLoops(unsigned loops) { loops_ = loops > 0 ? loops : 1; }
    unsigned getLoops() const { return loops_; }
    // Seconds of one run (all frames once).
    float getDuration() const { return delayPerUnit_ * float(frames_.size()); }
    // Whether the sprite gets back the picture it had when the animation stops.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

private:
    Animation() = default;

    std::vector<SpriteFrame*> frames_;  // each retained
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace engine
