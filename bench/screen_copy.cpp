// What the screen buffer's copy to the window costs a drawn frame: GlRenderBackend::copyScreenToWindow
// at the game's 640 x 960 with GL ES 3's blit and as the quad GL ES 2 falls back to, each
// finished (glFinish, as a swap waits for it), beside a finish alone. With the rasterizer on the
// calling thread (LP_NUM_THREADS=0, as ./drive runs it) the CPU time is all the copy's.
// RawBlit times the blit of a plain framebuffer object the right way up and upside down, which
// on Mesa is a row-for-row copy in memory (a window keeps its rows from the top).
//   LP_NUM_THREADS=0 taskset -c 9 build/bench/screen_copy                       (offscreen surface)
//   LP_NUM_THREADS=0 SDL_VIDEODRIVER=x11 xvfb-run -a taskset -c 9 build/bench/screen_copy  (a window)
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/render/GlRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/platform/SdlGlSurface.h"

namespace {

#ifndef GL_READ_FRAMEBUFFER
#define GL_READ_FRAMEBUFFER 0x8CA8
#define GL_DRAW_FRAMEBUFFER 0x8CA9
#endif

struct Surface {
    std::unique_ptr<engine::SdlGlSurface> surface;
    Surface()
    {
        engine::GlSurfaceOptions options;
        options.headless = true;  // SDL_VIDEODRIVER=x11 in the environment makes it a window
        surface = engine::SdlGlSurface::create(options);
    }
};

Surface& surface()
{
    static Surface made;
    return made;
}

void ScreenCopy(benchmark::State& state)
{
    if (!surface().surface) {
        state.SkipWithError("no GL surface");
        return;
    }
    const bool blit = state.range(0) != 0;
    const bool copy = state.range(1) != 0;
    auto backend = engine::GlRenderBackend::create(engine::Size(640, 960), 640, 960, "",
                                                   blit ? engine::SdlGlSurface::getProcAddress : nullptr);
    engine::GlRenderBackend* gl = backend.get();
    engine::Renderer renderer(std::move(backend));
    if (!gl->useScreenBuffer()) {
        state.SkipWithError("no screen buffer");
        return;
    }
    renderer.addClear({0.2f, 0.3f, 0.4f, 1});
    renderer.render();
    for (auto _ : state) {
        if (copy) gl->copyScreenToWindow();
        glFinish();
    }
    state.SetLabel(std::string(copy ? (blit ? "blit" : "quad") : "finish alone") + " on "
                   + surface().surface->getVideoDriver());
}
BENCHMARK(ScreenCopy)->Args({1, 1})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMicrosecond);

using Blit = void (*)(int, int, int, int, int, int, int, int, unsigned, unsigned);

void RawBlit(benchmark::State& state)
{
    auto blit = reinterpret_cast<Blit>(engine::SdlGlSurface::getProcAddress("glBlitFramebuffer"));
    if (!surface().surface || !blit) {
        state.SkipWithError("no GL ES 3 blit");
        return;
    }
    const bool flip = state.range(0) != 0;
    const GLenum format = state.range(1) ? 0x80E1 /* GL_BGRA_EXT */ : GL_RGBA;
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), 640, 960, 0, format, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    for (auto _ : state) {
        if (flip) blit(0, 0, 640, 960, 0, 960, 640, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        else blit(0, 0, 640, 960, 0, 0, 640, 960, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    state.SetLabel(std::string(flip ? "upside down" : "right way up") + (format == GL_RGBA ? ", RGBA" : ", BGRA")
                   + " on " + surface().surface->getVideoDriver());
}
BENCHMARK(RawBlit)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
