#include "engine/render/NullRenderBackend.h"

namespace engine {

void NullRenderBackend::beginFrame()
{
    draws_.clear();
    quads_ = 0;
    customs_ = 0;
}

void NullRenderBackend::endFrame() { ++frames_; }

void NullRenderBackend::drawQuads(Texture* texture, const BlendFunc& blend, const Quad* quads, size_t count)
{
    draws_.push_back({texture, blend, std::vector<Quad>(quads, quads + count)});
    quads_ += count;
}

void NullRenderBackend::runCustom(const std::function<void()>& function)
{
    ++customs_;
    if (function) function();
}

}  // namespace engine
