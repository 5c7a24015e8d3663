// A node that reads a rectangle of the current render target back when the renderer reaches it:
// visited after the nodes it should see (inside an off-screen target), it tells which pixels they
// drew. The pixels are RGBA8, premultiplied, top row first.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {
class Renderer;
}  // namespace engine

class ZefaPixelReadNode : public engine::Node {
public:
    // Autoreleased: reads the rectangle of `size` pixels whose lower-left corner is `point`.
    static ZefaPixelReadNode* create(const engine::Vec2& point, const engine::Size& size);

    std::string getDescription() const override;

    void setPoint(const engine::Vec2& point);
    // Makes a new, zeroed buffer for the rectangle (a negative area holds nothing).
    void setSize(const engine::Size& size);

    // Queues the read; the queued command keeps the node alive until it has run.
    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override;
    // Reads the rectangle (corner and sides cut to whole pixels) from the target current in the
    // renderer of the last draw step. Pixels outside the target read as zero; a rectangle the
    // buffer cannot hold is not read.
    void onDraw();
    // width x height x 4 bytes, as last read (zero until then).
    uint8_t* getPixelColor();

protected:
    ZefaPixelReadNode() = default;

private:
    std::function<void()> readCommand;
    engine::Vec2 readPoint;
    engine::Size readSize;
    std::vector<uint8_t> pixelBuffer;
    engine::Renderer* drawRenderer_ = nullptr;  // borrowed: the renderer running readCommand
};
