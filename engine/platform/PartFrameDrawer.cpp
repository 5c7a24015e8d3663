#include "engine/platform/PartFrameDrawer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Rect.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"

namespace engine {

PartFrameDrawer::Drawn PartFrameDrawer::draw(bool inPart, const std::function<void()>& queueScene)
{
    if (!inPart) {
        renderer_.render();
        return Drawn::Whole;
    }
    const Size& design = backend_->getDesignSize();
    const Rect screen(0, 0, design.width, design.height);
    const Renderer::FrameDamage damage = renderer_.takeFrameDamage(&screen);
    if (damage.whole) {
        renderer_.render();
        return Drawn::Whole;
    }
    if (!(damage.rect.size.width > 0 && damage.rect.size.height > 0)) {
        renderer_.clear();
        return Drawn::Nothing;
    }
    backend_->setFrameClip(&damage.rect, damage.opaqueUnder);
    renderer_.renderInPart();
    backend_->setFrameClip(nullptr);
    ++partsDrawn_;
    if (checking_) checkPart(queueScene);
    return Drawn::InPart;
}

void PartFrameDrawer::checkPart(const std::function<void()>& queueScene)
{
    const int width = backend_->getFramebufferWidth();
    const int height = backend_->getFramebufferHeight();
    std::vector<uint8_t> part(size_t(width) * size_t(height) * 4);
    std::vector<uint8_t> whole(part.size());
    if (part.empty() || !backend_->readPixels(0, 0, width, height, part.data())) return;
    // The whole draw is left on screen, so a difference does not carry into the next frames.
    queueScene();
    renderer_.render();
    if (!backend_->readPixels(0, 0, width, height, whole.data())) return;
    ++partsChecked_;
    const auto differs = std::mismatch(part.begin(), part.end(), whole.begin());
    if (differs.first == part.end()) return;
    ++partsDiffering_;
    const size_t pixel = size_t(differs.first - part.begin()) / 4;
    log("run loop: frame %u drawn in part differs from a whole draw at pixel (%zu, %zu) from the top left",
        Director::getInstance().getTotalFrames(), pixel % size_t(width), pixel / size_t(width));
}

}  // namespace engine
