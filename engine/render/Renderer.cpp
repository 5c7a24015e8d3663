#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/GlyphAtlas.h"
#include "engine/render/Texture.h"

namespace engine {

Renderer* Renderer::current_ = nullptr;

Renderer::Renderer(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {}

Renderer::~Renderer()
{
    if (current_ == this) current_ = nullptr;
    clear();
}

void Renderer::setViewScale(float scaleX, float scaleY)
{
    const float larger = std::max(scaleX, scaleY);
    if (!(larger > 0) || !std::isfinite(larger)) return;
    // The small allowance keeps a scale that is a sixteenth up to float error at that sixteenth.
    textScale_ = std::ceil(larger * 16 - 1e-3f) / 16;
}

void Renderer::addQuads(Texture* texture, const Quad* quads, size_t count, const BlendFunc& blend)
{
    if (quads == nullptr || count == 0) return;
    if (!commands_.empty()) {
        Command& last = commands_.back();
        if (last.kind == Command::Kind::Quads && last.texture == texture && last.blend == blend
            && last.firstQuad + last.quadCount == quads_.size()) {
            quads_.insert(quads_.end(), quads, quads + count);
            last.quadCount += count;
            return;
        }
    }
    if (texture) texture->retain();
    commands_.push_back({Command::Kind::Quads, texture, blend, quads_.size(), count, {}});
    quads_.insert(quads_.end(), quads, quads + count);
}

void Renderer::addCustom(std::function<void()> function)
{
    commands_.push_back({Command::Kind::Custom, nullptr, blend::premultiplied, 0, 0, std::move(function)});
}

void Renderer::render()
{
    // The queue is moved out first, so commands queued while it runs start a fresh queue.
    std::vector<Command> commands;
    std::vector<Quad> quads;
    commands.swap(commands_);
    quads.swap(quads_);
    if (depth_++ == 0) backend_->beginFrame();
    for (const Command& command : commands) {
        if (command.kind == Command::Kind::Quads)
            backend_->drawQuads(command.texture, command.blend, quads.data() + command.firstQuad, command.quadCount);
        else backend_->runCustom(command.function);
    }
    if (--depth_ == 0) backend_->endFrame();
    releaseTextures(commands);
    // Glyph pages drawn from in this frame become free to go only after it.
    if (depth_ == 0) GlyphAtlas::getInstance().endFrame();
    // Keep the storage for the next frame unless something was queued meanwhile.
    if (commands_.empty() && quads_.empty()) {
        commands.clear();
        quads.clear();
        commands_.swap(commands);
        quads_.swap(quads);
    }
}

uint64_t Renderer::getQueueFingerprint() const
{
    // FNV-1a over the bytes of each command.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    for (const Command& command : commands_) {
        mix(&command.kind, sizeof command.kind);
        if (command.kind != Command::Kind::Quads) continue;
        const uint64_t revision = command.texture ? command.texture->getRevision() : 0;
        mix(&command.texture, sizeof command.texture);
        mix(&revision, sizeof revision);
        mix(&command.blend, sizeof command.blend);
        mix(quads_.data() + command.firstQuad, command.quadCount * sizeof(Quad));
    }
    return hash;
}

void Renderer::clear()
{
    releaseTextures(commands_);
    commands_.clear();
    quads_.clear();
}

void Renderer::releaseTextures(std::vector<Command>& commands)
{
    for (Command& command : commands) {
        if (command.texture) command.texture->release();
        command.texture = nullptr;
    }
}

}  // namespace engine
