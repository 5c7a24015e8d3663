#include "engine/layout/LayoutWriter.h"

#include <algorithm>
#include <unordered_map>

#include "engine/layout/LayoutByteWriter.h"
#include "engine/layout/LayoutReader.h"

namespace engine {
namespace {

// Checks the document against its version and counts string uses in file order.
class Collector {
public:
    explicit Collector(const LayoutDocument& document) : document_(document) {}

    bool run(std::string& error);
    // Strings in first-use order with their use counts.
    const std::vector<std::string>& order() const { return order_; }
    const std::unordered_map<std::string, size_t>& uses() const { return uses_; }

private:
    bool fail(const std::string& where, const std::string& reason)
    {
        error_ = where.empty() ? reason : where + ": " + reason;
        return false;
    }
    void use(const std::string& text)
    {
        auto [entry, added] = uses_.emplace(text, 0);
        if (added) order_.push_back(text);
        ++entry->second;
    }
    bool checkString(const std::string& where, const std::string& text);
    bool checkUInt(const std::string& where, uint32_t value, const char* what);
    bool checkSInt(const std::string& where, int32_t value, const char* what);
    bool checkTarget(const std::string& where, LayoutTarget target);
    bool node(const LayoutNodeRecord& record, const std::string& where, size_t depth);
    bool property(const LayoutProperty& property, const std::string& where);
    bool keyframeValue(const LayoutValue& value, const std::string& where);

    const LayoutDocument& document_;
    std::vector<std::string> order_;
    std::unordered_map<std::string, size_t> uses_;
    std::string error_;
};

bool Collector::checkString(const std::string& where, const std::string& text)
{
    if (text.size() > LayoutByteWriter::kMaxStringBytes) {
        return fail(where,
                    "a string of " + std::to_string(text.size()) + " bytes is longer than "
                        + std::to_string(LayoutByteWriter::kMaxStringBytes));
    }
    use(text);
    return true;
}

bool Collector::checkUInt(const std::string& where, uint32_t value, const char* what)
{
    if (value > LayoutByteWriter::kMaxUInt) return fail(where, std::string(what) + " is too large");
    return true;
}

bool Collector::checkSInt(const std::string& where, int32_t value, const char* what)
{
    if (value < LayoutByteWriter::kMinSInt) return fail(where, std::string(what) + " is too small");
    return true;
}

bool Collector::checkTarget(const std::string& where, LayoutTarget target)
{
    if (target > LayoutTarget::Owner) return fail(where, "unknown target");
    return true;
}

bool Collector::run(std::string& error)
{
    const uint32_t version = document_.version;
    bool ok = [&] {
        if (version < 1 || version > LayoutDocument::kCurrentVersion) {
            return fail("",
                        "version " + std::to_string(version) + " cannot be written (1 to "
                            + std::to_string(LayoutDocument::kCurrentVersion) + ")");
        }
        if (document_.jsControlled && version < 4) {
            return fail("", "script control needs version 4 or later");
        }
        if (version < 3 && (!document_.sequences.empty() || document_.autoPlaySequenceId != -1)) {
            return fail("", "sequences need version 3 or later");
        }
        if (!checkSInt("", document_.autoPlaySequenceId, "autoPlaySequenceId")) return false;
        for (const LayoutSequence& sequence : document_.sequences) {
            std::string where = "sequence \"" + sequence.name + "\"";
            if (!checkString(where, sequence.name) || !checkUInt(where, sequence.id, "id")
                || !checkSInt(where, sequence.chainedSequenceId, "chainedSequenceId")) {
                return false;
            }
            if (version < 5 && (!sequence.callbacks.empty() || !sequence.sounds.empty())) {
                return fail(where, "callback and sound keyframes need version 5");
            }
            for (const LayoutCallbackKeyframe& keyframe : sequence.callbacks) {
                if (!checkString(where, keyframe.selector) || !checkTarget(where, keyframe.target)) {
                    return false;
                }
            }
            for (const LayoutSoundKeyframe& keyframe : sequence.sounds) {
                if (!checkString(where, keyframe.file)) return false;
            }
        }
        return node(document_.root, "root", 0);
    }();
    if (!ok) error = error_;
    return ok;
}

bool Collector::node(const LayoutNodeRecord& record, const std::string& where, size_t depth)
{
    const uint32_t version = document_.version;
    const std::string here = where + " (" + record.className + ")";
    if (depth >= LayoutReader::kMaxDepth) {
        return fail(here, "node tree deeper than " + std::to_string(LayoutReader::kMaxDepth));
    }
    use("");  // the editor enters the empty string once per node
    if (!checkString(here, record.className)) return false;
    if (document_.jsControlled) {
        if (!checkString(here, record.jsController)) return false;
    } else if (!record.jsController.empty()) {
        return fail(here, "a jsController needs a script-controlled document");
    }
    if (!checkTarget(here, record.memberTarget)) return false;
    if (record.memberTarget != LayoutTarget::None) {
        if (!checkString(here, record.memberName)) return false;
    } else if (!record.memberName.empty()) {
        return fail(here, "member name \"" + record.memberName + "\" without a member target");
    }
    if (version < 3 && !record.animations.empty()) return fail(here, "keyframes need version 3 or later");
    if (version < 3 && !record.customProperties.empty()) {
        return fail(here, "custom properties need version 3 or later");
    }
    for (const LayoutNodeSequence& sequence : record.animations) {
        if (!checkUInt(here, sequence.sequenceId, "sequence id")) return false;
        for (const LayoutAnimatedProperty& track : sequence.properties) {
            std::string trackWhere = here + " keyframes of \"" + track.name + "\"";
            if (!checkString(trackWhere, track.name)) return false;
            LayoutValue expected;
            if (!layoutKeyframeDefaultValue(track.type, expected)) {
                return fail(trackWhere, "this property type cannot have keyframes");
            }
            for (const LayoutKeyframe& keyframe : track.keyframes) {
                if (static_cast<uint32_t>(keyframe.easing) >= kLayoutEasingCount) {
                    return fail(trackWhere, "unknown easing");
                }
                if (keyframe.value.index() != expected.index()) {
                    return fail(trackWhere, "a keyframe value does not match the property type");
                }
                if (!keyframeValue(keyframe.value, trackWhere)) return false;
            }
        }
    }
    for (const auto* list : {&record.properties, &record.customProperties}) {
        for (const LayoutProperty& item : *list) {
            if (!property(item, here)) return false;
        }
    }
    for (size_t i = 0; i < record.children.size(); ++i) {
        if (!node(record.children[i], where + "/" + std::to_string(i), depth + 1)) return false;
    }
    return true;
}

bool Collector::keyframeValue(const LayoutValue& value, const std::string& where)
{
    if (const auto* frame = std::get_if<LayoutSpriteFrame>(&value)) {
        return checkString(where, frame->sheet) && checkString(where, frame->frame);
    }
    return true;
}

bool Collector::property(const LayoutProperty& item, const std::string& where)
{
    const std::string here = where + " property \"" + item.name + "\"";
    if (!layoutValueFitsType(item.type, item.value)) {
        return fail(here, "the value does not match the property type");
    }
    if (item.platform > LayoutPlatform::Desktop) return fail(here, "unknown platform");
    if (!checkString(here, item.name)) return false;
    const uint32_t version = document_.version;
    return std::visit(
        [&](const auto& value) -> bool {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return checkString(here, value);
            } else if constexpr (std::is_same_v<T, int32_t>) {
                return checkSInt(here, value, "the value");
            } else if constexpr (
                std::is_same_v<T, LayoutPosition> || std::is_same_v<T, LayoutSize> || std::is_same_v<T, LayoutScale>) {
                if (version < 2 && value.type != 0) {
                    return fail(here, "version 1 has no position, size or scale types");
                }
                return checkUInt(here, value.type, "the type");
            } else if constexpr (std::is_same_v<T, LayoutFloatScale>) {
                return checkUInt(here, value.type, "the scale type");
            } else if constexpr (std::is_same_v<T, LayoutSpriteFrame>) {
                return checkString(here, value.sheet) && checkString(here, value.frame);
            } else if constexpr (std::is_same_v<T, LayoutBlendFunc>) {
                return checkUInt(here, value.source, "the source factor")
                    && checkUInt(here, value.destination, "the destination factor");
            } else if constexpr (std::is_same_v<T, LayoutBlock>) {
                return checkString(here, value.selector) && checkTarget(here, value.target);
            } else if constexpr (std::is_same_v<T, LayoutControlBlock>) {
                return checkString(here, value.selector) && checkTarget(here, value.target)
                    && checkUInt(here, value.events, "the event mask");
            } else if constexpr (std::is_same_v<T, LayoutAnimationRef>) {
                return checkString(here, value.file) && checkString(here, value.name);
            } else {
                return true;
            }
        },
        item.value);
}

class Emitter {
public:
    Emitter(const LayoutDocument& document, std::vector<uint8_t>& out,
            const std::unordered_map<std::string, uint32_t>& index)
        : document_(document),
          out_(out),
          index_(index)
    {
    }

    void header();
    void body();  // sequences and the node tree, after the string cache

private:
    void cached(const std::string& text) { out_.writeUInt(index_.at(text)); }
    void target(LayoutTarget value) { out_.writeUInt(static_cast<uint32_t>(value)); }
    void unit(uint32_t value)
    {
        if (document_.version >= 2) out_.writeUInt(value);
    }
    void node(const LayoutNodeRecord& record);
    void value(const LayoutValue& value);

    const LayoutDocument& document_;
    LayoutByteWriter out_;
    const std::unordered_map<std::string, uint32_t>& index_;
};

void Emitter::header()
{
    for (char letter : {'i', 'b', 'c', 'c'}) out_.writeByte(static_cast<uint8_t>(letter));
    out_.writeUInt(document_.version);
    if (document_.version >= 4) out_.writeBool(document_.jsControlled);
}

void Emitter::body()
{
    if (document_.version >= 3) {
        out_.writeUInt(static_cast<uint32_t>(document_.sequences.size()));
        for (const LayoutSequence& sequence : document_.sequences) {
            out_.writeFloat(sequence.duration);
            cached(sequence.name);
            out_.writeUInt(sequence.id);
            out_.writeSInt(sequence.chainedSequenceId);
            if (document_.version < 5) continue;
            out_.writeUInt(static_cast<uint32_t>(sequence.callbacks.size()));
            for (const LayoutCallbackKeyframe& keyframe : sequence.callbacks) {
                out_.writeFloat(keyframe.time);
                cached(keyframe.selector);
                target(keyframe.target);
            }
            out_.writeUInt(static_cast<uint32_t>(sequence.sounds.size()));
            for (const LayoutSoundKeyframe& keyframe : sequence.sounds) {
                out_.writeFloat(keyframe.time);
                cached(keyframe.file);
                out_.writeFloat(keyframe.pitch);
                out_.writeFloat(keyframe.pan);
                out_.writeFloat(keyframe.gain);
            }
        }
        out_.writeSInt(document_.autoPlaySequenceId);
    }
    node(document_.root);
}

void Emitter::node(const LayoutNodeRecord& record)
{
    cached(record.className);
    if (document_.jsControlled) cached(record.jsController);
    target(record.memberTarget);
    if (record.memberTarget != LayoutTarget::None) cached(record.memberName);
    if (document_.version >= 3) {
        out_.writeUInt(static_cast<uint32_t>(record.animations.size()));
        for (const LayoutNodeSequence& sequence : record.animations) {
            out_.writeUInt(sequence.sequenceId);
            out_.writeUInt(static_cast<uint32_t>(sequence.properties.size()));
            for (const LayoutAnimatedProperty& track : sequence.properties) {
                cached(track.name);
                out_.writeUInt(static_cast<uint32_t>(track.type));
                out_.writeUInt(static_cast<uint32_t>(track.keyframes.size()));
                for (const LayoutKeyframe& keyframe : track.keyframes) {
                    out_.writeFloat(keyframe.time);
                    out_.writeUInt(static_cast<uint32_t>(keyframe.easing));
                    if (layoutEasingHasOption(keyframe.easing)) out_.writeFloat(keyframe.easingOption);
                    value(keyframe.value);
                }
            }
        }
    }
    if (document_.version >= 3) {
        out_.writeUInt(static_cast<uint32_t>(record.properties.size()));
        out_.writeUInt(static_cast<uint32_t>(record.customProperties.size()));
    } else {
        out_.writeUInt(static_cast<uint32_t>(record.properties.size()));
    }
    for (const auto* list : {&record.properties, &record.customProperties}) {
        for (const LayoutProperty& property : *list) {
            out_.writeUInt(static_cast<uint32_t>(property.type));
            cached(property.name);
            out_.writeByte(static_cast<uint8_t>(property.platform));
            value(property.value);
        }
    }
    out_.writeUInt(static_cast<uint32_t>(record.children.size()));
    for (const LayoutNodeRecord& child : record.children) node(child);
}

// Every value shape has one encoding; a type that shares a shape shares its encoding.
void Emitter::value(const LayoutValue& item)
{
    std::visit(
        [this](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                out_.writeBool(v);
            } else if constexpr (std::is_same_v<T, uint8_t>) {
                out_.writeByte(v);
            } else if constexpr (std::is_same_v<T, int32_t>) {
                out_.writeSInt(v);
            } else if constexpr (std::is_same_v<T, float>) {
                out_.writeFloat(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                cached(v);
            } else if constexpr (std::is_same_v<T, Vec2>) {
                out_.writeFloat(v.x);
                out_.writeFloat(v.y);
            } else if constexpr (std::is_same_v<T, Color3B>) {
                out_.writeByte(v.r);
                out_.writeByte(v.g);
                out_.writeByte(v.b);
            } else if constexpr (std::is_same_v<T, LayoutPosition> || std::is_same_v<T, LayoutScale>) {
                out_.writeFloat(v.x);
                out_.writeFloat(v.y);
                unit(v.type);
            } else if constexpr (std::is_same_v<T, LayoutSize>) {
                out_.writeFloat(v.width);
                out_.writeFloat(v.height);
                unit(v.type);
            } else if constexpr (std::is_same_v<T, LayoutFloatScale>) {
                out_.writeFloat(v.value);
                out_.writeUInt(v.type);
            } else if constexpr (std::is_same_v<T, LayoutFloatVar>) {
                out_.writeFloat(v.value);
                out_.writeFloat(v.variance);
            } else if constexpr (std::is_same_v<T, LayoutSpriteFrame>) {
                cached(v.sheet);
                cached(v.frame);
            } else if constexpr (std::is_same_v<T, LayoutColor4FVar>) {
                for (const Color4F* part : {&v.color, &v.variance}) {
                    out_.writeFloat(part->r);
                    out_.writeFloat(part->g);
                    out_.writeFloat(part->b);
                    out_.writeFloat(part->a);
                }
            } else if constexpr (std::is_same_v<T, LayoutFlip>) {
                out_.writeBool(v.x);
                out_.writeBool(v.y);
            } else if constexpr (std::is_same_v<T, LayoutBlendFunc>) {
                out_.writeUInt(v.source);
                out_.writeUInt(v.destination);
            } else if constexpr (std::is_same_v<T, LayoutBlock>) {
                cached(v.selector);
                target(v.target);
            } else if constexpr (std::is_same_v<T, LayoutControlBlock>) {
                cached(v.selector);
                target(v.target);
                out_.writeUInt(v.events);
            } else if constexpr (std::is_same_v<T, LayoutAnimationRef>) {
                cached(v.file);
                cached(v.name);
            }
        },
        item);
}

}  // namespace

bool LayoutWriter::write(const LayoutDocument& document, std::vector<uint8_t>& out, std::string* error)
{
    Collector collector(document);
    std::string reason;
    if (!collector.run(reason)) {
        if (error) *error = reason;
        return false;
    }

    // The cache: the document's own order first (kept whole, so a read file is reproduced),
    // then whatever else is used, most used first as the editor orders it.
    std::vector<std::string> table = document.strings;
    std::unordered_map<std::string, uint32_t> index;
    for (size_t i = 0; i < table.size(); ++i) index.emplace(table[i], static_cast<uint32_t>(i));
    std::vector<std::string> extra;
    for (const std::string& text : collector.order()) {
        if (!index.count(text)) extra.push_back(text);
    }
    const auto& uses = collector.uses();
    std::stable_sort(extra.begin(), extra.end(),
                     [&uses](const std::string& a, const std::string& b) { return uses.at(a) > uses.at(b); });
    for (const std::string& text : extra) {
        index.emplace(text, static_cast<uint32_t>(table.size()));
        table.push_back(text);
    }
    for (const std::string& text : document.strings) {
        if (text.size() > LayoutByteWriter::kMaxStringBytes) {
            if (error) *error = "a cached string is longer than 65535 bytes";
            return false;
        }
    }

    std::vector<uint8_t> bytes;
    Emitter emitter(document, bytes, index);
    emitter.header();
    LayoutByteWriter cache(bytes);
    cache.writeUInt(static_cast<uint32_t>(table.size()));
    for (const std::string& text : table) cache.writeString(text);
    emitter.body();
    out.swap(bytes);
    return true;
}

}  // namespace engine
