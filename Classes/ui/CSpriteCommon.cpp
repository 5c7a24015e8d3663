#include "ui/CSpriteCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Rect.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Animate.h"
#include "engine/runtime/Animation.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/RepeatForever.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "text/StringFunctions.h"
#include "ui/ZefaPixelReadNode.h"

using engine::Control;
using engine::ProgressTimer;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// Points to pixels in the off-screen pictures: their pixels are design points.
constexpr float kContentScaleFactor = 1;
const engine::Color4F kTransparent{0, 0, 0, 0};

// A picture of the window (design) size, placed at the window's centre.
engine::RenderTexture* createWindowPicture()
{
    Size window = engine::Director::getInstance().getWinSize();
    engine::RenderTexture* picture = engine::RenderTexture::create(int(window.width), int(window.height));
    if (picture) picture->setPosition(window.width / 2, window.height / 2);
    return picture;
}

void queueColorMask(engine::Renderer& renderer, bool red, bool green, bool blue, bool alpha)
{
    engine::RenderBackend* backend = &renderer.getBackend();
    renderer.addCustom([=] { backend->setColorMask(red, green, blue, alpha); });
}

// Draws the sprite through `parentToWorld` alone into a cleared picture and tells whether the
// pixel at `point` has any colour.
bool hasColorAt(engine::Sprite* sprite, const Vec2& point, const engine::AffineTransform& parentToWorld)
{
    engine::Renderer* renderer = engine::Renderer::getCurrent();
    if (!sprite || !renderer) return false;
    ZefaPixelReadNode* reader = ZefaPixelReadNode::create(point, Size(1, 1));
    engine::RenderTexture* picture = createWindowPicture();
    if (!picture) return false;
    picture->beginWithClear(*renderer, kTransparent);
    sprite->visit(*renderer, parentToWorld);
    reader->visit(*renderer, engine::AffineTransform::identity());
    picture->end(*renderer);
    renderer->render();
    const uint8_t* pixel = reader->getPixelColor();
    return pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0;
}

ProgressTimer* createBar(const char* file)
{
    engine::Sprite* sprite = file ? engine::Sprite::create(file) : nullptr;
    if (!sprite) return nullptr;
    return ProgressTimer::create(sprite);
}

ProgressTimer* createBottomUpBar(const char* file, const Vec2& position, float percentage)
{
    ProgressTimer* bar = createBar(file);
    if (!bar) return nullptr;
    bar->setPosition(position);
    bar->setType(ProgressTimer::Type::Bar);
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(0, 1));
    bar->setScale(1.0f);
    bar->setPercentage(percentage);
    return bar;
}

bool containsPoint(const Vec2& point, const engine::Node& node, Size size)
{
    float width = size.width * node.getScaleX();
    float height = size.height * node.getScaleY();
    const Vec2& anchor = node.getAnchorPoint();
    float left = node.getPositionX() - width * anchor.x;
    float bottom = node.getPositionY() - height * anchor.y;
    float right = left + width;
    float top = bottom + height;
    // A negative scale mirrors the rectangle; it still covers the same span.
    if (right < left) std::swap(left, right);
    if (top < bottom) std::swap(bottom, top);
    return point.x >= left && point.x <= right && point.y >= bottom && point.y <= top;
}

// printf(format, number) without a length limit.
std::string formatFileName(const char* format, int32_t number)
{
    int length = std::snprintf(nullptr, 0, format, number);
    if (length < 0) return std::string();
    std::vector<char> buffer(size_t(length) + 1);
    std::snprintf(buffer.data(), buffer.size(), format, number);
    return std::string(buffer.data(), size_t(length));
}

}  // namespace

void CSpriteCommon::setButtonString(engine::ControlButton* button, std::string title)
{
    if (!button) return;
    for (Control::State state : {Control::State::Normal, Control::State::Highlighted, Control::State::Selected}) {
        button->setTitleForState(ShiftJisToUTF8(title.c_str()), state);
    }
}

void CSpriteCommon::setButtonSprite(engine::ControlButton* button, std::string file)
{
    if (!button) return;
    for (Control::State state : {Control::State::Normal, Control::State::Selected, Control::State::Highlighted}) {
        engine::Scale9Sprite* background = engine::Scale9Sprite::create(file);
        if (!background) {
            engine::log("CSpriteCommon: cannot load %s, the button keeps its background", file.c_str());
            return;
        }
        button->setBackgroundSpriteForState(background, state);
    }
}

ProgressTimer* CSpriteCommon::createProgressBarLeftToRight(const char* file, const Vec2& position, float percentage)
{
    ProgressTimer* bar = createBar(file);
    if (!bar) return nullptr;
    bar->setType(ProgressTimer::Type::Bar);
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPosition(position);
    bar->setScale(1.0f);
    bar->setPercentage(percentage);
    return bar;
}

ProgressTimer* CSpriteCommon::createProgressBarUpToDown(const char* file, const Vec2& position, float percentage)
{
    return createBottomUpBar(file, position, percentage);
}

ProgressTimer* CSpriteCommon::createProgressBarDownToUp(const char* file, const Vec2& position, float percentage)
{
    return createBottomUpBar(file, position, percentage);
}

bool CSpriteCommon::checkSpriteRect(const Vec2& point, engine::Sprite* sprite)
{
    if (!sprite || !sprite->getTexture()) return false;
    return containsPoint(point, *sprite, sprite->getTexture()->getContentSize());
}

bool CSpriteCommon::checkSpriteRect(const Vec2& point, engine::ControlButton* button)
{
    return button && containsPoint(point, *button, button->getContentSize());
}

bool CSpriteCommon::checkSpriteRect(const Vec2& point, engine::Node* node)
{
    return node && containsPoint(point, *node, node->getContentSize());
}

bool CSpriteCommon::checkSpriteRect(const Vec2& point, engine::Layer* layer)
{
    return layer && containsPoint(point, *layer, layer->getContentSize());
}

void CSpriteCommon::createAnimationInit(engine::Animation** animation, int32_t first, int32_t last, const char* format,
                                        float secondsPerFrame)
{
    if (!animation) return;
    engine::Animation* frames = engine::Animation::create();
    frames->setDelayPerUnit(secondsPerFrame);
    // A 64-bit counter, so a last number of INT32_MAX still ends the loop.
    for (int64_t number = first; format && number <= last; ++number) {
        std::string fileName = formatFileName(format, int32_t(number));
        engine::Texture* texture = engine::TextureCache::getInstance().addImage(fileName);
        if (!texture) continue;
        frames->addSpriteFrame(engine::SpriteFrame::create(texture));
    }
    *animation = frames;
}

void CSpriteCommon::createAnimationInit(engine::Animation** animation, bool horizontal, const Size& frameSize,
                                        int32_t lastIndex, const char* file, float secondsPerFrame)
{
    if (!animation) return;
    engine::Animation* frames = engine::Animation::create();
    frames->setDelayPerUnit(secondsPerFrame);
    engine::Texture* texture = file ? engine::TextureCache::getInstance().addImage(file) : nullptr;
    if (texture && frameSize.width > 0 && frameSize.height > 0) {
        Size whole = texture->getContentSize();
        Vec2 offset(0, 0);
        for (int64_t index = 0; index <= lastIndex; ++index) {
            Rect rect(offset.x, offset.y, frameSize.width, frameSize.height);
            if (rect.getMaxX() > whole.width || rect.getMaxY() > whole.height) {
                engine::log("CSpriteCommon: %s holds only %lld frames of %gx%g; the animation gets those", file,
                            static_cast<long long>(index), double(frameSize.width), double(frameSize.height));
                break;
            }
            frames->addSpriteFrameWithTexture(texture, rect);
            if (horizontal) {
                offset.x += frameSize.width;
            } else {
                offset.y += frameSize.height;
            }
        }
    }
    *animation = frames;
}

void CSpriteCommon::createAnimation(engine::Animation* animation, engine::Node* node, int32_t tag, bool runNow,
                                    bool repeat)
{
    if (!node) return;
    engine::Animate* animate = engine::Animate::create(animation);
    if (!animate) return;
    animate->setTag(tag);
    if (!runNow) {
        engine::Director::getInstance().getActionManager().addAction(animate, node, true);
        return;
    }
    if (repeat) {
        engine::RepeatForever* forever = engine::RepeatForever::create(animate);
        forever->setTag(tag);
        node->runAction(forever);
    } else {
        node->runAction(animate);
    }
}

bool CSpriteCommon::collideAtPoint(engine::Sprite* sprite, const engine::Vec2& point)
{
    return hasColorAt(sprite, point, engine::AffineTransform::identity());
}

bool CSpriteCommon::collideAtPoint3D(engine::Sprite* sprite3D, const engine::Vec2& point)
{
    if (!sprite3D) return false;
    engine::Node* parent = sprite3D->getParent();
    return hasColorAt(sprite3D, point,
                      parent ? parent->getNodeToWorldTransform() : engine::AffineTransform::identity());
}

bool CSpriteCommon::areSpritesColliding(engine::Sprite* a, engine::Sprite* b, bool pixelPerfect)
{
    return areSpritesColliding(static_cast<engine::Node*>(a), static_cast<engine::Node*>(b), pixelPerfect);
}

bool CSpriteCommon::areSpritesColliding(engine::Node* a, engine::Node* b, bool pixelPerfect)
{
    if (!a || !b) return false;
    Rect boxA = a->getBoundingBox();
    Rect boxB = b->getBoundingBox();
    if (!boxA.intersectsRect(boxB)) return false;
    if (!pixelPerfect) return true;

    float x, width, y, height;
    if (boxA.getMaxX() > boxB.getMinX()) {
        x = boxB.getMinX();
        width = boxA.getMaxX() - boxB.getMinX();
    } else {
        x = boxA.getMinX();
        width = boxB.getMaxX() - boxA.getMinX();
    }
    if (boxA.getMinY() < boxB.getMaxY()) {
        y = boxA.getMinY();
        height = boxB.getMaxY() - boxA.getMinY();
    } else {
        y = boxB.getMinY();
        height = boxA.getMaxY() - boxB.getMinY();
    }
    x *= kContentScaleFactor;
    y *= kContentScaleFactor;
    width *= kContentScaleFactor;
    height *= kContentScaleFactor;

    // Only the part on the picture can hold drawn pixels. Keeping to it also keeps the cut to
    // whole pixels away from negative values and the buffer to the picture's size.
    Size window = engine::Director::getInstance().getWinSize();
    float left = std::max(x, 0.0f);
    float right = std::min(x + width, std::floor(window.width));
    float bottom = std::max(y, 0.0f);
    float top = std::min(y + height, std::floor(window.height));
    if (!(right > left) || !(top > bottom)) return false;
    auto readX = unsigned(left);
    auto readY = unsigned(bottom);
    auto readWidth = unsigned(right - left);
    auto readHeight = unsigned(top - bottom);
    size_t count = size_t(readWidth) * size_t(readHeight);
    if (count == 0) return false;

    engine::Renderer* renderer = engine::Renderer::getCurrent();
    if (!renderer) return false;
    ZefaPixelReadNode* reader =
        ZefaPixelReadNode::create(Vec2(float(readX), float(readY)), Size(float(readWidth), float(readHeight)));
    engine::RenderTexture* picture = createWindowPicture();
    if (!picture) return false;
    picture->beginWithClear(*renderer, kTransparent);
    queueColorMask(*renderer, true, false, false, true);
    a->visit(*renderer, engine::AffineTransform::identity());
    queueColorMask(*renderer, false, true, false, true);
    b->visit(*renderer, engine::AffineTransform::identity());
    reader->visit(*renderer, engine::AffineTransform::identity());
    queueColorMask(*renderer, true, true, true, true);
    picture->end(*renderer);
    renderer->render();

    static_assert(sizeof(engine::Color4B) == 4, "a colour is the four bytes read per pixel");
    std::vector<engine::Color4B> colors(count);
    std::memcpy(colors.data(), reader->getPixelColor(), count * sizeof(engine::Color4B));
    for (const engine::Color4B& color : colors) {
        engine::log("Pixel color: %d, %d, %d", color.r, color.g, color.b);
        if (color.r != 0 && color.g != 0) return true;
    }
    return false;
}
