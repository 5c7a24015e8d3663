#include "engine/layout/LayoutReader.h"

#include <algorithm>
#include <cstring>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutByteReader.h"

namespace engine {
namespace {

// Fewest bytes each record can take, to refuse counts the remaining data cannot hold.
constexpr size_t kMinStringBytes = 2;
constexpr size_t kMinSequenceBytes = 4;
constexpr size_t kMinCallbackKeyframeBytes = 3;
constexpr size_t kMinSoundKeyframeBytes = 5;
constexpr size_t kMinNodeSequenceBytes = 2;
constexpr size_t kMinTrackBytes = 3;
constexpr size_t kMinKeyframeBytes = 3;
constexpr size_t kMinPropertyBytes = 4;
constexpr size_t kMinNodeBytes = 4;
// Larger counts grow as their records arrive rather than being allocated up front.
constexpr size_t kReserveLimit = 256;

class Parser {
public:
    Parser(const uint8_t* data, size_t size, bool singlePropertyCount)
        : in_(data, size),
          singlePropertyCount_(singlePropertyCount)
    {
    }

    bool parse(LayoutDocument& document);
    const LayoutByteReader& input() const { return in_; }

private:
    bool readCount(size_t minBytesEach, const char* what, uint32_t& count);
    bool readCachedString(std::string& value);
    bool readTarget(const char* what, LayoutTarget& target);
    bool readSequence(LayoutSequence& sequence);
    bool readNode(LayoutNodeRecord& node, size_t depth);
    bool readNodeSequence(LayoutNodeSequence& sequence);
    bool readKeyframeValue(LayoutPropertyType type, LayoutValue& value);
    bool readProperties(uint32_t count, std::vector<LayoutProperty>& properties);
    bool readProperty(LayoutProperty& property);
    bool readValue(LayoutPropertyType type, LayoutValue& value);
    bool readPair(Vec2& value) { return in_.readFloat(value.x) && in_.readFloat(value.y); }
    // Version 1 has no unit after Position, Size and ScaleLock values.
    bool readUnit(uint32_t& unit) { return version_ < 2 || in_.readUInt(unit); }

    LayoutByteReader in_;
    bool singlePropertyCount_;
    uint32_t version_ = 0;
    bool jsControlled_ = false;
    const std::vector<std::string>* strings_ = nullptr;
};

bool Parser::parse(LayoutDocument& document)
{
    const uint8_t* magic = nullptr;
    if (in_.remaining() < 4) return in_.fail(0, "too short for a layout file header");
    in_.readBytes(4, magic);
    if (std::memcmp(magic, "ibcc", 4) != 0) return in_.fail(0, "not a layout file (magic is not \"ibcc\")");
    size_t versionOffset = in_.offset();
    if (!in_.readUInt(version_)) return false;
    if (version_ < 1 || version_ > LayoutDocument::kCurrentVersion) {
        return in_.fail(versionOffset,
                        "unsupported version " + std::to_string(version_) + " (versions 1 to "
                            + std::to_string(LayoutDocument::kCurrentVersion) + " are read)");
    }
    document.version = version_;
    if (version_ >= 4 && !in_.readBool(jsControlled_)) return false;
    document.jsControlled = jsControlled_;

    uint32_t stringCount = 0;
    if (!readCount(kMinStringBytes, "string", stringCount)) return false;
    document.strings.resize(stringCount);
    for (std::string& text : document.strings) {
        if (!in_.readString(text)) return false;
    }
    strings_ = &document.strings;

    if (version_ >= 3) {
        uint32_t sequenceCount = 0;
        if (!readCount(kMinSequenceBytes, "sequence", sequenceCount)) return false;
        document.sequences.resize(sequenceCount);
        for (LayoutSequence& sequence : document.sequences) {
            if (!readSequence(sequence)) return false;
        }
        if (!in_.readSInt(document.autoPlaySequenceId)) return false;
    }
    if (!readNode(document.root, 0)) return false;
    if (!in_.atEnd()) {
        return in_.fail(in_.offset(), std::to_string(in_.remaining()) + " byte(s) after the root node");
    }
    return true;
}

bool Parser::readCount(size_t minBytesEach, const char* what, uint32_t& count)
{
    size_t start = in_.offset();
    if (!in_.readUInt(count)) return false;
    if (count > in_.remaining() / minBytesEach) {
        return in_.fail(start,
                        std::string(what) + " count " + std::to_string(count) + " is more than the "
                            + std::to_string(in_.remaining()) + " bytes left can hold");
    }
    return true;
}

bool Parser::readCachedString(std::string& value)
{
    size_t start = in_.offset();
    uint32_t index = 0;
    if (!in_.readUInt(index)) return false;
    if (index >= strings_->size()) {
        return in_.fail(start,
                        "string index " + std::to_string(index) + " out of range (" + std::to_string(strings_->size())
                            + " strings)");
    }
    value = (*strings_)[index];
    return true;
}

bool Parser::readTarget(const char* what, LayoutTarget& target)
{
    size_t start = in_.offset();
    uint32_t raw = 0;
    if (!in_.readUInt(raw)) return false;
    if (raw > static_cast<uint32_t>(LayoutTarget::Owner)) {
        return in_.fail(start, std::string("unknown ") + what + " target " + std::to_string(raw));
    }
    target = static_cast<LayoutTarget>(raw);
    return true;
}

bool Parser::readSequence(LayoutSequence& sequence)
{
    if (!in_.readFloat(sequence.duration) || !readCachedString(sequence.name) || !in_.readUInt(sequence.id)
        || !in_.readSInt(sequence.chainedSequenceId)) {
        return false;
    }
    if (version_ < 5) return true;
    uint32_t count = 0;
    if (!readCount(kMinCallbackKeyframeBytes, "callback keyframe", count)) return false;
    sequence.callbacks.resize(count);
    for (LayoutCallbackKeyframe& keyframe : sequence.callbacks) {
        if (!in_.readFloat(keyframe.time) || !readCachedString(keyframe.selector)
            || !readTarget("callback keyframe", keyframe.target)) {
            return false;
        }
    }
    if (!readCount(kMinSoundKeyframeBytes, "sound keyframe", count)) return false;
    sequence.sounds.resize(count);
    for (LayoutSoundKeyframe& keyframe : sequence.sounds) {
        if (!in_.readFloat(keyframe.time) || !readCachedString(keyframe.file) || !in_.readFloat(keyframe.pitch)
            || !in_.readFloat(keyframe.pan) || !in_.readFloat(keyframe.gain)) {
            return false;
        }
    }
    return true;
}

bool Parser::readNode(LayoutNodeRecord& node, size_t depth)
{
    node.offset = in_.offset();
    if (depth >= LayoutReader::kMaxDepth) {
        return in_.fail(node.offset, "node tree deeper than " + std::to_string(LayoutReader::kMaxDepth));
    }
    if (!readCachedString(node.className)) return false;
    if (jsControlled_ && !readCachedString(node.jsController)) return false;
    if (!readTarget("member assignment", node.memberTarget)) return false;
    if (node.memberTarget != LayoutTarget::None && !readCachedString(node.memberName)) return false;

    if (version_ >= 3) {
        uint32_t count = 0;
        if (!readCount(kMinNodeSequenceBytes, "animated sequence", count)) return false;
        node.animations.resize(count);
        for (LayoutNodeSequence& sequence : node.animations) {
            if (!readNodeSequence(sequence)) return false;
        }
    }

    uint32_t regular = 0;
    uint32_t custom = 0;
    if (!readCount(kMinPropertyBytes, "property", regular)) return false;
    if (version_ >= 3 && !singlePropertyCount_ && !readCount(kMinPropertyBytes, "custom property", custom)) {
        return false;
    }
    if (uint64_t(regular) + custom > in_.remaining() / kMinPropertyBytes) {
        return in_.fail(in_.offset(),
                        "property counts " + std::to_string(regular) + " + " + std::to_string(custom)
                            + " are more than the bytes left can hold");
    }
    if (!readProperties(regular, node.properties)) return false;
    if (!readProperties(custom, node.customProperties)) return false;

    uint32_t childCount = 0;
    if (!readCount(kMinNodeBytes, "child", childCount)) return false;
    // Grown one record at a time: a count is only a claim until its records have been read.
    node.children.reserve(std::min<size_t>(childCount, kReserveLimit));
    for (uint32_t i = 0; i < childCount; ++i) {
        if (!readNode(node.children.emplace_back(), depth + 1)) return false;
    }
    return true;
}

bool Parser::readProperties(uint32_t count, std::vector<LayoutProperty>& properties)
{
    properties.reserve(std::min<size_t>(count, kReserveLimit));
    for (uint32_t i = 0; i < count; ++i) {
        if (!readProperty(properties.emplace_back())) return false;
    }
    return true;
}

bool Parser::readNodeSequence(LayoutNodeSequence& sequence)
{
    uint32_t count = 0;
    if (!in_.readUInt(sequence.sequenceId)) return false;
    if (!readCount(kMinTrackBytes, "animated property", count)) return false;
    sequence.properties.resize(count);
    for (LayoutAnimatedProperty& track : sequence.properties) {
        if (!readCachedString(track.name)) return false;
        size_t typeOffset = in_.offset();
        uint32_t rawType = 0;
        if (!in_.readUInt(rawType)) return false;
        LayoutValue probe;
        track.type = static_cast<LayoutPropertyType>(rawType);
        if (rawType >= kLayoutPropertyTypeCount || !layoutKeyframeDefaultValue(track.type, probe)) {
            return in_.fail(typeOffset,
                            "property type " + std::to_string(rawType) + " of \"" + track.name
                                + "\" cannot have keyframes");
        }
        uint32_t keyframeCount = 0;
        if (!readCount(kMinKeyframeBytes, "keyframe", keyframeCount)) return false;
        track.keyframes.resize(keyframeCount);
        for (LayoutKeyframe& keyframe : track.keyframes) {
            if (!in_.readFloat(keyframe.time)) return false;
            size_t easingOffset = in_.offset();
            uint32_t easing = 0;
            if (!in_.readUInt(easing)) return false;
            if (easing >= kLayoutEasingCount) {
                return in_.fail(easingOffset, "unknown easing type " + std::to_string(easing));
            }
            keyframe.easing = static_cast<LayoutEasing>(easing);
            if (layoutEasingHasOption(keyframe.easing) && !in_.readFloat(keyframe.easingOption)) {
                return false;
            }
            if (!readKeyframeValue(track.type, keyframe.value)) return false;
        }
    }
    return true;
}

bool Parser::readKeyframeValue(LayoutPropertyType type, LayoutValue& value)
{
    switch (type) {
    case LayoutPropertyType::Position:
    case LayoutPropertyType::ScaleLock:
    case LayoutPropertyType::FloatXY: {
        Vec2 pair;
        if (!readPair(pair)) return false;
        value = pair;
        return true;
    }
    case LayoutPropertyType::Degrees:
    case LayoutPropertyType::Check:
    case LayoutPropertyType::SpriteFrame:
    case LayoutPropertyType::Byte:
    case LayoutPropertyType::Color3:
        return readValue(type, value);
    default:
        return in_.fail(in_.offset(), "keyframe of an unanimatable type");
    }
}

bool Parser::readProperty(LayoutProperty& property)
{
    property.offset = in_.offset();
    uint32_t rawType = 0;
    if (!in_.readUInt(rawType)) return false;
    if (rawType >= kLayoutPropertyTypeCount) {
        return in_.fail(property.offset, "unknown property type " + std::to_string(rawType));
    }
    property.type = static_cast<LayoutPropertyType>(rawType);
    if (!readCachedString(property.name)) return false;
    size_t platformOffset = in_.offset();
    uint8_t platform = 0;
    if (!in_.readByte(platform)) return false;
    if (platform > static_cast<uint8_t>(LayoutPlatform::Desktop)) {
        return in_.fail(platformOffset,
                        "unknown platform " + std::to_string(platform) + " on property \"" + property.name + "\"");
    }
    property.platform = static_cast<LayoutPlatform>(platform);
    return readValue(property.type, property.value);
}

bool Parser::readValue(LayoutPropertyType type, LayoutValue& value)
{
    switch (type) {
    case LayoutPropertyType::Position: {
        LayoutPosition position;
        if (!in_.readFloat(position.x) || !in_.readFloat(position.y) || !readUnit(position.type)) {
            return false;
        }
        value = position;
        return true;
    }
    case LayoutPropertyType::Size: {
        LayoutSize size;
        if (!in_.readFloat(size.width) || !in_.readFloat(size.height) || !readUnit(size.type)) {
            return false;
        }
        value = size;
        return true;
    }
    case LayoutPropertyType::ScaleLock: {
        LayoutScale scale;
        if (!in_.readFloat(scale.x) || !in_.readFloat(scale.y) || !readUnit(scale.type)) return false;
        value = scale;
        return true;
    }
    case LayoutPropertyType::Point:
    case LayoutPropertyType::PointLock:
    case LayoutPropertyType::FloatXY: {
        Vec2 pair;
        if (!readPair(pair)) return false;
        value = pair;
        return true;
    }
    case LayoutPropertyType::Degrees:
    case LayoutPropertyType::Float: {
        float number = 0;
        if (!in_.readFloat(number)) return false;
        value = number;
        return true;
    }
    case LayoutPropertyType::Integer:
    case LayoutPropertyType::IntegerLabeled: {
        int32_t number = 0;
        if (!in_.readSInt(number)) return false;
        value = number;
        return true;
    }
    case LayoutPropertyType::FloatVar: {
        LayoutFloatVar var;
        if (!in_.readFloat(var.value) || !in_.readFloat(var.variance)) return false;
        value = var;
        return true;
    }
    case LayoutPropertyType::Check: {
        bool flag = false;
        if (!in_.readBool(flag)) return false;
        value = flag;
        return true;
    }
    case LayoutPropertyType::SpriteFrame: {
        LayoutSpriteFrame frame;
        if (!readCachedString(frame.sheet) || !readCachedString(frame.frame)) return false;
        value = std::move(frame);
        return true;
    }
    case LayoutPropertyType::Byte: {
        uint8_t byte = 0;
        if (!in_.readByte(byte)) return false;
        value = byte;
        return true;
    }
    case LayoutPropertyType::Color3: {
        Color3B color;
        if (!in_.readByte(color.r) || !in_.readByte(color.g) || !in_.readByte(color.b)) return false;
        value = color;
        return true;
    }
    case LayoutPropertyType::Color4FVar: {
        LayoutColor4FVar color;
        for (Color4F* part : {&color.color, &color.variance}) {
            if (!in_.readFloat(part->r) || !in_.readFloat(part->g) || !in_.readFloat(part->b)
                || !in_.readFloat(part->a)) {
                return false;
            }
        }
        value = color;
        return true;
    }
    case LayoutPropertyType::Flip: {
        LayoutFlip flip;
        if (!in_.readBool(flip.x) || !in_.readBool(flip.y)) return false;
        value = flip;
        return true;
    }
    case LayoutPropertyType::Blendmode: {
        LayoutBlendFunc blend;
        if (!in_.readUInt(blend.source) || !in_.readUInt(blend.destination)) return false;
        value = blend;
        return true;
    }
    case LayoutPropertyType::Block: {
        LayoutBlock block;
        if (!readCachedString(block.selector) || !readTarget("callback", block.target)) return false;
        value = std::move(block);
        return true;
    }
    case LayoutPropertyType::BlockCCControl: {
        LayoutControlBlock block;
        if (!readCachedString(block.selector) || !readTarget("callback", block.target) || !in_.readUInt(block.events)) {
            return false;
        }
        value = std::move(block);
        return true;
    }
    case LayoutPropertyType::Animation: {
        LayoutAnimationRef animation;
        if (!readCachedString(animation.file) || !readCachedString(animation.name)) return false;
        value = std::move(animation);
        return true;
    }
    case LayoutPropertyType::FloatScale: {
        LayoutFloatScale scale;
        if (!in_.readFloat(scale.value) || !in_.readUInt(scale.type)) return false;
        value = scale;
        return true;
    }
    case LayoutPropertyType::Texture:
    case LayoutPropertyType::FntFile:
    case LayoutPropertyType::Text:
    case LayoutPropertyType::FontTTF:
    case LayoutPropertyType::CCBFile:
    case LayoutPropertyType::String: {
        std::string text;
        if (!readCachedString(text)) return false;
        value = std::move(text);
        return true;
    }
    }
    return in_.fail(in_.offset(), "unknown property type");
}

std::unique_ptr<LayoutDocument> finish(std::unique_ptr<LayoutDocument> document, const Parser& parser,
                                       const std::string& fileName, LayoutReadError* error)
{
    if (!parser.input().failed()) return document;
    engine::log("layout: cannot read \"%s\" at byte %zu: %s", fileName.c_str(), parser.input().errorOffset(),
                parser.input().error().c_str());
    if (error) *error = {parser.input().errorOffset(), parser.input().error()};
    return nullptr;
}

}  // namespace

std::unique_ptr<LayoutDocument> LayoutReader::read(const uint8_t* data, size_t size, const std::string& fileName,
                                                   LayoutReadError* error)
{
    auto document = std::make_unique<LayoutDocument>();
    document->fileName = fileName;
    Parser parser(data, size, false);
    if (!parser.parse(*document) && document->version == 3) {
        // Version-3 files from before custom properties existed have a single property count;
        // the version number does not tell them apart, so try that layout before giving up.
        auto early = std::make_unique<LayoutDocument>();
        early->fileName = fileName;
        Parser fallback(data, size, true);
        if (fallback.parse(*early)) return early;
    }
    return finish(std::move(document), parser, fileName, error);
}

std::unique_ptr<LayoutDocument> LayoutReader::read(const std::vector<uint8_t>& data, const std::string& fileName,
                                                   LayoutReadError* error)
{
    return read(data.data(), data.size(), fileName, error);
}

std::unique_ptr<LayoutDocument> LayoutReader::readFile(const std::string& fileName, LayoutReadError* error)
{
    std::vector<unsigned char> data = FileUtils::getInstance().getDataFromFile(fileName);
    if (data.empty()) {
        engine::log("layout: cannot read \"%s\" at byte 0: the file is missing or empty", fileName.c_str());
        if (error) *error = {0, "the file is missing or empty"};
        return nullptr;
    }
    return read(data.data(), data.size(), fileName, error);
}

}  // namespace engine
