#include "ui/ZefaPixelReadNode.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"

ZefaPixelReadNode* ZefaPixelReadNode::create(const engine::Vec2& point, const engine::Size& size)
{
    auto* node = new ZefaPixelReadNode();
    node->setPoint(point);
    node->setSize(size);
    node->autorelease();
    return node;
}

std::string ZefaPixelReadNode::getDescription() const
{
    return "<ZefaPixelReadNode | tag = " + std::to_string(getTag()) + ">";
}

void ZefaPixelReadNode::setPoint(const engine::Vec2& point) { readPoint = point; }

void ZefaPixelReadNode::setSize(const engine::Size& size)
{
    readSize = size;
    double bytes = double(size.width) * double(size.height) * 4;
    pixelBuffer.assign(std::isfinite(bytes) && bytes > 0 ? size_t(bytes) : 0, 0);
}

void ZefaPixelReadNode::draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld)
{
    (void)nodeToWorld;
    drawRenderer_ = &renderer;
    readCommand = [this] { onDraw(); };
    // The node may be released before the renderer runs its queue.
    retain();
    std::shared_ptr<ZefaPixelReadNode> held(this, [](ZefaPixelReadNode* node) { node->release(); });
    renderer.addCustom([held] { held->readCommand(); });
}

void ZefaPixelReadNode::onDraw()
{
    if (!drawRenderer_) return;
    // Also keeps every value within the range of int.
    constexpr float kLimit = 1e9f;
    if (!(std::fabs(readPoint.x) < kLimit) || !(std::fabs(readPoint.y) < kLimit) || !(readSize.width >= 1)
        || !(readSize.height >= 1) || !(readSize.width < kLimit) || !(readSize.height < kLimit))
        return;
    int width = int(readSize.width);
    int height = int(readSize.height);
    if (double(width) * double(height) * 4 > double(pixelBuffer.size())) return;
    drawRenderer_->getBackend().readPixels(int(readPoint.x), int(readPoint.y), width, height, pixelBuffer.data());
}

uint8_t* ZefaPixelReadNode::getPixelColor() { return pixelBuffer.data(); }
