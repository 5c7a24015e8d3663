#include "engine/render/SpriteFrame.h"

#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect)
{
    if (texture == nullptr) return nullptr;
    auto* frame = new SpriteFrame(texture, rect);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(Texture* texture)
{
    if (texture == nullptr) return nullptr;
    return create(texture, Rect(Vec2(), texture->getContentSize()));
}

SpriteFrame* SpriteFrame::create(const std::string& fileName)
{
    return create(TextureCache::getInstance().addImage(fileName));
}

SpriteFrame* SpriteFrame::create(const std::string& fileName, const Rect& rect)
{
    return create(TextureCache::getInstance().addImage(fileName), rect);
}

SpriteFrame::SpriteFrame(Texture* texture, const Rect& rect) : texture_(texture), rect_(rect) { texture_->retain(); }

SpriteFrame::~SpriteFrame() { texture_->release(); }

}  // namespace engine
