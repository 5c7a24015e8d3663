#include "LayoutSource.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "JsonValue.h"
#include "engine/layout/LayoutByteWriter.h"
#include "engine/layout/LayoutReader.h"

namespace tools {
namespace {

using namespace engine;

const char* const kEasingNames[kLayoutEasingCount] = {"instant",    "linear",    "cubicIn",     "cubicOut",
                                                      "cubicInOut", "elasticIn", "elasticOut",  "elasticInOut",
                                                      "bounceIn",   "bounceOut", "bounceInOut", "backIn",
                                                      "backOut",    "backInOut"};
const char* const kTargetNames[] = {"none", "root", "owner"};
const char* const kPlatformNames[] = {"all", "touch", "desktop"};

// ---- document to JSON

class Encoder {
public:
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    JsonValue document(const LayoutDocument& document);

private:
    JsonValue text(const std::string& value)
    {
        if (!isValidUtf8(value) && error_.empty()) {
            std::string shown;
            for (char c : value) shown += (static_cast<unsigned char>(c) < 0x80 && c >= 0x20) ? c : '?';
            error_ = "the string \"" + shown + "\" is not valid UTF-8, which the source format cannot hold";
        }
        return JsonValue::string(value);
    }
    static JsonValue real(float value);
    static JsonValue integer(long long value) { return JsonValue::number(std::to_string(value)); }
    static JsonValue target(LayoutTarget value) { return JsonValue::string(kTargetNames[static_cast<int>(value)]); }
    JsonValue node(const LayoutNodeRecord& node, bool jsControlled);
    JsonValue property(const LayoutProperty& property);
    JsonValue value(const LayoutValue& value);

    std::string error_;
};

// The shortest decimal that reads back as the same float; JSON has no NaN or infinities, so
// those become strings, and -0 is written as 0 (the file format has no negative zero either).
JsonValue Encoder::real(float value)
{
    if (std::isnan(value)) return JsonValue::string("NaN");
    if (std::isinf(value)) return JsonValue::string(value > 0 ? "Infinity" : "-Infinity");
    if (value == 0) return JsonValue::number("0");
    char buffer[48];
    if (value == std::trunc(value) && std::fabs(value) < 1e15f) {
        std::snprintf(buffer, sizeof buffer, "%.0f", double(value));  // whole numbers read as such
        return JsonValue::number(buffer);
    }
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, double(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return JsonValue::number(buffer);
}

JsonValue Encoder::document(const LayoutDocument& document)
{
    JsonValue root = JsonValue::object();
    root.set("version", integer(document.version));
    if (document.version >= 4) root.set("jsControlled", JsonValue::boolean(document.jsControlled));
    if (document.version >= 3) {
        JsonValue sequences = JsonValue::array();
        for (const LayoutSequence& sequence : document.sequences) {
            JsonValue item = JsonValue::object();
            item.set("id", integer(sequence.id));
            item.set("name", text(sequence.name));
            item.set("duration", real(sequence.duration));
            item.set("chainedSequenceId", integer(sequence.chainedSequenceId));
            if (!sequence.callbacks.empty()) {
                JsonValue callbacks = JsonValue::array();
                for (const LayoutCallbackKeyframe& keyframe : sequence.callbacks) {
                    JsonValue entry = JsonValue::object();
                    entry.set("time", real(keyframe.time));
                    entry.set("selector", text(keyframe.selector));
                    entry.set("target", target(keyframe.target));
                    callbacks.push(std::move(entry));
                }
                item.set("callbacks", std::move(callbacks));
            }
            if (!sequence.sounds.empty()) {
                JsonValue sounds = JsonValue::array();
                for (const LayoutSoundKeyframe& keyframe : sequence.sounds) {
                    JsonValue entry = JsonValue::object();
                    entry.set("time", real(keyframe.time));
                    entry.set("file", text(keyframe.file));
                    entry.set("pitch", real(keyframe.pitch));
                    entry.set("pan", real(keyframe.pan));
                    entry.set("gain", real(keyframe.gain));
                    sounds.push(std::move(entry));
                }
                item.set("sounds", std::move(sounds));
            }
            sequences.push(std::move(item));
        }
        root.set("sequences", std::move(sequences));
        root.set("autoPlaySequenceId", integer(document.autoPlaySequenceId));
    }
    root.set("root", node(document.root, document.jsControlled));
    return root;
}

JsonValue Encoder::node(const LayoutNodeRecord& record, bool jsControlled)
{
    JsonValue item = JsonValue::object();
    item.set("class", text(record.className));
    if (jsControlled) item.set("jsController", text(record.jsController));
    if (record.memberTarget != LayoutTarget::None) {
        item.set("memberTarget", target(record.memberTarget));
        item.set("memberName", text(record.memberName));
    }
    if (!record.animations.empty()) {
        JsonValue animations = JsonValue::array();
        for (const LayoutNodeSequence& sequence : record.animations) {
            JsonValue entry = JsonValue::object();
            entry.set("sequenceId", integer(sequence.sequenceId));
            JsonValue tracks = JsonValue::array();
            for (const LayoutAnimatedProperty& track : sequence.properties) {
                JsonValue trackItem = JsonValue::object();
                trackItem.set("name", text(track.name));
                trackItem.set("type", JsonValue::string(layoutPropertyTypeName(track.type)));
                JsonValue keyframes = JsonValue::array();
                for (const LayoutKeyframe& keyframe : track.keyframes) {
                    JsonValue key = JsonValue::object();
                    key.set("time", real(keyframe.time));
                    key.set("easing", JsonValue::string(kEasingNames[static_cast<int>(keyframe.easing)]));
                    if (layoutEasingHasOption(keyframe.easing)) key.set("option", real(keyframe.easingOption));
                    key.set("value", value(keyframe.value));
                    keyframes.push(std::move(key));
                }
                trackItem.set("keyframes", std::move(keyframes));
                tracks.push(std::move(trackItem));
            }
            entry.set("tracks", std::move(tracks));
            animations.push(std::move(entry));
        }
        item.set("animations", std::move(animations));
    }
    JsonValue properties = JsonValue::array();
    for (const LayoutProperty& entry : record.properties) properties.push(property(entry));
    item.set("properties", std::move(properties));
    if (!record.customProperties.empty()) {
        JsonValue custom = JsonValue::array();
        for (const LayoutProperty& entry : record.customProperties) custom.push(property(entry));
        item.set("customProperties", std::move(custom));
    }
    if (!record.children.empty()) {
        JsonValue children = JsonValue::array();
        for (const LayoutNodeRecord& child : record.children) children.push(node(child, jsControlled));
        item.set("children", std::move(children));
    }
    return item;
}

JsonValue Encoder::property(const LayoutProperty& entry)
{
    JsonValue item = JsonValue::object();
    item.set("name", text(entry.name));
    item.set("type", JsonValue::string(layoutPropertyTypeName(entry.type)));
    if (entry.platform != LayoutPlatform::All) {
        item.set("platform", JsonValue::string(kPlatformNames[static_cast<int>(entry.platform)]));
    }
    item.set("value", value(entry.value));
    return item;
}

JsonValue Encoder::value(const LayoutValue& item)
{
    return std::visit(
        [this](const auto& v) -> JsonValue {
            using T = std::decay_t<decltype(v)>;
            using A = std::vector<JsonValue>;
            if constexpr (std::is_same_v<T, bool>) {
                return JsonValue::boolean(v);
            } else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int32_t>) {
                return integer(v);
            } else if constexpr (std::is_same_v<T, float>) {
                return real(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return text(v);
            } else if constexpr (std::is_same_v<T, Vec2>) {
                return JsonValue::array(A{real(v.x), real(v.y)});
            } else if constexpr (std::is_same_v<T, Color3B>) {
                return JsonValue::array(A{integer(v.r), integer(v.g), integer(v.b)});
            } else if constexpr (std::is_same_v<T, LayoutPosition> || std::is_same_v<T, LayoutScale>) {
                return JsonValue::array(A{real(v.x), real(v.y), integer(v.type)});
            } else if constexpr (std::is_same_v<T, LayoutSize>) {
                return JsonValue::array(A{real(v.width), real(v.height), integer(v.type)});
            } else if constexpr (std::is_same_v<T, LayoutFloatScale>) {
                return JsonValue::array(A{real(v.value), integer(v.type)});
            } else if constexpr (std::is_same_v<T, LayoutFloatVar>) {
                return JsonValue::array(A{real(v.value), real(v.variance)});
            } else if constexpr (std::is_same_v<T, LayoutSpriteFrame>) {
                return JsonValue::array(A{text(v.sheet), text(v.frame)});
            } else if constexpr (std::is_same_v<T, LayoutColor4FVar>) {
                const auto color = [](const Color4F& c) {
                    return JsonValue::array(A{real(c.r), real(c.g), real(c.b), real(c.a)});
                };
                return JsonValue::array(A{color(v.color), color(v.variance)});
            } else if constexpr (std::is_same_v<T, LayoutFlip>) {
                return JsonValue::array(A{JsonValue::boolean(v.x), JsonValue::boolean(v.y)});
            } else if constexpr (std::is_same_v<T, LayoutBlendFunc>) {
                return JsonValue::array(A{integer(v.source), integer(v.destination)});
            } else if constexpr (std::is_same_v<T, LayoutBlock>) {
                return JsonValue::array(A{text(v.selector), target(v.target)});
            } else if constexpr (std::is_same_v<T, LayoutControlBlock>) {
                return JsonValue::array(A{text(v.selector), target(v.target), integer(v.events)});
            } else {
                static_assert(std::is_same_v<T, LayoutAnimationRef>);
                return JsonValue::array(A{text(v.file), text(v.name)});
            }
        },
        item);
}

// ---- JSON to document

class Decoder {
public:
    const std::string& error() const { return error_; }
    bool document(const JsonValue& json, LayoutDocument& document);

private:
    bool fail(const JsonValue& at, const std::string& message)
    {
        if (error_.empty()) error_ = std::to_string(at.line()) + ":" + std::to_string(at.column()) + ": " + message;
        return false;
    }
    bool expectObject(const JsonValue& json, const char* what, std::initializer_list<const char*> keys);
    const JsonValue* required(const JsonValue& object, const char* key, const char* what);

    bool real(const JsonValue& json, float& out);
    bool integer(const JsonValue& json, long long low, long long high, long long& out);
    bool sint(const JsonValue& json, int32_t& out);
    bool uint(const JsonValue& json, uint32_t& out);
    bool byte(const JsonValue& json, uint8_t& out);
    bool text(const JsonValue& json, std::string& out);
    bool flag(const JsonValue& json, bool& out);
    bool target(const JsonValue& json, LayoutTarget& out, bool allowNone = true);
    bool tuple(const JsonValue& json, size_t size, const char* shape);
    bool pair(const JsonValue& json, Vec2& out);
    bool color3(const JsonValue& json, Color3B& out);
    bool color4(const JsonValue& json, Color4F& out);
    bool frame(const JsonValue& json, LayoutSpriteFrame& out);

    bool sequence(const JsonValue& json, LayoutSequence& out);
    bool node(const JsonValue& json, LayoutNodeRecord& out, size_t depth);
    bool animation(const JsonValue& json, LayoutNodeSequence& out);
    bool property(const JsonValue& json, LayoutProperty& out);
    bool value(const JsonValue& json, LayoutPropertyType type, LayoutValue& out);
    bool keyframeValue(const JsonValue& json, LayoutPropertyType type, LayoutValue& out);

    bool jsControlled_ = false;
    std::string error_;
};

bool Decoder::expectObject(const JsonValue& json, const char* what, std::initializer_list<const char*> keys)
{
    if (!json.isObject()) return fail(json, std::string(what) + " must be an object");
    for (const auto& member : json.members()) {
        bool known = false;
        for (const char* key : keys) known = known || member.first == key;
        if (!known) return fail(member.second, "unknown key \"" + member.first + "\" in " + what);
    }
    return true;
}

const JsonValue* Decoder::required(const JsonValue& object, const char* key, const char* what)
{
    const JsonValue* value = object.find(key);
    if (!value) fail(object, std::string(what) + " needs \"" + key + "\"");
    return value;
}

bool Decoder::real(const JsonValue& json, float& out)
{
    if (json.isString()) {
        if (json.text() == "NaN") {
            out = std::numeric_limits<float>::quiet_NaN();
        } else if (json.text() == "Infinity" || json.text() == "-Infinity") {
            out = json.text()[0] == '-' ? -std::numeric_limits<float>::infinity()
                                        : std::numeric_limits<float>::infinity();
        } else {
            return fail(json, "expected a number");
        }
        return true;
    }
    if (!json.isNumber()) return fail(json, "expected a number");
    errno = 0;
    out = std::strtof(json.text().c_str(), nullptr);
    if (errno == ERANGE && std::isinf(out)) return fail(json, json.text() + " is out of float range");
    return true;
}

bool Decoder::integer(const JsonValue& json, long long low, long long high, long long& out)
{
    if (!json.isNumber() || json.text().find_first_of(".eE") != std::string::npos) {
        return fail(json, "expected a whole number");
    }
    errno = 0;
    out = std::strtoll(json.text().c_str(), nullptr, 10);
    if (errno == ERANGE || out < low || out > high) {
        return fail(json, json.text() + " is outside " + std::to_string(low) + " to " + std::to_string(high));
    }
    return true;
}

bool Decoder::sint(const JsonValue& json, int32_t& out)
{
    long long value = 0;
    if (!integer(json, LayoutByteWriter::kMinSInt, std::numeric_limits<int32_t>::max(), value)) return false;
    out = int32_t(value);
    return true;
}

bool Decoder::uint(const JsonValue& json, uint32_t& out)
{
    long long value = 0;
    if (!integer(json, 0, LayoutByteWriter::kMaxUInt, value)) return false;
    out = uint32_t(value);
    return true;
}

bool Decoder::byte(const JsonValue& json, uint8_t& out)
{
    long long value = 0;
    if (!integer(json, 0, 255, value)) return false;
    out = uint8_t(value);
    return true;
}

bool Decoder::text(const JsonValue& json, std::string& out)
{
    if (!json.isString()) return fail(json, "expected a string");
    if (json.text().size() > LayoutByteWriter::kMaxStringBytes) {
        return fail(json, "the string is longer than 65535 bytes");
    }
    out = json.text();
    return true;
}

bool Decoder::flag(const JsonValue& json, bool& out)
{
    if (!json.isBool()) return fail(json, "expected true or false");
    out = json.boolValue();
    return true;
}

bool Decoder::target(const JsonValue& json, LayoutTarget& out, bool allowNone)
{
    if (json.isString()) {
        for (int i = allowNone ? 0 : 1; i < 3; ++i) {
            if (json.text() == kTargetNames[i]) {
                out = static_cast<LayoutTarget>(i);
                return true;
            }
        }
    }
    return fail(json,
                allowNone ? "expected a target: \"none\", \"root\" or \"owner\""
                          : "expected a target: \"root\" or \"owner\"");
}

bool Decoder::tuple(const JsonValue& json, size_t size, const char* shape)
{
    if (!json.isArray() || json.items().size() != size) return fail(json, std::string("expected ") + shape);
    return true;
}

bool Decoder::pair(const JsonValue& json, Vec2& out)
{
    return tuple(json, 2, "[x, y]") && real(json.items()[0], out.x) && real(json.items()[1], out.y);
}

bool Decoder::color3(const JsonValue& json, Color3B& out)
{
    return tuple(json, 3, "[r, g, b] with values 0 to 255") && byte(json.items()[0], out.r)
        && byte(json.items()[1], out.g) && byte(json.items()[2], out.b);
}

bool Decoder::color4(const JsonValue& json, Color4F& out)
{
    return tuple(json, 4, "[r, g, b, a]") && real(json.items()[0], out.r) && real(json.items()[1], out.g)
        && real(json.items()[2], out.b) && real(json.items()[3], out.a);
}

bool Decoder::frame(const JsonValue& json, LayoutSpriteFrame& out)
{
    return tuple(json, 2, "[sheet, frame]") && text(json.items()[0], out.sheet) && text(json.items()[1], out.frame);
}

bool Decoder::document(const JsonValue& json, LayoutDocument& out)
{
    if (!expectObject(json, "the layout", {"version", "jsControlled", "sequences", "autoPlaySequenceId", "root"})) {
        return false;
    }
    out = LayoutDocument();
    if (const JsonValue* version = json.find("version")) {
        long long value = 0;
        if (!integer(*version, 1, LayoutDocument::kCurrentVersion, value)) return false;
        out.version = uint32_t(value);
    }
    if (const JsonValue* js = json.find("jsControlled")) {
        if (!flag(*js, out.jsControlled)) return false;
        if (out.jsControlled && out.version < 4) return fail(*js, "script control needs version 4 or later");
    }
    jsControlled_ = out.jsControlled;
    if (const JsonValue* sequences = json.find("sequences")) {
        if (!sequences->isArray()) return fail(*sequences, "\"sequences\" must be an array");
        if (out.version < 3 && !sequences->items().empty()) {
            return fail(*sequences, "sequences need version 3 or later");
        }
        for (const JsonValue& item : sequences->items()) {
            if (!sequence(item, out.sequences.emplace_back())) return false;
            if (out.version < 5 && (!out.sequences.back().callbacks.empty() || !out.sequences.back().sounds.empty())) {
                return fail(item, "callback and sound keyframes need version 5");
            }
        }
    }
    if (const JsonValue* autoPlay = json.find("autoPlaySequenceId")) {
        if (!sint(*autoPlay, out.autoPlaySequenceId)) return false;
        if (out.version < 3 && out.autoPlaySequenceId != -1)
            return fail(*autoPlay, "sequences need version 3 or later");
    }
    const JsonValue* root = required(json, "root", "the layout");
    return root && node(*root, out.root, 0);
}

bool Decoder::sequence(const JsonValue& json, LayoutSequence& out)
{
    if (!expectObject(json, "a sequence", {"id", "name", "duration", "chainedSequenceId", "callbacks", "sounds"})) {
        return false;
    }
    const JsonValue* id = required(json, "id", "a sequence");
    const JsonValue* name = required(json, "name", "a sequence");
    const JsonValue* duration = required(json, "duration", "a sequence");
    if (!id || !name || !duration || !uint(*id, out.id) || !text(*name, out.name) || !real(*duration, out.duration)) {
        return false;
    }
    if (const JsonValue* chained = json.find("chainedSequenceId"); chained && !sint(*chained, out.chainedSequenceId)) {
        return false;
    }
    if (const JsonValue* callbacks = json.find("callbacks")) {
        if (!callbacks->isArray()) return fail(*callbacks, "\"callbacks\" must be an array");
        for (const JsonValue& item : callbacks->items()) {
            LayoutCallbackKeyframe& keyframe = out.callbacks.emplace_back();
            if (!expectObject(item, "a callback keyframe", {"time", "selector", "target"})) return false;
            const JsonValue* time = required(item, "time", "a callback keyframe");
            const JsonValue* selector = required(item, "selector", "a callback keyframe");
            const JsonValue* who = required(item, "target", "a callback keyframe");
            if (!time || !selector || !who || !real(*time, keyframe.time) || !text(*selector, keyframe.selector)
                || !target(*who, keyframe.target)) {
                return false;
            }
        }
    }
    if (const JsonValue* sounds = json.find("sounds")) {
        if (!sounds->isArray()) return fail(*sounds, "\"sounds\" must be an array");
        for (const JsonValue& item : sounds->items()) {
            LayoutSoundKeyframe& keyframe = out.sounds.emplace_back();
            if (!expectObject(item, "a sound keyframe", {"time", "file", "pitch", "pan", "gain"})) return false;
            const JsonValue* time = required(item, "time", "a sound keyframe");
            const JsonValue* file = required(item, "file", "a sound keyframe");
            if (!time || !file || !real(*time, keyframe.time) || !text(*file, keyframe.file)) return false;
            const JsonValue* pitch = item.find("pitch");
            const JsonValue* pan = item.find("pan");
            const JsonValue* gain = item.find("gain");
            if ((pitch && !real(*pitch, keyframe.pitch)) || (pan && !real(*pan, keyframe.pan))
                || (gain && !real(*gain, keyframe.gain))) {
                return false;
            }
        }
    }
    return true;
}

bool Decoder::node(const JsonValue& json, LayoutNodeRecord& out, size_t depth)
{
    if (!expectObject(json, "a node",
                      {"class", "jsController", "memberTarget", "memberName", "animations", "properties",
                       "customProperties", "children"})) {
        return false;
    }
    if (depth >= LayoutReader::kMaxDepth) return fail(json, "nodes nested too deeply");
    const JsonValue* className = required(json, "class", "a node");
    if (!className || !text(*className, out.className)) return false;
    if (out.className.empty()) return fail(*className, "the class name is empty");
    if (const JsonValue* controller = json.find("jsController")) {
        if (!jsControlled_) return fail(*controller, "\"jsController\" needs \"jsControlled\": true");
        if (!text(*controller, out.jsController)) return false;
    }
    const JsonValue* memberTarget = json.find("memberTarget");
    const JsonValue* memberName = json.find("memberName");
    if (memberTarget) {
        if (!target(*memberTarget, out.memberTarget, false)) return false;
        if (memberName && !text(*memberName, out.memberName)) return false;
    } else if (memberName) {
        return fail(*memberName, "\"memberName\" needs \"memberTarget\"");
    }
    if (const JsonValue* animations = json.find("animations")) {
        if (!animations->isArray()) return fail(*animations, "\"animations\" must be an array");
        for (const JsonValue& item : animations->items()) {
            if (!animation(item, out.animations.emplace_back())) return false;
        }
    }
    for (const auto& [key, list] :
         {std::pair{"properties", &out.properties}, std::pair{"customProperties", &out.customProperties}}) {
        const JsonValue* properties = json.find(key);
        if (!properties) continue;
        if (!properties->isArray()) return fail(*properties, std::string("\"") + key + "\" must be an array");
        for (const JsonValue& item : properties->items()) {
            if (!property(item, list->emplace_back())) return false;
        }
    }
    if (const JsonValue* children = json.find("children")) {
        if (!children->isArray()) return fail(*children, "\"children\" must be an array");
        for (const JsonValue& item : children->items()) {
            if (!node(item, out.children.emplace_back(), depth + 1)) return false;
        }
    }
    return true;
}

bool Decoder::animation(const JsonValue& json, LayoutNodeSequence& out)
{
    if (!expectObject(json, "an animation", {"sequenceId", "tracks"})) return false;
    const JsonValue* id = required(json, "sequenceId", "an animation");
    const JsonValue* tracks = required(json, "tracks", "an animation");
    if (!id || !tracks || !uint(*id, out.sequenceId)) return false;
    if (!tracks->isArray()) return fail(*tracks, "\"tracks\" must be an array");
    for (const JsonValue& item : tracks->items()) {
        LayoutAnimatedProperty& track = out.properties.emplace_back();
        if (!expectObject(item, "a track", {"name", "type", "keyframes"})) return false;
        const JsonValue* name = required(item, "name", "a track");
        const JsonValue* type = required(item, "type", "a track");
        const JsonValue* keyframes = required(item, "keyframes", "a track");
        if (!name || !type || !keyframes || !text(*name, track.name)) return false;
        LayoutValue probe;
        if (!type->isString() || !layoutPropertyTypeFromName(type->text(), track.type)
            || !layoutKeyframeDefaultValue(track.type, probe)) {
            return fail(*type,
                        "a track's type is one of Position, ScaleLock, Degrees, Check, SpriteFrame, "
                        "Byte, Color3, FloatXY");
        }
        if (!keyframes->isArray()) return fail(*keyframes, "\"keyframes\" must be an array");
        for (const JsonValue& entry : keyframes->items()) {
            LayoutKeyframe& keyframe = track.keyframes.emplace_back();
            if (!expectObject(entry, "a keyframe", {"time", "easing", "option", "value"})) return false;
            const JsonValue* time = required(entry, "time", "a keyframe");
            const JsonValue* value = required(entry, "value", "a keyframe");
            if (!time || !value || !real(*time, keyframe.time)) return false;
            if (const JsonValue* easing = entry.find("easing")) {
                bool known = false;
                for (uint32_t i = 0; i < kLayoutEasingCount && !known; ++i) {
                    if (easing->isString() && easing->text() == kEasingNames[i]) {
                        keyframe.easing = static_cast<LayoutEasing>(i);
                        known = true;
                    }
                }
                if (!known) return fail(*easing, "unknown easing (see the list in tools/README.md)");
            }
            if (const JsonValue* option = entry.find("option")) {
                if (!layoutEasingHasOption(keyframe.easing)) {
                    return fail(*option, "only cubic and elastic easings take an option");
                }
                if (!real(*option, keyframe.easingOption)) return false;
            }
            if (!keyframeValue(*value, track.type, keyframe.value)) return false;
        }
    }
    return true;
}

bool Decoder::property(const JsonValue& json, LayoutProperty& out)
{
    if (!expectObject(json, "a property", {"name", "type", "platform", "value"})) return false;
    const JsonValue* name = required(json, "name", "a property");
    const JsonValue* type = required(json, "type", "a property");
    const JsonValue* value = required(json, "value", "a property");
    if (!name || !type || !value || !text(*name, out.name)) return false;
    if (!type->isString() || !layoutPropertyTypeFromName(type->text(), out.type)) {
        return fail(*type, "unknown property type (see the table in tools/README.md)");
    }
    if (const JsonValue* platform = json.find("platform")) {
        bool known = false;
        for (int i = 0; i < 3 && !known; ++i) {
            if (platform->isString() && platform->text() == kPlatformNames[i]) {
                out.platform = static_cast<LayoutPlatform>(i);
                known = true;
            }
        }
        if (!known) return fail(*platform, "expected a platform: \"all\", \"touch\" or \"desktop\"");
    }
    return this->value(*value, out.type, out.value);
}

bool Decoder::keyframeValue(const JsonValue& json, LayoutPropertyType type, LayoutValue& out)
{
    if (type == LayoutPropertyType::Position || type == LayoutPropertyType::ScaleLock) {
        Vec2 point;
        if (!pair(json, point)) return false;
        out = point;
        return true;
    }
    return value(json, type, out);
}

bool Decoder::value(const JsonValue& json, LayoutPropertyType type, LayoutValue& out)
{
    using T = LayoutPropertyType;
    const auto& items = json.items();
    switch (type) {
    case T::Position: {
        LayoutPosition v;
        if (!tuple(json, 3, "[x, y, positionType]") || !real(items[0], v.x) || !real(items[1], v.y)
            || !uint(items[2], v.type)) {
            return false;
        }
        out = v;
        return true;
    }
    case T::Size: {
        LayoutSize v;
        if (!tuple(json, 3, "[width, height, sizeType]") || !real(items[0], v.width) || !real(items[1], v.height)
            || !uint(items[2], v.type)) {
            return false;
        }
        out = v;
        return true;
    }
    case T::ScaleLock: {
        LayoutScale v;
        if (!tuple(json, 3, "[scaleX, scaleY, scaleType]") || !real(items[0], v.x) || !real(items[1], v.y)
            || !uint(items[2], v.type)) {
            return false;
        }
        out = v;
        return true;
    }
    case T::Point:
    case T::PointLock:
    case T::FloatXY: {
        Vec2 v;
        if (!pair(json, v)) return false;
        out = v;
        return true;
    }
    case T::Degrees:
    case T::Float: {
        float v = 0;
        if (!real(json, v)) return false;
        out = v;
        return true;
    }
    case T::Integer:
    case T::IntegerLabeled: {
        int32_t v = 0;
        if (!sint(json, v)) return false;
        out = v;
        return true;
    }
    case T::FloatVar: {
        LayoutFloatVar v;
        if (!tuple(json, 2, "[value, variance]") || !real(items[0], v.value) || !real(items[1], v.variance)) {
            return false;
        }
        out = v;
        return true;
    }
    case T::Check: {
        bool v = false;
        if (!flag(json, v)) return false;
        out = v;
        return true;
    }
    case T::SpriteFrame: {
        LayoutSpriteFrame v;
        if (!frame(json, v)) return false;
        out = std::move(v);
        return true;
    }
    case T::Byte: {
        uint8_t v = 0;
        if (!byte(json, v)) return false;
        out = v;
        return true;
    }
    case T::Color3: {
        Color3B v;
        if (!color3(json, v)) return false;
        out = v;
        return true;
    }
    case T::Color4FVar: {
        LayoutColor4FVar v;
        if (!tuple(json, 2, "[[r, g, b, a], [rVar, gVar, bVar, aVar]]") || !color4(items[0], v.color)
            || !color4(items[1], v.variance)) {
            return false;
        }
        out = v;
        return true;
    }
    case T::Flip: {
        LayoutFlip v;
        if (!tuple(json, 2, "[flipX, flipY]") || !flag(items[0], v.x) || !flag(items[1], v.y)) return false;
        out = v;
        return true;
    }
    case T::Blendmode: {
        LayoutBlendFunc v;
        if (!tuple(json, 2, "[source, destination]") || !uint(items[0], v.source) || !uint(items[1], v.destination)) {
            return false;
        }
        out = v;
        return true;
    }
    case T::Block: {
        LayoutBlock v;
        if (!tuple(json, 2, "[selector, target]") || !text(items[0], v.selector) || !target(items[1], v.target)) {
            return false;
        }
        out = std::move(v);
        return true;
    }
    case T::BlockCCControl: {
        LayoutControlBlock v;
        if (!tuple(json, 3, "[selector, target, events]") || !text(items[0], v.selector) || !target(items[1], v.target)
            || !uint(items[2], v.events)) {
            return false;
        }
        out = std::move(v);
        return true;
    }
    case T::Animation: {
        LayoutAnimationRef v;
        if (!tuple(json, 2, "[file, name]") || !text(items[0], v.file) || !text(items[1], v.name)) return false;
        out = std::move(v);
        return true;
    }
    case T::FloatScale: {
        LayoutFloatScale v;
        if (!tuple(json, 2, "[value, scaleType]") || !real(items[0], v.value) || !uint(items[1], v.type)) {
            return false;
        }
        out = v;
        return true;
    }
    case T::Texture:
    case T::FntFile:
    case T::Text:
    case T::FontTTF:
    case T::CCBFile:
    case T::String: {
        std::string v;
        if (!text(json, v)) return false;
        out = std::move(v);
        return true;
    }
    }
    return fail(json, "unknown property type");
}

}  // namespace

bool LayoutSource::write(const LayoutDocument& document, std::string& text, std::string& error)
{
    Encoder encoder;
    JsonValue json = encoder.document(document);
    if (!encoder.ok()) {
        error = encoder.error();
        return false;
    }
    text = json.write();
    return true;
}

bool LayoutSource::read(const std::string& text, LayoutDocument& document, std::string& error)
{
    JsonValue json;
    JsonError jsonError;
    if (!JsonValue::parse(text, json, jsonError)) {
        error = std::to_string(jsonError.line) + ":" + std::to_string(jsonError.column) + ": " + jsonError.message;
        return false;
    }
    Decoder decoder;
    if (!decoder.document(json, document)) {
        error = decoder.error();
        return false;
    }
    return true;
}

}  // namespace tools
