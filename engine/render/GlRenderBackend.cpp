#include "engine/render/GlRenderBackend.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

// GL ES 3 names, for the framebuffer blit looked up at run time.
#ifndef GL_READ_FRAMEBUFFER
#define GL_READ_FRAMEBUFFER 0x8CA8
#endif
#ifndef GL_DRAW_FRAMEBUFFER
#define GL_DRAW_FRAMEBUFFER 0x8CA9
#endif
#ifndef GL_RGBA8
#define GL_RGBA8 0x8058
#endif
#ifndef GL_RGB8
#define GL_RGB8 0x8051
#endif
#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif

namespace engine {

// Whether the GL context the back end was made in still stands; GL copies of textures outlive
// the back end when the textures do, and must not touch GL once it has gone.
struct GlRenderBackend::Context {
    // The address of this flag also serves as the back end's identity: a texture copy belongs to
    // the back end whose flag it points at.
    bool alive = true;
};

struct GlRenderBackend::Target {
    Texture* texture = nullptr;  // retained; null for the default framebuffer
    GLuint framebuffer = 0;
    int width = 0;  // pixels
    int height = 0;
    bool valid = true;  // false: a target that could not be made; its draws are dropped
    // GL's first row is the top of the picture: a texture's, and the screen buffer's when it keeps
    // the window's memory order. Else the bottom, as in a window.
    bool rowsFromTop = false;
    // Clip boxes in GL pixels (x, y from GL's first row, width, height), each already within the
    // one below it.
    std::vector<std::array<int, 4>> scissors;
};

namespace {

// Rectangles of the still picture kept apart.
constexpr size_t kStillBoxes = 4;

// Whether the box (x, y, width, height) `outer` holds `inner`.
bool contains(const std::array<int, 4>& outer, const std::array<int, 4>& inner)
{
    return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[0] + inner[2] <= outer[0] + outer[2]
        && inner[1] + inner[3] <= outer[1] + outer[3];
}

// 16-bit indices reach 65536 vertices: a longer batch goes out in pieces of this many quads.
constexpr size_t kQuadsPerDraw = 65536 / 4;

// 8 + 4 + 8 bytes, so there is no room for padding. The stride and offsets given in drawQuads
// describe this same layout.
static_assert(sizeof(Vertex) == 20, "vertices are uploaded as they are: 2 floats, 4 bytes, 2 floats");
static_assert(sizeof(Quad) == 4 * sizeof(Vertex), "quads are uploaded as they are");

// Both programs bind their attributes to these numbers, so the pointers drawQuads sets suit
// whichever program is in use.
enum Attribute : GLuint { kPosition = 0, kColor = 1, kTexCoord = 2 };

const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec4 u_projection;  // scale in xy, offset in zw: design points to clip space
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Texel and vertex colour are both premultiplied, so their plain product is premultiplied too.
// Untextured quads use this shader as well, with a white texel that leaves the vertex colour
// unchanged.
const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// For alpha-only textures: the texel stands for white premultiplied, (a, a, a, a), so each channel
// is the same product as the RGBA shader's, and a picture drawn from either texture of the same
// coverage is the same to the bit.
const char* const kAlphaFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = vec4(texture2D(u_texture, v_texCoord).a) * v_color;
}
)";

// For untextured quads: the vertex colour alone, which is what the RGBA shader gives with a white
// texel (the colour times exactly one), without a texture fetch per pixel.
const char* const kColorFragmentShader = R"(
precision mediump float;
varying lowp vec4 v_color;
void main()
{
    gl_FragColor = v_color;
}
)";

// The copy of the screen's own buffer to the window as a quad: texel centres fall on pixel
// centres, sampled at high precision where the fragment shader has it (a medium-precision
// coordinate cannot tell neighbouring texels apart on a wide screen), so each pixel gets its texel.
const char* const kCopyVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform vec4 u_projection;
varying highp vec2 v_texCoord;
void main()
{
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

const char* const kCopyFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// The GL copy of a Texture, with the framebuffer made when the texture first became a target.
class GlTextureData : public TextureBackendData {
public:
    GlTextureData(std::shared_ptr<const bool> contextAlive, GLuint id) : contextAlive_(std::move(contextAlive)), id_(id)
    {
    }
    ~GlTextureData() override
    {
        if (!contextAlive_ || !*contextAlive_) return;
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &id_);
    }
    // Leaves the GL names alone at destruction: they belong to another context.
    void disown() { contextAlive_.reset(); }

    // Identifies the back end (and context) that made the copy.
    const bool* owner() const { return contextAlive_.get(); }
    GLuint id() const { return id_; }
    uint64_t revision = 0;
    GLuint framebuffer = 0;
    bool nearest = false;  // the filter set on the GL texture: nearest, else linear

private:
    std::shared_ptr<const bool> contextAlive_;  // the making back end's Context::alive
    GLuint id_;
};

GLenum toGl(BlendFactor factor)
{
    switch (factor) {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::One:
        return GL_ONE;
    case BlendFactor::SourceAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSourceAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestinationColor:
        return GL_DST_COLOR;
    case BlendFactor::OneMinusDestinationColor:
        return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

// Returns 0 on failure, after logging the driver's message if a shader could be created at all.
// The caller owns the returned shader.
GLuint compileShader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    if (!shader) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled, and one byte is held back from GL, so the text is terminated whatever the
        // driver writes.
        char info[512] = {};
        glGetShaderInfoLog(shader, sizeof(info) - 1, nullptr, info);
        log("GL back end: the %s shader does not compile: %s", kind == GL_VERTEX_SHADER ? "vertex" : "fragment", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Errors left from earlier calls, which are not those of the calls about to be checked.
void clearGlErrors()
{
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {}
}

int roundToInt(float value) { return int(std::lround(value)); }

// Whether `value` is a whole number, as far as a sample position can tell: a linear sample this
// close to a texel centre weighs its neighbour by less than the smallest filter weight.
constexpr float kSampleTolerance = 1.0f / 1024;
bool isWhole(float value) { return std::fabs(value - std::round(value)) < kSampleTolerance; }

bool isPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

// Whether nearest filtering draws the quads exactly as linear filtering does: each is an
// axis-aligned rectangle with its corners on pixel corners (`scaleX`, `scaleY`: pixels per point)
// and its texels one to one on its pixels, either way round, in a texture of power-of-two sides.
// Each pixel centre then falls on a texel centre. The sides matter: texel centres of a
// power-of-two texture are exact binary fractions, so the interpolated coordinate lands on them
// exactly; in other textures it can land a rounding error beside one, where a linear filter mixes
// in a 256th of the neighbour.
bool onTexelGrid(const Quad* quads, size_t count, float scaleX, float scaleY, int textureWidth, int textureHeight)
{
    if (!isPowerOfTwo(textureWidth) || !isPowerOfTwo(textureHeight)) return false;
    for (size_t i = 0; i < count; ++i) {
        const Quad& quad = quads[i];
        const Vertex& topLeft = quad.topLeft;
        const Vertex& bottomRight = quad.bottomRight;
        if (quad.bottomLeft.position.x != topLeft.position.x || quad.topRight.position.x != bottomRight.position.x
            || quad.topRight.position.y != topLeft.position.y || quad.bottomLeft.position.y != bottomRight.position.y)
            return false;
        const float left = topLeft.position.x * scaleX, right = bottomRight.position.x * scaleX;
        const float top = topLeft.position.y * scaleY, bottom = bottomRight.position.y * scaleY;
        const float textureLeft = topLeft.texCoord.x * float(textureWidth),
                    textureRight = bottomRight.texCoord.x * float(textureWidth);
        const float textureTop = topLeft.texCoord.y * float(textureHeight);
        const float textureBottom = bottomRight.texCoord.y * float(textureHeight);
        if (!isWhole(left) || !isWhole(top) || !isWhole(textureLeft) || !isWhole(textureTop)) return false;
        // One texel a pixel, either way round.
        if (!(std::fabs(std::fabs(right - left) - std::fabs(textureRight - textureLeft)) < kSampleTolerance)
            || !(std::fabs(std::fabs(top - bottom) - std::fabs(textureBottom - textureTop)) < kSampleTolerance))
            return false;
    }
    return true;
}

// glGetString gives null on an error, such as having no current context, and a std::string must
// not be built from null.
std::string glString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

// Makes no GL calls; it only puts the screen at the bottom of the target stack, where targets_[0]
// and targets_.back() rely on finding it. The GL objects come from init, which can report failure.
GlRenderBackend::GlRenderBackend(const Size& designSize, int framebufferWidth, int framebufferHeight)
    : designSize_(designSize),
      framebufferWidth_(framebufferWidth),
      framebufferHeight_(framebufferHeight),
      context_(std::make_shared<Context>())
{
    Target screen;
    screen.width = framebufferWidth;
    screen.height = framebufferHeight;
    targets_.push_back(screen);
}

std::unique_ptr<GlRenderBackend> GlRenderBackend::create(const Size& designSize, int framebufferWidth,
                                                         int framebufferHeight, const std::string& programFile,
                                                         GlProgramStore::GetProcAddress getProcAddress)
{
    // The design size is a divisor in the projection and in toGlBox, so zero must never get in;
    // setDesignSize keeps the same rule.
    if (designSize.width <= 0 || designSize.height <= 0) {
        log("GL back end: design size %gx%g has no area; no back end", designSize.width, designSize.height);
        return nullptr;
    }
    std::unique_ptr<GlRenderBackend> backend(new GlRenderBackend(designSize, framebufferWidth, framebufferHeight));
    // When init fails half way, the destructor deletes what was already made, skipping names that
    // are still 0.
    if (!backend->init(programFile, getProcAddress)) return nullptr;
    return backend;
}

GlRenderBackend::Program GlRenderBackend::makeProgram(GlProgramStore& store, unsigned& vertexShader,
                                                      const char* fragmentSource, const char* name,
                                                      const char* vertexSource)
{
    if (!vertexSource) vertexSource = kVertexShader;
    Program program;
    GLuint id = glCreateProgram();
    glBindAttribLocation(id, kPosition, "a_position");
    glBindAttribLocation(id, kColor, "a_color");
    glBindAttribLocation(id, kTexCoord, "a_texCoord");
    const uint64_t key = GlProgramStore::keyOf(
        {vertexSource, fragmentSource, glString(GL_VENDOR), glString(GL_RENDERER), glString(GL_VERSION)});
    if (store.load(key, id)) {
        ++programsFromStore_;
    } else {
        if (!vertexShader) vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource);
        GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
        if (!vertexShader || !fragment) {
            log("GL back end: no %s shader program (is a GL ES 2 context current?); nothing will be drawn", name);
            if (fragment) glDeleteShader(fragment);
            glDeleteProgram(id);
            return program;
        }
        glAttachShader(id, vertexShader);
        glAttachShader(id, fragment);
        glLinkProgram(id);
        glDetachShader(id, vertexShader);
        glDeleteShader(fragment);
        GLint linked = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &linked);
        if (!linked) {
            char info[512] = {};
            glGetProgramInfoLog(id, sizeof(info) - 1, nullptr, info);
            log("GL back end: the %s shader program does not link: %s; nothing will be drawn", name, info);
            glDeleteProgram(id);
            return program;
        }
        store.keep(key, id);
    }
    program.id = id;
    program.projection = glGetUniformLocation(id, "u_projection");
    glUseProgram(id);
    glUniform1i(glGetUniformLocation(id, "u_texture"), 0);
    return program;
}

bool GlRenderBackend::init(const std::string& programFile, GlProgramStore::GetProcAddress getProcAddress)
{
    // Errors left in the context (by a context lost before this one was restored, say) are not
    // the set-up's.
    clearGlErrors();
    GlProgramStore store(programFile, getProcAddress);
    GLuint vertex = 0;  // compiled when a program is not in the store
    rgbaProgram_ = makeProgram(store, vertex, kFragmentShader, "RGBA");
    alphaProgram_ = makeProgram(store, vertex, kAlphaFragmentShader, "alpha-only");
    colorProgram_ = makeProgram(store, vertex, kColorFragmentShader, "untextured");
    if (vertex) glDeleteShader(vertex);
    if (!rgbaProgram_.id || !alphaProgram_.id || !colorProgram_.id) return false;
    store.save();
    if (getProcAddress && glString(GL_VERSION).rfind("OpenGL ES 3", 0) == 0)
        blitFramebuffer_ = reinterpret_cast<BlitFramebuffer>(getProcAddress("glBlitFramebuffer"));

    // Every quad is two triangles over its four vertices (top-left, bottom-left, top-right,
    // bottom-right), so one index list serves every batch.
    std::vector<GLushort> indices(kQuadsPerDraw * 6);
    for (size_t quad = 0; quad < kQuadsPerDraw; ++quad) {
        GLushort first = GLushort(quad * 4);
        GLushort* out = &indices[quad * 6];
        out[0] = first;
        out[1] = GLushort(first + 1);
        out[2] = GLushort(first + 2);
        out[3] = GLushort(first + 2);
        out[4] = GLushort(first + 1);
        out[5] = GLushort(first + 3);
    }
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &vertexBuffer_);

    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("GL back end: set-up failed with GL error 0x%x; nothing will be drawn", error);
        return false;
    }
    applyTarget();
    return true;
}

GlRenderBackend::~GlRenderBackend()
{
    for (Target& target : targets_)
        if (target.texture) target.texture->release();
    if (rgbaProgram_.id) glDeleteProgram(rgbaProgram_.id);
    if (alphaProgram_.id) glDeleteProgram(alphaProgram_.id);
    if (colorProgram_.id) glDeleteProgram(colorProgram_.id);
    if (copyProgram_.id) glDeleteProgram(copyProgram_.id);
    if (screenFramebuffer_) glDeleteFramebuffers(1, &screenFramebuffer_);
    if (screenTexture_) glDeleteTextures(1, &screenTexture_);
    if (stillFramebuffer_) glDeleteFramebuffers(1, &stillFramebuffer_);
    if (stillTexture_) glDeleteTextures(1, &stillTexture_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    context_->alive = false;
}

void GlRenderBackend::forgetContext()
{
    context_->alive = false;
    for (Target& target : targets_) target.framebuffer = 0;
    rgbaProgram_ = alphaProgram_ = colorProgram_ = copyProgram_ = Program();
    vertexBuffer_ = indexBuffer_ = 0;
    screenFramebuffer_ = screenTexture_ = 0;
    stillFramebuffer_ = stillTexture_ = 0;
    stillKept_ = false;
}

void GlRenderBackend::setFramebufferSize(int width, int height)
{
    framebufferWidth_ = width;
    framebufferHeight_ = height;
    targets_[0].width = width;
    targets_[0].height = height;
    // Clips were set in pixels of the old size, and the still picture is of it.
    targets_[0].scissors.clear();
    stillKept_ = false;
    if (screenFramebuffer_) makeScreenBuffer();
    if (targets_.size() == 1) applyTarget();
}

unsigned GlRenderBackend::pixelFormatOfBoundFramebuffer()
{
    // A window system often keeps BGRA. Any 8-bit format gives the same bits; the same one makes
    // a blit cheap.
    GLint alphaBits = 0, readFormat = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    const std::string extensions = glString(GL_EXTENSIONS);
    if (alphaBits > 0 && readFormat == GL_BGRA_EXT
        && extensions.find("GL_EXT_texture_format_BGRA8888") != std::string::npos)
        return GL_BGRA_EXT;
    return alphaBits > 0 ? GL_RGBA : GL_RGB;
}

bool GlRenderBackend::useScreenBuffer(bool rowsFromTop)
{
    if (screenFramebuffer_) return true;
    screenRowsFromTop_ = rowsFromTop;
    if (!blitFramebuffer_ && !copyProgram_.id) {
        GlProgramStore none({}, nullptr);
        GLuint vertex = 0;
        copyProgram_ = makeProgram(none, vertex, kCopyFragmentShader, "screen copy", kCopyVertexShader);
        if (vertex) glDeleteShader(vertex);
        if (!copyProgram_.id) {
            log("GL back end: no screen buffer (its copy does not compile); frames are drawn whole");
            return false;
        }
    }
    glGenFramebuffers(1, &screenFramebuffer_);
    return makeScreenBuffer();
}

bool GlRenderBackend::makeScreenBuffer()
{
    Target& screen = targets_[0];
    clearGlErrors();
    // The window's pixel format, so that the copy is a plain one and reading the buffer gives
    // what reading the window would (no alpha channel where the window has none).
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLenum format = pixelFormatOfBoundFramebuffer();
    if (!screenTexture_) glGenTextures(1, &screenTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, screenTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), std::max(1, framebufferWidth_), std::max(1, framebufferHeight_), 0,
                 format, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screenTexture_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const GLenum error = glGetError();
    if (status != GL_FRAMEBUFFER_COMPLETE || error != GL_NO_ERROR) {
        dropScreenBuffer("cannot be made", status != GL_FRAMEBUFFER_COMPLETE ? status : error);
        return false;
    }
    screen.framebuffer = screenFramebuffer_;
    screen.rowsFromTop = screenRowsFromTop_;
    screen.scissors.clear();  // in the rows of the screen before
    // The still picture's rows are kept in the order of the screen's memory, which changed.
    stillKept_ = false;
    applyTarget();
    return true;
}

void GlRenderBackend::dropScreenBuffer(const char* why, unsigned status)
{
    log("GL back end: the %dx%d screen buffer %s (GL 0x%x); the window is drawn to directly and frames are "
        "drawn whole",
        framebufferWidth_, framebufferHeight_, why, status);
    if (screenFramebuffer_) glDeleteFramebuffers(1, &screenFramebuffer_);
    if (screenTexture_) glDeleteTextures(1, &screenTexture_);
    screenFramebuffer_ = 0;
    screenTexture_ = 0;
    targets_[0].framebuffer = 0;
    targets_[0].rowsFromTop = false;
    targets_[0].scissors.clear();
    stillKept_ = false;
    applyTarget();
}

bool GlRenderBackend::copyScreenToWindow()
{
    if (!screenFramebuffer_) return true;
    clearGlErrors();
    const int width = targets_[0].width;
    const int height = targets_[0].height;
    glDisable(GL_SCISSOR_TEST);
    if (blitFramebuffer_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (screenRowsFromTop_)
            blitFramebuffer_(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        else blitFramebuffer_(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        drawScreenQuad();
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        dropScreenBuffer("could not be copied to the window", error);
        return false;
    }
    ++screenCopies_;
    applyTarget();
    return true;
}

void GlRenderBackend::drawScreenQuad()
{
    const auto width = float(targets_[0].width);
    const auto height = float(targets_[0].height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, targets_[0].width, targets_[0].height);
    glDisable(GL_BLEND);
    blendSet_ = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(copyProgram_.id);
    // Pixels in, the whole viewport out; the texture's first row is the screen's top one or its
    // bottom one.
    glUniform4f(copyProgram_.projection, 2.0f / width, 2.0f / height, -1.0f, -1.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, screenTexture_);
    const Color4B white{255, 255, 255, 255};
    const float top = screenRowsFromTop_ ? 0 : 1;
    const Quad quad = {{Vec2(0, height), white, Vec2(0, top)},
                       {Vec2(0, 0), white, Vec2(0, 1 - top)},
                       {Vec2(width, height), white, Vec2(1, top)},
                       {Vec2(width, 0), white, Vec2(1, 1 - top)}};
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof quad), &quad, GL_STREAM_DRAW);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glDisableVertexAttribArray(kColor);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, texCoord)));
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
}

void GlRenderBackend::setDesignSize(const Size& designSize)
{
    if (designSize.width <= 0 || designSize.height <= 0) {
        log("GL back end: design size %gx%g refused; it stays %gx%g", designSize.width, designSize.height,
            designSize_.width, designSize_.height);
        return;
    }
    if (!(designSize.width == designSize_.width && designSize.height == designSize_.height)) stillKept_ = false;
    designSize_ = designSize;
}

// Brings the state back to a known start whatever the last frame left: screen target, no clips,
// all channels written.
void GlRenderBackend::beginFrame()
{
    drawCalls_ = 0;
    if (targets_.size() > 1)
        log("GL back end: %zu render targets were left open; back to the screen", targets_.size() - 1);
    while (targets_.size() > 1) {
        // Balances the retain in beginTarget, which endTarget would otherwise have done.
        if (targets_.back().texture) targets_.back().texture->release();
        targets_.pop_back();
    }
    targets_[0].scissors.clear();
    setColorMask(true, true, true, true);
    // Forgets the cached blend function, so the first draw sets it again even if other GL code
    // changed it between frames.
    blendSet_ = false;
    applyTarget();
}

// Only flushes; showing the frame is left to the caller. Targets still open are reported here and
// closed by the next beginFrame.
void GlRenderBackend::endFrame()
{
    if (targets_.size() > 1) log("GL back end: the frame ended with %zu render targets open", targets_.size() - 1);
    glFlush();
}

// Needed after every change of the stack's top entry, because framebuffer, viewport and scissor
// all depend on it.
void GlRenderBackend::applyTarget()
{
    const Target& target = targets_.back();
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    applyScissor();
}

void GlRenderBackend::setFrameClip(const Rect* rect, bool keepUnderClears)
{
    frameClipped_ = rect != nullptr;
    skipFrameClears_ = frameClipped_ && keepUnderClears;
    if (rect) {
        const Target& screen = targets_[0];
        const float scaleX = float(screen.width) / designSize_.width;
        const float scaleY = float(screen.height) / designSize_.height;
        const auto widen = [](float value, int limit, bool up) {
            const float edge = up ? std::ceil(value) + 1 : std::floor(value) - 1;
            return std::isfinite(edge) ? int(std::clamp(edge, 0.0f, float(limit))) : (up ? limit : 0);
        };
        const int left = widen(rect->getMinX() * scaleX, screen.width, false);
        const int right = widen(rect->getMaxX() * scaleX, screen.width, true);
        const int bottom = widen(rect->getMinY() * scaleY, screen.height, false);
        const int top = widen(rect->getMaxY() * scaleY, screen.height, true);
        frameClip_[0] = left;
        frameClip_[1] = screen.rowsFromTop ? screen.height - top : bottom;
        frameClip_[2] = std::max(0, right - left);
        frameClip_[3] = std::max(0, top - bottom);
    }
    if (targets_.size() == 1) applyScissor();
}

void GlRenderBackend::blitFrameClip(unsigned from, unsigned to)
{
    const int* box = frameClip_;
    glDisable(GL_SCISSOR_TEST);  // a blit is clipped like a draw
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // The still picture keeps the screen's rows in the screen's memory order: a window system's
    // framebuffer keeps its rows from the top, a framebuffer object (the screen buffer, the still
    // picture) in GL's order. Upside down in GL's terms from a window, the copy is then row for row
    // in memory, which a driver can do as a plain copy.
    const int height = targets_[0].height;
    const int top = box[1] + box[3];
    const bool flip = targets_[0].framebuffer == 0;
    const int stillBottom = flip ? height - box[1] : box[1];
    const int stillTop = flip ? height - top : top;
    if (to == stillFramebuffer_)
        blitFramebuffer_(box[0], box[1], box[0] + box[2], top, box[0], stillBottom, box[0] + box[2], stillTop,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    else
        blitFramebuffer_(box[0], stillBottom, box[0] + box[2], stillTop, box[0], box[1], box[0] + box[2], top,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    applyTarget();
}

bool GlRenderBackend::keepStillPicture(bool extend)
{
    if (!blitFramebuffer_ || !frameClipped_ || targets_.size() != 1 || frameClip_[2] <= 0 || frameClip_[3] <= 0)
        return false;
    const Target& screen = targets_[0];
    if (!stillFramebuffer_ || stillWidth_ != screen.width || stillHeight_ != screen.height) {
        // The screen's format, so that the blits there and back are plain copies.
        glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
        const GLenum format = pixelFormatOfBoundFramebuffer();
        const GLint internalFormat = format == GL_RGBA ? GL_RGBA8 : format == GL_RGB ? GL_RGB8 : GL_BGRA_EXT;
        if (!stillTexture_) glGenTextures(1, &stillTexture_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, stillTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, screen.width, screen.height, 0, format, GL_UNSIGNED_BYTE,
                     nullptr);
        if (!stillFramebuffer_) glGenFramebuffers(1, &stillFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, stillFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, stillTexture_, 0);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        applyTarget();
        if (status != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
            log("GL back end: no still picture (framebuffer status 0x%x); frames are drawn in part without one",
                status);
            blitFramebuffer_ = nullptr;
            stillKept_ = false;
            return false;
        }
        stillWidth_ = screen.width;
        stillHeight_ = screen.height;
        extend = false;
    }
    blitFrameClip(screen.framebuffer, stillFramebuffer_);
    // A few rectangles are kept, so that parts drawn in turn in different places (the text, then a
    // button) each find theirs; a new one replaces those it holds, and the oldest goes first.
    const std::array<int, 4> box = {frameClip_[0], frameClip_[1], frameClip_[2], frameClip_[3]};
    if (!extend || !stillKept_) stillBoxes_.clear();
    stillBoxes_.erase(std::remove_if(stillBoxes_.begin(), stillBoxes_.end(),
                                     [&box](const std::array<int, 4>& kept) { return contains(box, kept); }),
                      stillBoxes_.end());
    if (stillBoxes_.size() >= kStillBoxes) stillBoxes_.erase(stillBoxes_.begin());
    stillBoxes_.push_back(box);
    stillKept_ = glGetError() == GL_NO_ERROR;
    return stillKept_;
}

bool GlRenderBackend::restoreStillPicture()
{
    if (!stillKept_ || !blitFramebuffer_ || !frameClipped_ || targets_.size() != 1) return false;
    const Target& screen = targets_[0];
    if (stillWidth_ != screen.width || stillHeight_ != screen.height) return false;
    const std::array<int, 4> box = {frameClip_[0], frameClip_[1], frameClip_[2], frameClip_[3]};
    if (std::none_of(stillBoxes_.begin(), stillBoxes_.end(),
                     [&box](const std::array<int, 4>& kept) { return contains(kept, box); }))
        return false;
    blitFrameClip(stillFramebuffer_, screen.framebuffer);
    if (glGetError() != GL_NO_ERROR) {
        // The part is then drawn from its first element, over whatever the blit left.
        log("GL back end: the still picture could not be put back; frames are drawn in part without one");
        blitFramebuffer_ = nullptr;
        stillKept_ = false;
        return false;
    }
    ++stillRestores_;
    return true;
}

void GlRenderBackend::applyScissor()
{
    const Target& target = targets_.back();
    const bool framed = frameClipped_ && targets_.size() == 1;
    if (target.scissors.empty() && !framed) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    std::array<int, 4> box = {frameClip_[0], frameClip_[1], frameClip_[2], frameClip_[3]};
    if (!target.scissors.empty()) {
        const auto& clip = target.scissors.back();
        if (!framed) {
            box = clip;
        } else {
            const int left = std::max(clip[0], box[0]);
            const int bottom = std::max(clip[1], box[1]);
            const int right = std::min(clip[0] + clip[2], box[0] + box[2]);
            const int top = std::min(clip[1] + clip[3], box[1] + box[3]);
            box = {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
        }
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2], box[3]);
}

// Skips GL when the function is unchanged. The cache holds only while nobody else sets blending,
// hence the resets of blendSet_ in beginFrame and runCustom.
void GlRenderBackend::applyBlend(const BlendFunc& blend)
{
    if (blendSet_ && blend == blend_) return;
    glEnable(GL_BLEND);
    glBlendFunc(toGl(blend.source), toGl(blend.destination));
    blend_ = blend;
    blendSet_ = true;
}

GLuint GlRenderBackend::bindTexture(Texture* texture)
{
    GLuint id = 0;
    auto* data = dynamic_cast<GlTextureData*>(texture->getBackendData());
    if (data && data->owner() == &context_->alive && data->revision == texture->getRevision()) id = data->id();
    else id = uploadTexture(texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    return id;
}

// Makes a new GL texture, or refills the one this back end made before. Leaves it bound to unit 0.
GLuint GlRenderBackend::uploadTexture(Texture* texture)
{
    auto* data = dynamic_cast<GlTextureData*>(texture->getBackendData());
    if (data && data->owner() != &context_->alive) {
        // A copy made by an earlier back end: its names are not ours to use or delete.
        data->disown();
        data = nullptr;
    }
    const bool alphaOnly = texture->getPixelFormat() == PixelFormat::Alpha8;
    const GLenum format = alphaOnly ? GL_ALPHA : GL_RGBA;
    // Rows of one byte a pixel are not padded to four.
    const GLint unpackAlignment = alphaOnly ? 1 : 4;
    glActiveTexture(GL_TEXTURE0);
    if (!data) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With an alignment of 4, GL would step 8 bytes a row through an alpha texture 5 pixels
        // wide, whose rows are 5 bytes, and the picture would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), texture->getPixelsWide(), texture->getPixelsHigh(), 0, format,
                     GL_UNSIGNED_BYTE, texture->getPixels().data());
        // This pointer shares ownership of the whole Context but points at its flag, so the flag
        // lives as long as any copy refers to it.
        auto fresh = std::make_unique<GlTextureData>(std::shared_ptr<const bool>(context_, &context_->alive), id);
        data = fresh.get();
        texture->setBackendData(std::move(fresh));
    } else {
        glBindTexture(GL_TEXTURE_2D, data->id());
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
        // Refills the existing storage, so the name and any framebuffer attached to it stay good.
        // The pixels must have the size and format of the first upload.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->getPixelsWide(), texture->getPixelsHigh(), format,
                        GL_UNSIGNED_BYTE, texture->getPixels().data());
    }
    data->revision = texture->getRevision();
    ++textureUploads_;
    return data->id();
}

void GlRenderBackend::drawQuads(Texture* texture, const BlendFunc& blend, const Quad* quads, size_t count)
{
    const Target& target = targets_.back();
    if (!target.valid || quads == nullptr || count == 0) return;

    const Program& program = !texture                      ? colorProgram_
        : texture->getPixelFormat() == PixelFormat::Alpha8 ? alphaProgram_
                                                           : rgbaProgram_;
    glUseProgram(program.id);
    if (target.texture)
        glUniform4f(program.projection, 2.0f / float(target.width), -2.0f / float(target.height), -1.0f, 1.0f);
    else if (target.rowsFromTop)
        glUniform4f(program.projection, 2.0f / designSize_.width, -2.0f / designSize_.height, -1.0f, 1.0f);
    else glUniform4f(program.projection, 2.0f / designSize_.width, 2.0f / designSize_.height, -1.0f, -1.0f);
    if (texture) {
        bindTexture(texture);
        const float scaleX = target.texture ? 1.0f : float(target.width) / designSize_.width;
        const float scaleY = target.texture ? 1.0f : float(target.height) / designSize_.height;
        const bool nearest =
            onTexelGrid(quads, count, scaleX, scaleY, texture->getPixelsWide(), texture->getPixelsHigh());
        if (nearest) ++nearestDraws_;
        auto* data = static_cast<GlTextureData*>(texture->getBackendData());
        if (data->nearest != nearest) {
            const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            data->nearest = nearest;
        }
    }
    applyBlend(blend);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    for (size_t first = 0; first < count; first += kQuadsPerDraw) {
        size_t pieceCount = std::min(kQuadsPerDraw, count - first);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pieceCount * sizeof(Quad)), quads + first, GL_STREAM_DRAW);
        // Pointers are set after each upload: the store was just replaced.
        glEnableVertexAttribArray(kPosition);
        glEnableVertexAttribArray(kColor);
        glEnableVertexAttribArray(kTexCoord);
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, position)));
        glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, color)));
        glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, texCoord)));
        glDrawElements(GL_TRIANGLES, GLsizei(pieceCount * 6), GL_UNSIGNED_SHORT, nullptr);
        ++drawCalls_;
    }
}

// The next draw sets its own program, texture, buffers and blending, but not the framebuffer,
// viewport, scissor or colour mask; the function must leave those as it found them.
void GlRenderBackend::runCustom(const std::function<void()>& function)
{
    // Draws go out as they arrive, so everything queued before the function is already drawn.
    if (function) function();
    // The function may have used GL itself.
    blendSet_ = false;
}

void GlRenderBackend::beginTarget(Texture* texture)
{
    Target target;
    target.texture = texture;
    target.rowsFromTop = true;
    if (texture) {
        texture->retain();
        target.width = texture->getPixelsWide();
        target.height = texture->getPixelsHigh();
        bindTexture(texture);
        auto* data = static_cast<GlTextureData*>(texture->getBackendData());
        if (!data->framebuffer) {
            glGenFramebuffers(1, &data->framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, data->framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, data->id(), 0);
            GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            if (status != GL_FRAMEBUFFER_COMPLETE) {
                log("GL back end: a %dx%d texture cannot be a render target (status 0x%x); its draws are dropped",
                    target.width, target.height, status);
                glDeleteFramebuffers(1, &data->framebuffer);
                data->framebuffer = 0;
            }
        }
        target.framebuffer = data->framebuffer;
        target.valid = data->framebuffer != 0;
    } else {
        log("GL back end: a render target without a texture; its draws are dropped");
        target.valid = false;
    }
    targets_.push_back(std::move(target));
    applyTarget();
}

void GlRenderBackend::endTarget()
{
    // The screen entry must stay, as every method takes targets_.back() without checking.
    if (targets_.size() == 1) {
        log("GL back end: endTarget without a target begun; ignored");
        return;
    }
    if (targets_.back().texture) targets_.back().texture->release();
    targets_.pop_back();
    applyTarget();
}

void GlRenderBackend::clear(const Color4F& color)
{
    if (!targets_.back().valid) return;
    if (frameClipped_ && targets_.size() == 1) {
        // A clear clipped to a part is drawn as a quad, a full frame's worth of pixel work here.
        if (skipFrameClears_) return;
        glEnable(GL_SCISSOR_TEST);
        glScissor(frameClip_[0], frameClip_[1], frameClip_[2], frameClip_[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
    applyScissor();
}

void GlRenderBackend::toGlBox(const Rect& rect, int box[4]) const
{
    const Target& target = targets_.back();
    float scaleX = 1;
    float scaleY = 1;
    if (!target.texture) {
        scaleX = float(target.width) / designSize_.width;
        scaleY = float(target.height) / designSize_.height;
    }
    int left = roundToInt(rect.getMinX() * scaleX);
    int right = roundToInt(rect.getMaxX() * scaleX);
    int bottom = roundToInt(rect.getMinY() * scaleY);
    int top = roundToInt(rect.getMaxY() * scaleY);
    if (target.rowsFromTop) {
        int flippedBottom = target.height - top;
        top = target.height - bottom;
        bottom = flippedBottom;
    }
    box[0] = left;
    box[1] = bottom;
    box[2] = std::max(0, right - left);
    box[3] = std::max(0, top - bottom);
}

void GlRenderBackend::pushScissor(const Rect& rect)
{
    Target& target = targets_.back();
    int box[4];
    toGlBox(rect, box);
    std::array<int, 4> clip = {box[0], box[1], box[2], box[3]};
    // Intersects with the enclosing clip: {80, 50, 40, 20} inside {0, 0, 100, 100} becomes {80,
    // 50, 20, 20}. Boxes that do not meet get a width or height of 0, which hides everything;
    // glScissor refuses negative sizes.
    if (!target.scissors.empty()) {
        const auto& outer = target.scissors.back();
        int left = std::max(clip[0], outer[0]);
        int bottom = std::max(clip[1], outer[1]);
        int right = std::min(clip[0] + clip[2], outer[0] + outer[2]);
        int top = std::min(clip[1] + clip[3], outer[1] + outer[3]);
        clip = {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
    }
    target.scissors.push_back(clip);
    applyScissor();
}

// The entry below already holds its full intersection, so it is applied as it stands; with none
// left the scissor test goes off.
void GlRenderBackend::popScissor()
{
    Target& target = targets_.back();
    if (target.scissors.empty()) {
        log("GL back end: popScissor without a clip pushed; ignored");
        return;
    }
    target.scissors.pop_back();
    applyScissor();
}

void GlRenderBackend::setColorMask(bool red, bool green, bool blue, bool alpha)
{
    // Remembered so that clear can restore the mask after lifting it.
    colorMask_[0] = red;
    colorMask_[1] = green;
    colorMask_[2] = blue;
    colorMask_[3] = alpha;
    glColorMask(red, green, blue, alpha);
}

bool GlRenderBackend::readPixels(int x, int y, int width, int height, uint8_t* rgba)
{
    const Target& target = targets_.back();
    if (width < 0 || height < 0 || !target.valid) return false;
    if (width == 0 || height == 0) return true;
    if (rgba == nullptr) return false;
    size_t rowBytes = size_t(width) * 4;
    std::memset(rgba, 0, rowBytes * size_t(height));
    int left = std::max(x, 0);
    int right = std::min(x + width, target.width);
    int bottom = std::max(y, 0);
    int top = std::min(y + height, target.height);
    if (left >= right || bottom >= top) return true;

    // GL rows of the readable part.
    int firstRow = target.rowsFromTop ? target.height - top : bottom;
    int rows = top - bottom;
    int columns = right - left;
    std::vector<uint8_t> read(size_t(columns) * size_t(rows) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(left, firstRow, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    for (int row = 0; row < height; ++row) {
        int pixelY = y + height - 1 - row;  // the output's rows run from the top down
        if (pixelY < bottom || pixelY >= top) continue;
        int glRow = target.rowsFromTop ? target.height - 1 - pixelY : pixelY;
        const uint8_t* from = read.data() + size_t(glRow - firstRow) * size_t(columns) * 4;
        std::memcpy(rgba + size_t(row) * rowBytes + size_t(left - x) * 4, from, size_t(columns) * 4);
    }
    return glGetError() == GL_NO_ERROR;
}

Image GlRenderBackend::readImage(int x, int y, int width, int height)
{
    Image image;
    // Checked here because readPixels treats an empty rectangle as success.
    if (width <= 0 || height <= 0) return image;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    if (!readPixels(x, y, width, height, pixels.data())) return image;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        unsigned alpha = pixels[i + 3];
        if (alpha == 255) continue;
        // Undoes the premultiplication, rounding to nearest: colour 64 at alpha 128 gives (16320 +
        // 64) / 128 = 128. The limit of 255 matters when colour exceeds alpha, as additive
        // blending can leave it; alpha 0 would divide by zero and gives 0 instead.
        for (size_t c = 0; c < 3; ++c)
            pixels[i + c] = alpha == 0 ? 0 : uint8_t(std::min(255u, (pixels[i + c] * 255u + alpha / 2) / alpha));
    }
    image.initWithRawData(std::move(pixels), width, height, "the frame buffer");
    return image;
}

}  // namespace engine
