// Draws each changed frame of a run loop: where it differs from the last frame drawn, over the
// picture that frame left (Renderer::takeFrameDamage and renderInPart, within the GL back end's
// frame clip), when the screen keeps its picture between frames; whole otherwise. With checking
// on, a frame drawn in part is read back and set against a whole draw of the same scene, which is
// left on screen, and a frame that differs is logged and counted.
//
// The desktop loop and the browser page's loop draw their frames through one.
#pragma once

#include <functional>

namespace engine {

class GlRenderBackend;
class Renderer;

class PartFrameDrawer {
public:
    PartFrameDrawer(Renderer& renderer, GlRenderBackend& backend) : renderer_(renderer), backend_(&backend) {}

    // The back end the renderer draws with now, after Renderer::replaceBackend.
    void setBackend(GlRenderBackend& backend) { backend_ = &backend; }

    void setChecking(bool checking) { checking_ = checking; }

    enum class Drawn {
        Nothing,  // the queued frame draws as the last one did: the picture there is the frame
        Whole,
        InPart,
    };
    // Draws the frame in the renderer's queue, which `queueScene` queued (and queues again for a
    // check); in part only when `inPart` (the screen kept the last frame's picture). Empties the
    // queue.
    Drawn draw(bool inPart, const std::function<void()>& queueScene);

    // Frames drawn in part; of these, with checking on, the ones compared with a whole draw and
    // the ones that differed from it.
    unsigned long getPartsDrawn() const { return partsDrawn_; }
    unsigned long getPartsChecked() const { return partsChecked_; }
    unsigned long getPartsDiffering() const { return partsDiffering_; }

private:
    void checkPart(const std::function<void()>& queueScene);

    Renderer& renderer_;
    GlRenderBackend* backend_;
    bool checking_ = false;
    unsigned long partsDrawn_ = 0;
    unsigned long partsChecked_ = 0;
    unsigned long partsDiffering_ = 0;
};

}  // namespace engine
