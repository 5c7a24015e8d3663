// The OpenGL ES 2 back end: draws the renderer's quad batches with one shader (texture times
// premultiplied vertex colour; alpha-only textures and untextured quads have shaders of their own
// that give the same pixels), one draw call per batch, and carries out the render-state commands (targets, clear,
// clip, write mask, read-back).
//
// The screen shows the design space stretched over all its pixels in both directions (exact
// fit): design (0, 0) is its lower-left corner, design (width, height) the upper-right. A render
// target maps one point to one pixel instead. The screen is the default framebuffer, or a buffer of
// the back end's own that is copied to it for each swap (useScreenBuffer).
//
// Textures are uploaded when first drawn and again only when their revision changes; the GL copy
// hangs on the Texture as its back-end data and goes with it. Per frame the work is proportional
// to what was queued: nothing here walks the scene or the set of textures.
//
// The back end needs a current GL ES 2 context for its whole life, on the thread that uses it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Size.h"
#include "engine/render/GlProgramStore.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class Image;

class GlRenderBackend : public RenderBackend {
public:
    // Null, with a log line, when the design size has no area or the shaders or buffers cannot be
    // made (no current context). With a program file (and the context's function lookup), the
    // shader programs are made from the binaries kept there, and compiled and kept there when
    // missing or refused (see GlProgramStore).
    static std::unique_ptr<GlRenderBackend> create(const Size& designSize, int framebufferWidth, int framebufferHeight,
                                                   const std::string& programFile = {},
                                                   GlProgramStore::GetProcAddress getProcAddress = nullptr);
    ~GlRenderBackend() override;
    GlRenderBackend(const GlRenderBackend&) = delete;
    GlRenderBackend& operator=(const GlRenderBackend&) = delete;

    // The context has gone (a browser's WebGL context lost): every GL name this back end and the
    // textures' GL copies it made hold belongs to it, and none is deleted from now on, nor into
    // the context that may come in its place. Called before the back end is dropped; textures it
    // drew are uploaded anew by a back end made in the new context.
    void forgetContext();

    // The default framebuffer's size in pixels, after a window resize; takes effect at the next
    // frame (or at once outside a frame). The screen's own buffer is made again at that size,
    // holding nothing known: the next frame is to be drawn whole.
    void setFramebufferSize(int width, int height);
    int getFramebufferWidth() const { return framebufferWidth_; }
    int getFramebufferHeight() const { return framebufferHeight_; }
    void setDesignSize(const Size& designSize);
    const Size& getDesignSize() const { return designSize_; }

    // Draws to the screen, its clears included, keep to `rect` (design points, widened to whole
    // pixels and one more on each side) until it is set again; null lifts it. For a frame drawn
    // over the picture the last one left: what lies outside stays as it was. `keepUnderClears`:
    // the frame covers the clip with opaque pixels before anything else, so its clears of the
    // screen are left out.
    void setFrameClip(const Rect* rect, bool keepUnderClears = false);

    // The screen's own buffer: a framebuffer object of the default framebuffer's size and pixel
    // format, colour only (nothing here tests depth or stencil), that every draw to the screen goes
    // to; copyScreenToWindow puts it whole into the default framebuffer before a swap. A window's
    // buffers hold nothing known after a swap, this one keeps its pixels: over it a frame can be
    // drawn in part (setFrameClip). readPixels reads it, which is what the window is given. False,
    // with a log line, when it cannot be made; the screen stays the default framebuffer.
    // `rowsFromTop`: the buffer keeps its rows from the top, as a window system keeps a window's
    // (Mesa's, Android's), so that the copy is a plain one in memory and the rasterizer walks the
    // same rows as it would in the window itself; false where the window is itself a framebuffer
    // object (a WebGL canvas). Either way the copy gives the window the picture the right way up.
    bool useScreenBuffer(bool rowsFromTop = true);
    bool hasScreenBuffer() const { return screenFramebuffer_ != 0; }
    // Copies the screen's own buffer to the default framebuffer, pixel for pixel: a blit on GL ES
    // 3, else a quad of its texture sampled at texel centres. True without a buffer (the screen is
    // the default framebuffer already). False, with a log line, when the copy fails: the buffer is
    // given up, the screen is the default framebuffer from then on, and what that holds is
    // unknown, so the frame is to be drawn again whole.
    bool copyScreenToWindow();
    // Copies since the back end was made.
    size_t getScreenCopyCount() const { return screenCopies_; }

    // The still picture (see RenderBackend) lives in a texture of the screen's size and format,
    // copied to and from with a framebuffer blit of one pixel to one pixel. It needs GL ES
    // 3 (a blit) and a function lookup at create; otherwise nothing is kept. Only within a frame
    // clip on the screen.
    bool keepStillPicture(bool extend) override;
    bool restoreStillPicture() override;
    // Frames that put the still picture back, since the back end was made.
    size_t getStillRestoreCount() const { return stillRestores_; }

    void beginFrame() override;
    void endFrame() override;
    void drawQuads(Texture* texture, const BlendFunc& blend, const Quad* quads, size_t count) override;
    void runCustom(const std::function<void()>& function) override;

    void beginTarget(Texture* texture) override;
    void endTarget() override;
    void clear(const Color4F& color) override;
    void pushScissor(const Rect& rect) override;
    void popScissor() override;
    void setColorMask(bool red, bool green, bool blue, bool alpha) override;
    bool readPixels(int x, int y, int width, int height, uint8_t* rgba) override;
    // The rectangle as a picture (straight alpha, as Image holds it); empty when it cannot be
    // read. For screenshots: read before the frame is swapped away.
    Image readImage(int x, int y, int width, int height);

    // GL draw calls since the frame began (the last frame's once it has ended).
    size_t getDrawCallCount() const { return drawCalls_; }
    // Draws whose quads all sit on whole pixels at one texel a pixel, in a texture of
    // power-of-two sides, since the back end was made. They are sampled nearest, not linear:
    // every pixel centre falls exactly on a texel centre, where linear filtering reads that texel
    // alone, so the picture is the same for less work (llvmpipe: about a third less per pixel).
    size_t getNearestDrawCount() const { return nearestDraws_; }
    // Texture uploads (whole or repeated) since the back end was made.
    size_t getTextureUploadCount() const { return textureUploads_; }
    // Shader programs made from a stored binary rather than compiled.
    size_t getProgramsFromStore() const { return programsFromStore_; }

private:
    struct Target;
    struct Context;
    using BlitFramebuffer = void (*)(int, int, int, int, int, int, int, int, unsigned, unsigned);
    struct Program {
        unsigned id = 0;
        int projection = -1;  // the u_projection uniform
    };
    // The program of the shared vertex shader and a fragment shader, from the store or else
    // compiled (the vertex shader once, into `vertexShader`) and kept in it; an empty program,
    // with a log line, when it does not compile or link.
    Program makeProgram(GlProgramStore& store, unsigned& vertexShader, const char* fragmentSource, const char* name,
                        const char* vertexSource = nullptr);
    GlRenderBackend(const Size& designSize, int framebufferWidth, int framebufferHeight);
    bool init(const std::string& programFile, GlProgramStore::GetProcAddress getProcAddress);
    // Binds the texture's GL copy, uploading it first when missing or stale.
    unsigned bindTexture(Texture* texture);
    unsigned uploadTexture(Texture* texture);
    void applyTarget();
    void applyScissor();
    void applyBlend(const BlendFunc& blend);
    // Copies the frame clip's pixels between the screen and the still picture, unclipped.
    void blitFrameClip(unsigned from, unsigned to);
    // The format (GL_RGB, GL_RGBA or GL_BGRA_EXT, unsized) for a texture of the bound
    // framebuffer's pixels, so that a blit between the two can be a plain copy.
    static unsigned pixelFormatOfBoundFramebuffer();
    // (Re)makes the screen's own buffer at the screen's size; on failure, gives it up.
    bool makeScreenBuffer();
    void dropScreenBuffer(const char* why, unsigned status);
    void drawScreenQuad();
    // The rectangle of the current target in GL pixel rows (origin at GL's first row).
    void toGlBox(const Rect& rect, int box[4]) const;

    Size designSize_;
    int framebufferWidth_;
    int framebufferHeight_;
    std::shared_ptr<Context> context_;  // shared with every texture's GL copy
    Program rgbaProgram_;               // for RGBA textures
    Program alphaProgram_;              // for alpha-only textures
    Program colorProgram_;              // for untextured quads
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    std::vector<Target> targets_;  // [0] is the default framebuffer
    bool colorMask_[4] = {true, true, true, true};
    bool frameClipped_ = false;
    bool skipFrameClears_ = false;
    int frameClip_[4] = {0, 0, 0, 0};            // x, y, width, height in the screen's pixels
    BlitFramebuffer blitFramebuffer_ = nullptr;  // null: no still picture
    unsigned stillFramebuffer_ = 0;
    unsigned stillTexture_ = 0;
    int stillWidth_ = 0, stillHeight_ = 0;  // the texture's size
    bool stillKept_ = false;
    std::vector<std::array<int, 4>> stillBoxes_;  // what it holds, each as frameClip_
    size_t stillRestores_ = 0;
    unsigned screenFramebuffer_ = 0;  // the screen's own buffer; 0: the screen is the window's
    unsigned screenTexture_ = 0;
    bool screenRowsFromTop_ = true;
    Program copyProgram_;  // the copy as a quad, without a blit
    size_t screenCopies_ = 0;
    bool blendSet_ = false;
    BlendFunc blend_;
    size_t drawCalls_ = 0;
    size_t nearestDraws_ = 0;
    size_t textureUploads_ = 0;
    size_t programsFromStore_ = 0;
};

}  // namespace engine
