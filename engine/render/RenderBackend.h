// What draws the renderer's commands: OpenGL ES, or the null back end for logic tests. The
// renderer hands over commands strictly in queue order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/base/Color.h"
#include "engine/base/Rect.h"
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

    // Render state, changed in queue order: call these from inside a custom command. A back end
    // without the feature ignores the call (the null back end draws nothing anyway).
    //
    // Draws that follow go into `texture`, one point per pixel with the origin at its lower left,
    // until the matching endTarget; targets nest. The texture is retained meanwhile. Its picture
    // then lives on the back end: drawing the texture shows it, its CPU-side pixels stay as they
    // were (and replace the picture if they are updated).
    virtual void beginTarget(Texture* texture) { (void)texture; }
    virtual void endTarget() {}
    // Fills the whole current target, all four channels, whatever the clip and the write mask.
    virtual void clear(const Color4F& color) { (void)color; }
    // Clips the draws that follow to `rect` (points of the current target), within the clip
    // already in force; popScissor restores that clip. Each target keeps its own clip.
    virtual void pushScissor(const Rect& rect) { (void)rect; }
    virtual void popScissor() {}
    // Which channels the draws that follow write; every frame starts with all four.
    virtual void setColorMask(bool red, bool green, bool blue, bool alpha)
    {
        (void)red, (void)green, (void)blue, (void)alpha;
    }
    // The still picture, for a frame drawn in part over the last one: keepStillPicture copies
    // aside the screen's pixels within the part being drawn, as the draws so far have left them;
    // restoreStillPicture puts them back in a later frame's part in place of drawing again what
    // made them, and is false, with nothing done, unless the picture kept covers that part.
    // `extend`: the pixels kept before came from the same draws, so what they cover stays kept
    // beside the new part. Exact: the pixels are copied as they are. A back end without the
    // feature keeps nothing.
    virtual bool keepStillPicture(bool extend)
    {
        (void)extend;
        return false;
    }
    virtual bool restoreStillPicture() { return false; }
    // Copies the pixels of the rectangle (whole pixels of the current target, origin at its lower
    // left) into `rgba`, width x height x 4 bytes, premultiplied, top row first. Pixels outside
    // the target read as zero. False, with the buffer untouched, when the back end cannot read.
    virtual bool readPixels(int x, int y, int width, int height, uint8_t* rgba)
    {
        (void)x, (void)y, (void)width, (void)height, (void)rgba;
        return false;
    }
};

}  // namespace engine
