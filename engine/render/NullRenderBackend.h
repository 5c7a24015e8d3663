// A back end that draws nothing: it runs custom commands and keeps a record of the frame's draws,
// so scene logic runs and can be checked without a GL context.
#pragma once

#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

class NullRenderBackend : public RenderBackend {
public:
    struct Draw {
        Texture* texture;  // not retained: valid only while the frame's textures live
        BlendFunc blend;
        std::vector<Quad> quads;
    };

    void beginFrame() override;
    void endFrame() override;
    void drawQuads(Texture* texture, const BlendFunc& blend, const Quad* quads, size_t count) override;
    void runCustom(const std::function<void()>& function) override;

    // The draws of the current (or last finished) frame, in order.
    const std::vector<Draw>& getDraws() const { return draws_; }
    size_t getFrameCount() const { return frames_; }
    size_t getDrawCallCount() const { return draws_.size(); }
    size_t getQuadCount() const { return quads_; }
    size_t getCustomCommandCount() const { return customs_; }

private:
    std::vector<Draw> draws_;
    size_t frames_ = 0;
    size_t quads_ = 0;    // this frame's
    size_t customs_ = 0;  // this frame's
};

}  // namespace engine
