// The renderer: nodes queue commands while the scene is visited, and render() hands them to the
// back end in queue order. Adjacent quads with the same texture and blend function go out as one
// draw call.
//
// Clears and clips queued through addClear and addPushScissor are commands the renderer
// understands; with them it can tell which part of the screen a frame changes (takeFrameDamage).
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
    // Draws with `backend` from now on and hands back the back end it drew with (whose GL context
    // has gone, say). Between frames only (null, with nothing changed, inside render()). The
    // queued commands are dropped, since custom ones may hold the old back end, and the kept frame
    // is forgotten: nothing is known of the new back end's screen.
    std::unique_ptr<RenderBackend> replaceBackend(std::unique_ptr<RenderBackend> backend);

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
    // Output pixels per design point along each axis, as setViewScale was given them (1 unless
    // set): what a node rounds to when it places something on whole pixels.
    void setPixelScale(const Vec2& pixelsPerPoint) { pixelScale_ = pixelsPerPoint; }
    const Vec2& getPixelScale() const { return pixelScale_; }

    // The queue retains the texture until the command has run (or is dropped).
    void addQuads(Texture* texture, const Quad* quads, size_t count, const BlendFunc& blend = blend::premultiplied);
    // What the renderer cannot see into: a frame holding one is drawn whole.
    void addCustom(std::function<void()> function);
    // The back end's clear of the whole target, and its clip (design points, within the clip in
    // force), as commands whose effect the renderer knows.
    void addClear(const Color4F& color);
    void addPushScissor(const Rect& rect);
    void addPopScissor();

    // The part of the screen in which the queued frame can differ from the one kept last: the
    // bounds of every quad that is not drawn alike in both (its place in the order, texture and
    // revision, blend, vertices and clip), taken in both frames and cut to their clips. A pixel
    // outside it is covered by the same quads in the same order in both frames, so it comes out
    // the same. Whole when nothing is kept, when either frame holds a custom command, or when a
    // clear differs. The queued frame is kept for the next call.
    // `cover`, if given, is the screen: opaqueUnder tells whether the queued frame first draws
    // (after its clears) one opaque quad over all of it, which leaves nothing of a clear to see.
    struct FrameDamage {
        bool whole = true;
        Rect rect;  // when not whole; empty: nothing differs
        bool opaqueUnder = false;
    };
    FrameDamage takeFrameDamage(const Rect* cover = nullptr);
    // The next takeFrameDamage is whole (the picture on screen is lost or stale).
    void forgetKeptFrame()
    {
        keptValid_ = false;
        stillKept_ = false;
    }

    // Runs and empties the queue. The outermost call is one frame for the back end.
    void render();
    // render() for a frame takeFrameDamage found not whole, drawn by a back end clipped to the
    // damage over the last frame's picture. The frame's leading elements that draw as the last
    // frame's did (a background and the panels under moving text, say) make the still picture:
    // the back end keeps their pixels once, and a later frame that starts with the same elements
    // has them put back instead of drawing them again. Same pixels as render().
    void renderInPart();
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
        enum class Kind { Quads, Custom, Clear, PushScissor, PopScissor } kind;
        Texture* texture;  // retained; Quads only
        BlendFunc blend;
        size_t firstQuad;  // into the queue's quad list
        size_t quadCount;
        std::function<void()> function;  // Custom only
        Rect rect;                       // PushScissor only
        Color4F color;                   // Clear only
    };
    // One step of a frame as takeFrameDamage compares it: a quad with what it is drawn with, or
    // a clear, or a change of clip; `clip` is the clip in force after it.
    struct FrameElement {
        Command::Kind kind;
        bool clipped;
        BlendFunc blend;
        const Texture* texture;
        uint64_t revision;
        Rect clip;
        Quad quad;
        Color4F color;
        bool operator==(const FrameElement& other) const;
    };
    static uint64_t hashElement(const FrameElement& element);
    static bool coversOpaque(const FrameElement& element, const Rect& cover);
    // The queue as elements; false when it holds a custom command.
    bool queuedElements(std::vector<FrameElement>& elements) const;
    static void releaseTextures(std::vector<Command>& commands);
    // Runs and empties the queue, leaving out the quads and clears of its first `skip` elements
    // (their clips still apply), and asking the back end to keep the still picture once the
    // first `keepAt` elements have run (0: never).
    void run(size_t skip, size_t keepAt);
    // The blend the back end is given: opaque where the command's blend would come to the same.
    static BlendFunc drawnBlend(const Command& command, const Quad* quads);

    static Renderer* current_;

    std::unique_ptr<RenderBackend> backend_;
    std::vector<Command> commands_;
    std::vector<Quad> quads_;
    int depth_ = 0;                   // nesting of render() calls
    std::vector<FrameElement> kept_;  // the frame takeFrameDamage kept last
    std::vector<FrameElement> next_;  // storage reused for the frame compared with it
    bool keptValid_ = false;
    size_t keptHead_ = 0;          // leading elements the kept frame shares with the one before
    size_t keptCommandCount_ = 0;  // the queue's length when it was kept
    // The elements whose pixels the back end keeps as the still picture.
    std::vector<FrameElement> still_;
    bool stillKept_ = false;
    bool extendStill_ = false;                    // for the back end's keepStillPicture in this run
    std::vector<bool> pairedNow_, pairedBefore_;  // scratch of takeFrameDamage
    float textScale_ = 1;
    Vec2 pixelScale_{1, 1};
};

}  // namespace engine
