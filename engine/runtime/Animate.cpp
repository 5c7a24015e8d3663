#include "engine/runtime/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Animation.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// Progress is a float ratio of elapsed time to duration, so a step that lands exactly on a frame
// boundary can come out a hair short of it; this much of a frame is forgiven.
constexpr float kBoundaryTolerance = 1e-3f;

}  // namespace

Animate* Animate::create(Animation* animation)
{
    if (animation == nullptr) return nullptr;
    auto* action = new Animate(animation);
    action->autorelease();
    return action;
}

Animate::Animate(Animation* animation)
    : ActionInterval(animation->getDuration() * float(animation->getLoops())),
      animation_(animation)
{
    animation_->retain();
}

Animate::~Animate()
{
    releaseOriginal();
    animation_->release();
}

void Animate::releaseOriginal()
{
    if (originalTexture_) originalTexture_->release();
    originalTexture_ = nullptr;
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    currentFrame_ = -1;
    releaseOriginal();
    sprite_ = dynamic_cast<Sprite*>(target);
    if (sprite_ == nullptr) {
        log("Animate: %s is not a sprite; the frame animation shows nothing",
            target ? target->getDescription().c_str() : "a null target");
        return;
    }
    originalTexture_ = sprite_->getTexture();
    if (originalTexture_) originalTexture_->retain();
    originalRect_ = sprite_->getTextureRect();
}

void Animate::stop()
{
    if (sprite_ && animation_->getRestoreOriginalFrame()) {
        sprite_->setTexture(originalTexture_);
        if (originalTexture_) sprite_->setTextureRect(originalRect_);
    }
    releaseOriginal();
    sprite_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float progress)
{
    const std::vector<SpriteFrame*>& frames = animation_->getFrames();
    if (sprite_ == nullptr || frames.empty()) return;
    int count = static_cast<int>(frames.size());
    int units = count * static_cast<int>(animation_->getLoops());
    int unit = static_cast<int>(std::floor(progress * float(units) + kBoundaryTolerance));
    int index = std::clamp(unit, 0, units - 1) % count;
    if (index == currentFrame_) return;
    currentFrame_ = index;
    sprite_->setSpriteFrame(frames[size_t(index)]);
}

}  // namespace engine
