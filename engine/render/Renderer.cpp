#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "engine/base/Log.h"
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

std::unique_ptr<RenderBackend> Renderer::replaceBackend(std::unique_ptr<RenderBackend> backend)
{
    if (depth_ != 0 || !backend) {
        log("renderer: a back end can be replaced only between frames, by one; the one in use stays");
        return nullptr;
    }
    clear();
    forgetKeptFrame();
    std::swap(backend, backend_);
    return backend;
}

void Renderer::setViewScale(float scaleX, float scaleY)
{
    const float larger = std::max(scaleX, scaleY);
    if (!(larger > 0) || !std::isfinite(larger)) return;
    if (scaleX > 0 && scaleY > 0 && std::isfinite(scaleX) && std::isfinite(scaleY)) pixelScale_ = Vec2(scaleX, scaleY);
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
    commands_.push_back({Command::Kind::Quads, texture, blend, quads_.size(), count, {}, {}, {}});
    quads_.insert(quads_.end(), quads, quads + count);
}

void Renderer::addCustom(std::function<void()> function)
{
    commands_.push_back({Command::Kind::Custom, nullptr, blend::premultiplied, 0, 0, std::move(function), {}, {}});
}

void Renderer::addClear(const Color4F& color)
{
    commands_.push_back({Command::Kind::Clear, nullptr, blend::premultiplied, 0, 0, {}, {}, color});
}

void Renderer::addPushScissor(const Rect& rect)
{
    commands_.push_back({Command::Kind::PushScissor, nullptr, blend::premultiplied, 0, 0, {}, rect, {}});
}

void Renderer::addPopScissor()
{
    commands_.push_back({Command::Kind::PopScissor, nullptr, blend::premultiplied, 0, 0, {}, {}, {}});
}

BlendFunc Renderer::drawnBlend(const Command& command, const Quad* quads)
{
    // Premultiplied blending of a source whose alpha is 1 everywhere gives the source itself:
    // without the blend the back end need not read what is under it.
    if (command.blend != blend::premultiplied || (command.texture && !command.texture->isOpaque()))
        return command.blend;
    for (size_t i = command.firstQuad; i < command.firstQuad + command.quadCount; ++i) {
        const Quad& quad = quads[i];
        if (quad.topLeft.color.a != 255 || quad.bottomLeft.color.a != 255 || quad.topRight.color.a != 255
            || quad.bottomRight.color.a != 255)
            return command.blend;
    }
    return blend::opaque;
}

void Renderer::render() { run(0, 0); }

void Renderer::renderInPart()
{
    if (!keptValid_ || commands_.size() != keptCommandCount_) {
        render();
        return;
    }
    const std::vector<FrameElement>& now = kept_;
    const bool stillMatches =
        stillKept_ && still_.size() <= now.size() && std::equal(still_.begin(), still_.end(), now.begin());
    if (stillMatches && backend_->restoreStillPicture()) {
        run(still_.size(), 0);
        return;
    }
    // Kept only after a quad: before it there is nothing to save, and a clear the back end leaves
    // out in a part leaves the last frame's pixels.
    size_t keepAt = stillMatches ? still_.size() : keptHead_;
    if (keepAt >= now.size()) keepAt = 0;
    const auto firstQuad = std::find_if(now.begin(), now.begin() + keepAt, [](const FrameElement& element) {
        return element.kind == Command::Kind::Quads;
    });
    if (firstQuad == now.begin() + keepAt) keepAt = 0;
    if (keepAt && !stillMatches) {
        still_.assign(now.begin(), now.begin() + keepAt);
        stillKept_ = false;
    }
    extendStill_ = stillMatches;
    run(0, keepAt);
}

void Renderer::run(size_t skip, size_t keepAt)
{
    // The queue is moved out first, so commands queued while it runs start a fresh queue.
    std::vector<Command> commands;
    std::vector<Quad> quads;
    commands.swap(commands_);
    quads.swap(quads_);
    if (depth_++ == 0) backend_->beginFrame();
    const auto keep = [this] { stillKept_ = backend_->keepStillPicture(extendStill_); };
    size_t element = 0;  // elements run (or left out) so far
    for (const Command& command : commands) {
        const size_t count = command.kind == Command::Kind::Quads ? command.quadCount : 1;
        const size_t first = element;
        element += count;
        switch (command.kind) {
        case Command::Kind::Quads: {
            const BlendFunc blend = drawnBlend(command, quads.data());
            const Quad* begin = quads.data() + command.firstQuad;
            // The quads of this command before and after the point where the still picture is
            // kept, less those left out.
            const size_t split = keepAt > first && keepAt < element ? keepAt - first : count;
            const size_t from = skip > first ? std::min(skip - first, count) : 0;
            if (from < split) backend_->drawQuads(command.texture, blend, begin + from, split - from);
            if (split < count) {
                keep();
                const size_t rest = std::max(split, from);
                if (rest < count) backend_->drawQuads(command.texture, blend, begin + rest, count - rest);
            }
            break;
        }
        case Command::Kind::Custom:
            backend_->runCustom(command.function);
            break;
        case Command::Kind::Clear:
            if (element > skip) backend_->runCustom([this, &command] { backend_->clear(command.color); });
            break;
        case Command::Kind::PushScissor:
            backend_->runCustom([this, &command] { backend_->pushScissor(command.rect); });
            break;
        case Command::Kind::PopScissor:
            backend_->runCustom([this] { backend_->popScissor(); });
            break;
        }
        if (keepAt && element == keepAt) keep();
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
        if (command.kind == Command::Kind::Clear) mix(&command.color, sizeof command.color);
        if (command.kind == Command::Kind::PushScissor) mix(&command.rect, sizeof command.rect);
        if (command.kind != Command::Kind::Quads) continue;
        const uint64_t revision = command.texture ? command.texture->getRevision() : 0;
        mix(&command.texture, sizeof command.texture);
        mix(&revision, sizeof revision);
        mix(&command.blend, sizeof command.blend);
        mix(quads_.data() + command.firstQuad, command.quadCount * sizeof(Quad));
    }
    return hash;
}

bool Renderer::FrameElement::operator==(const FrameElement& other) const
{
    // Bit for bit: a vertex that moved by any amount may cover other pixels.
    return kind == other.kind && clipped == other.clipped && blend == other.blend && texture == other.texture
        && revision == other.revision && std::memcmp(&clip, &other.clip, sizeof clip) == 0
        && std::memcmp(&quad, &other.quad, sizeof quad) == 0 && std::memcmp(&color, &other.color, sizeof color) == 0;
}

uint64_t Renderer::hashElement(const FrameElement& element)
{
    // Over what operator== compares, eight bytes at a time (each frame hashes every quad twice).
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t at = 0; at < size; at += sizeof(uint64_t)) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + at, std::min(sizeof word, size - at));
            hash = (hash ^ word) * 0x9e3779b97f4a7c15ull;
            hash ^= hash >> 29;
        }
    };
    const uint64_t kind = uint64_t(element.kind);
    mix(&kind, sizeof kind);
    mix(&element.texture, sizeof element.texture);
    mix(&element.revision, sizeof element.revision);
    mix(&element.quad, sizeof element.quad);
    mix(&element.clip, sizeof element.clip);
    return hash;
}

bool Renderer::queuedElements(std::vector<FrameElement>& elements) const
{
    elements.clear();
    std::vector<Rect> clips;  // the clips in force, innermost last
    FrameElement element{};
    for (const Command& command : commands_) {
        element = FrameElement{};
        element.kind = command.kind;
        switch (command.kind) {
        case Command::Kind::Custom:
            return false;
        case Command::Kind::Quads:
            element.blend = command.blend;
            element.texture = command.texture;
            element.revision = command.texture ? command.texture->getRevision() : 0;
            element.clipped = !clips.empty();
            if (element.clipped) element.clip = clips.back();
            for (size_t i = 0; i < command.quadCount; ++i) {
                element.quad = quads_[command.firstQuad + i];
                elements.push_back(element);
            }
            continue;
        case Command::Kind::Clear:
            element.color = command.color;
            break;
        case Command::Kind::PushScissor:
            clips.push_back(clips.empty() ? command.rect : clips.back().intersection(command.rect));
            break;
        case Command::Kind::PopScissor:
            if (!clips.empty()) clips.pop_back();
            break;
        }
        element.clipped = !clips.empty();
        if (element.clipped) element.clip = clips.back();
        elements.push_back(element);
    }
    return true;
}

bool Renderer::coversOpaque(const FrameElement& element, const Rect& cover)
{
    if (element.kind != Command::Kind::Quads) return false;
    if (element.texture && !element.texture->isOpaque()) return false;
    if (!(element.blend == blend::premultiplied || element.blend == blend::opaque)) return false;
    if (element.clipped
        && !(element.clip.getMinX() <= cover.getMinX() && element.clip.getMaxX() >= cover.getMaxX()
             && element.clip.getMinY() <= cover.getMinY() && element.clip.getMaxY() >= cover.getMaxY()))
        return false;
    const Quad& quad = element.quad;
    for (const Vertex* corner : {&quad.topLeft, &quad.bottomLeft, &quad.topRight, &quad.bottomRight})
        if (corner->color.a != 255) return false;
    // An upright rectangle over all of the cover.
    const bool upright = quad.topLeft.position.x == quad.bottomLeft.position.x
        && quad.topRight.position.x == quad.bottomRight.position.x
        && quad.topLeft.position.y == quad.topRight.position.y
        && quad.bottomLeft.position.y == quad.bottomRight.position.y;
    return upright && quad.bottomLeft.position.x <= cover.getMinX() && quad.bottomRight.position.x >= cover.getMaxX()
        && quad.bottomLeft.position.y <= cover.getMinY() && quad.topLeft.position.y >= cover.getMaxY();
}

Renderer::FrameDamage Renderer::takeFrameDamage(const Rect* cover)
{
    FrameDamage damage;
    const bool comparable = queuedElements(next_);
    if (comparable && cover) {
        for (const FrameElement& element : next_) {
            if (element.kind == Command::Kind::Clear) continue;
            damage.opaqueUnder = coversOpaque(element, *cover);
            break;
        }
    }
    const bool wasValid = keptValid_;
    keptValid_ = comparable;
    keptHead_ = 0;
    keptCommandCount_ = commands_.size();
    std::swap(kept_, next_);
    if (!comparable || !wasValid) return damage;
    const std::vector<FrameElement>& now = kept_;
    const std::vector<FrameElement>& before = next_;
    // What both frames share at their start and at their end draws alike (the clip is part of
    // each element, so an element after a changed clip is not shared).
    size_t head = 0;
    while (head < now.size() && head < before.size() && now[head] == before[head]) ++head;
    keptHead_ = head;
    size_t tail = 0;
    while (tail < now.size() - head && tail < before.size() - head
           && now[now.size() - 1 - tail] == before[before.size() - 1 - tail])
        ++tail;
    bool any = false;
    float left = 0, bottom = 0, right = 0, top = 0;
    auto add = [&](const FrameElement& element) {
        if (element.kind == Command::Kind::Clear) return false;
        if (element.kind != Command::Kind::Quads) return true;
        const Vertex* corners[4] = {&element.quad.topLeft, &element.quad.bottomLeft, &element.quad.topRight,
                                    &element.quad.bottomRight};
        float minX = corners[0]->position.x, maxX = minX, minY = corners[0]->position.y, maxY = minY;
        for (const Vertex* corner : corners) {
            minX = std::min(minX, corner->position.x);
            maxX = std::max(maxX, corner->position.x);
            minY = std::min(minY, corner->position.y);
            maxY = std::max(maxY, corner->position.y);
        }
        if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return false;
        Rect quadBounds(minX, minY, maxX - minX, maxY - minY);
        if (element.clipped) {
            if (!quadBounds.intersectsRect(element.clip)) return true;
            quadBounds = quadBounds.intersection(element.clip);
        }
        if (!any) {
            left = quadBounds.getMinX(), bottom = quadBounds.getMinY();
            right = quadBounds.getMaxX(), top = quadBounds.getMaxY();
        }
        left = std::min(left, quadBounds.getMinX());
        bottom = std::min(bottom, quadBounds.getMinY());
        right = std::max(right, quadBounds.getMaxX());
        top = std::max(top, quadBounds.getMaxY());
        any = true;
        return true;
    };
    // Between them, elements drawn alike in both frames are paired in order (a common
    // subsequence, found greedily): a pixel that no unpaired element covers is covered by the
    // same elements in the same order in both frames. Whatever stays unpaired is damage.
    const size_t nowEnd = now.size() - tail;
    const size_t beforeEnd = before.size() - tail;
    pairedNow_.assign(nowEnd - head, false);
    pairedBefore_.assign(beforeEnd - head, false);
    struct Places {
        std::vector<uint32_t> at;  // in `before`, ascending
        size_t next = 0;
    };
    std::unordered_map<uint64_t, Places> places;
    for (size_t i = head; i < beforeEnd; ++i) places[hashElement(before[i])].at.push_back(uint32_t(i));
    size_t cursor = head;  // in `before`: pairs are made only after the last one
    for (size_t j = head; j < nowEnd; ++j) {
        auto found = places.find(hashElement(now[j]));
        if (found == places.end()) continue;
        Places& candidates = found->second;
        while (candidates.next < candidates.at.size() && candidates.at[candidates.next] < cursor) ++candidates.next;
        for (size_t k = candidates.next; k < candidates.at.size(); ++k) {
            const size_t i = candidates.at[k];
            if (!(before[i] == now[j])) continue;
            pairedBefore_[i - head] = true;
            pairedNow_[j - head] = true;
            cursor = i + 1;
            candidates.next = k + 1;
            break;
        }
    }
    for (size_t i = head; i < nowEnd; ++i)
        if (!pairedNow_[i - head] && !add(now[i])) return damage;
    for (size_t i = head; i < beforeEnd; ++i)
        if (!pairedBefore_[i - head] && !add(before[i])) return damage;
    damage.whole = false;
    if (any) damage.rect = Rect(left, bottom, right - left, top - bottom);
    return damage;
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
