#include "engine/runtime/Animation.h"

#include <algorithm>

#include "engine/render/SpriteFrame.h"

namespace engine {

Animation* Animation::create()
{
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops)
{
    Animation* animation = create();
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->setDelayPerUnit(delayPerUnit);
    animation->setLoops(loops);
    return animation;
}

Animation::~Animation()
{
    for (SpriteFrame* frame : frames_) frame->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    if (frame == nullptr) return;
    frame->retain();
    frames_.push_back(frame);
}

bool Animation::addSpriteFrameWithFile(const std::string& fileName)
{
    SpriteFrame* frame = SpriteFrame::create(fileName);
    addSpriteFrame(frame);
    return frame != nullptr;
}

bool Animation::addSpriteFrameWithTexture(Texture* texture, const Rect& rect)
{
    SpriteFrame* frame = SpriteFrame::create(texture, rect);
    addSpriteFrame(frame);
    return frame != nullptr;
}

void Animation::setDelayPerUnit(float delay) { delayPerUnit_ = std::max(0.0f, delay); }

}  // namespace engine
