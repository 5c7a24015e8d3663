// The renderer: nodes queue commands while the scene is visited, and render() hands them to the
// back end in queue order. Adjacent quads with the same texture and blend function go out as one
// draw call.
//
// A custom command may itself queue commands and call render() (to draw into a render target):
// that inner render() runs just the commands queued since the custom command started. Commands
// queued by a custom command without an inner render() wait for the next render().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class Texture;

class Renderer {
public:
    explicit Renderer(std::unique_ptr<RenderBackend> backend);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    RenderBackend& getBackend() const { return *backend_; }

    // The renderer of the running frame loop, for code that draws on demand outside the frame
    // (off-screen pictures read back at once); null while no loop has set one. Whoever runs the
    // frames sets it; a renderer that goes away clears it.
    static Renderer* getCurrent() { return current_; }
    static void setCurrent(Renderer* renderer) { current_ = renderer; }

    // Output pixels per design point that text is rasterised for. setViewScale takes the view's
    // scale along each axis (exact fit stretches them apart) and keeps the larger one, rounded up
    // to a sixteenth: neither axis ever magnifies a glyph bitmap, and resizing a window through
    // every pixel width does not make a font size per width. 1 unless set.
    void setViewScale(float scaleX, float scaleY);
    // Set directly around drawing into a target of one pixel per point.
    void setTextScale(float pixelsPerPoint) { textScale_ = pixelsPerPoint; }
    float getTextScale() const { return textScale_; }

    // The queue retains the texture until the command has run (or is dropped).
    void addQuads(Texture* texture, const Quad* quads, size_t count, const BlendFunc& blend = blend::premultiplied);
    void addCustom(std::function<void()> function);

    // Runs and empties the queue. The outermost call is one frame for the back end.
    void render();
    // Drops the queued commands without running them.
    void clear();
    size_t getQueuedCommandCount() const { return commands_.size(); }
    // A hash of what the queue would draw: every quad's vertices, each run's texture (with its
    // revision) and blend function, and where custom commands stand. Two queues that hash alike
    // draw alike (up to what custom commands do), which lets a frame loop check that a frame it
    // skipped would have shown nothing new.
    uint64_t getQueueFingerprint() const;

private:
    struct Command {
        enum class Kind { Quads, Custom } kind;
        Texture* texture;  // retained; Quads only
        BlendFunc blend;
        size_t firstQuad;  // into the queue's quad list
        size_t quadCount;
        std::function<void()> function;  // Custom only
    };
    static void releaseTextures(std::vector<Command>& commands);

    static Renderer* current_;

    std::unique_ptr<RenderBackend> backend_;
    std::vector<Command> commands_;
    std::vector<Quad> quads_;
    int depth_ = 0;  // nesting of render() calls
    float textScale_ = 1;
};

}  // namespace engine
