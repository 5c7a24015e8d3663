// What draws the renderer's commands: OpenGL ES, or the null back end for logic tests. The
// renderer hands over commands strictly in queue order.
#pragma once

#include <cstddef>
#include <functional>

#include "engine/render/RenderTypes.h"

namespace engine {

class Texture;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Around each outermost Renderer::render.
    virtual void beginFrame() {}
    virtual void endFrame() {}
    // Quads sharing one texture (null: untextured, vertex colour only) and one blend function.
    // The texture stays alive for the call; a back end that keeps its own copy of it checks the
    // texture's revision.
    virtual void drawQuads(Texture* texture, const BlendFunc& blend, const Quad* quads, size_t count) = 0;
    // Runs a custom command. A batching back end finishes its pending draws first, so the
    // function sees everything queued before it drawn.
    virtual void runCustom(const std::function<void()>& function) = 0;
};

}  // namespace engine
