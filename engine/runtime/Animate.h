// Plays an Animation on a sprite: over the animation's duration (times its loops) the sprite
// shows each frame in turn for the frame delay; the last frame stays when it ends, unless the
// animation restores the original picture. On a target that is not a Sprite it does nothing
// (logged once at start). The duration is fixed when the action is made: frames added to the
// animation later are shown within it.
//
// The action retains its animation.
#pragma once

#include "engine/base/Rect.h"
#include "engine/runtime/ActionInterval.h"

namespace engine {

class Animation;
class Sprite;
class Texture;

class Animate : public ActionInterval {
public:
    // Autoreleased; null without an animation.
    static Animate* create(Animation* animation);
    ~Animate() override;

    Animation* getAnimation() const { return animation_; }
    // Index into the animation's frames of the frame shown last; -1 before the first.
    int getCurrentFrameIndex() const { return currentFrame_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;

protected:
    explicit Animate(Animation* animation);

private:
    void releaseOriginal();

    Animation* animation_;                // retained
    Sprite* sprite_ = nullptr;            // the target when it is a sprite; borrowed
    Texture* originalTexture_ = nullptr;  // retained while running, for restoring
    Rect originalRect_;
    int currentFrame_ = -1;
};

}  // namespace engine
