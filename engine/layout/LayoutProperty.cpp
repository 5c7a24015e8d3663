#include "engine/layout/LayoutProperty.h"

#include <cmath>

namespace engine {
namespace {

const char* const kTypeNames[kLayoutPropertyTypeCount] =
    {"Position",   "Size",      "Point",     "PointLock",   "ScaleLock",      "Degrees",    "Integer",
     "Float",      "FloatVar",  "Check",     "SpriteFrame", "Texture",        "Byte",       "Color3",
     "Color4FVar", "Flip",      "Blendmode", "FntFile",     "Text",           "FontTTF",    "IntegerLabeled",
     "Block",      "Animation", "CCBFile",   "String",      "BlockCCControl", "FloatScale", "FloatXY"};

bool sameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool sameColor(const Color4F& a, const Color4F& b)
{
    return sameFloat(a.r, b.r) && sameFloat(a.g, b.g) && sameFloat(a.b, b.b) && sameFloat(a.a, b.a);
}

bool same(bool a, bool b) { return a == b; }
bool same(uint8_t a, uint8_t b) { return a == b; }
bool same(int32_t a, int32_t b) { return a == b; }
bool same(float a, float b) { return sameFloat(a, b); }
bool same(const std::string& a, const std::string& b) { return a == b; }
bool same(const Vec2& a, const Vec2& b) { return sameFloat(a.x, b.x) && sameFloat(a.y, b.y); }
bool same(const Color3B& a, const Color3B& b) { return a == b; }
bool same(const LayoutPosition& a, const LayoutPosition& b)
{
    return sameFloat(a.x, b.x) && sameFloat(a.y, b.y) && a.type == b.type;
}
bool same(const LayoutSize& a, const LayoutSize& b)
{
    return sameFloat(a.width, b.width) && sameFloat(a.height, b.height) && a.type == b.type;
}
bool same(const LayoutScale& a, const LayoutScale& b)
{
    return sameFloat(a.x, b.x) && sameFloat(a.y, b.y) && a.type == b.type;
}
bool same(const LayoutFloatScale& a, const LayoutFloatScale& b)
{
    return sameFloat(a.value, b.value) && a.type == b.type;
}
bool same(const LayoutFloatVar& a, const LayoutFloatVar& b)
{
    return sameFloat(a.value, b.value) && sameFloat(a.variance, b.variance);
}
bool same(const LayoutSpriteFrame& a, const LayoutSpriteFrame& b) { return a.sheet == b.sheet && a.frame == b.frame; }
bool same(const LayoutColor4FVar& a, const LayoutColor4FVar& b)
{
    return sameColor(a.color, b.color) && sameColor(a.variance, b.variance);
}
bool same(const LayoutFlip& a, const LayoutFlip& b) { return a.x == b.x && a.y == b.y; }
bool same(const LayoutBlendFunc& a, const LayoutBlendFunc& b)
{
    return a.source == b.source && a.destination == b.destination;
}
bool same(const LayoutBlock& a, const LayoutBlock& b) { return a.selector == b.selector && a.target == b.target; }
bool same(const LayoutControlBlock& a, const LayoutControlBlock& b)
{
    return a.selector == b.selector && a.target == b.target && a.events == b.events;
}
bool same(const LayoutAnimationRef& a, const LayoutAnimationRef& b) { return a.file == b.file && a.name == b.name; }

}  // namespace

const char* layoutPropertyTypeName(LayoutPropertyType type)
{
    auto index = static_cast<uint32_t>(type);
    return index < kLayoutPropertyTypeCount ? kTypeNames[index] : nullptr;
}

bool layoutPropertyTypeFromName(const std::string& name, LayoutPropertyType& type)
{
    for (uint32_t index = 0; index < kLayoutPropertyTypeCount; ++index) {
        if (name == kTypeNames[index]) {
            type = static_cast<LayoutPropertyType>(index);
            return true;
        }
    }
    return false;
}

LayoutValue layoutDefaultValue(LayoutPropertyType type)
{
    switch (type) {
    case LayoutPropertyType::Position:
        return LayoutPosition{};
    case LayoutPropertyType::Size:
        return LayoutSize{};
    case LayoutPropertyType::Point:
    case LayoutPropertyType::PointLock:
    case LayoutPropertyType::FloatXY:
        return Vec2{};
    case LayoutPropertyType::ScaleLock:
        return LayoutScale{};
    case LayoutPropertyType::Degrees:
    case LayoutPropertyType::Float:
        return 0.0f;
    case LayoutPropertyType::Integer:
    case LayoutPropertyType::IntegerLabeled:
        return int32_t{0};
    case LayoutPropertyType::FloatVar:
        return LayoutFloatVar{};
    case LayoutPropertyType::Check:
        return false;
    case LayoutPropertyType::SpriteFrame:
        return LayoutSpriteFrame{};
    case LayoutPropertyType::Byte:
        return uint8_t{0};
    case LayoutPropertyType::Color3:
        return Color3B{};
    case LayoutPropertyType::Color4FVar:
        return LayoutColor4FVar{};
    case LayoutPropertyType::Flip:
        return LayoutFlip{};
    case LayoutPropertyType::Blendmode:
        return LayoutBlendFunc{};
    case LayoutPropertyType::Block:
        return LayoutBlock{};
    case LayoutPropertyType::Animation:
        return LayoutAnimationRef{};
    case LayoutPropertyType::BlockCCControl:
        return LayoutControlBlock{};
    case LayoutPropertyType::FloatScale:
        return LayoutFloatScale{};
    case LayoutPropertyType::Texture:
    case LayoutPropertyType::FntFile:
    case LayoutPropertyType::Text:
    case LayoutPropertyType::FontTTF:
    case LayoutPropertyType::CCBFile:
    case LayoutPropertyType::String:
        break;
    }
    return std::string();
}

bool layoutValueFitsType(LayoutPropertyType type, const LayoutValue& value)
{
    return static_cast<uint32_t>(type) < kLayoutPropertyTypeCount && layoutDefaultValue(type).index() == value.index();
}

bool layoutKeyframeDefaultValue(LayoutPropertyType type, LayoutValue& value)
{
    switch (type) {
    case LayoutPropertyType::Position:
    case LayoutPropertyType::ScaleLock:
    case LayoutPropertyType::FloatXY:
        value = Vec2{};
        return true;
    case LayoutPropertyType::Degrees:
        value = 0.0f;
        return true;
    case LayoutPropertyType::Check:
        value = false;
        return true;
    case LayoutPropertyType::SpriteFrame:
        value = LayoutSpriteFrame{};
        return true;
    case LayoutPropertyType::Byte:
        value = uint8_t{0};
        return true;
    case LayoutPropertyType::Color3:
        value = Color3B{};
        return true;
    default:
        return false;
    }
}

bool layoutValueFitsKeyframe(LayoutPropertyType type, const LayoutValue& value)
{
    LayoutValue expected;
    return layoutKeyframeDefaultValue(type, expected) && expected.index() == value.index();
}

bool layoutValuesEqual(const LayoutValue& a, const LayoutValue& b)
{
    if (a.index() != b.index()) return false;
    return std::visit(
        [&b](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            return same(left, std::get<T>(b));
        },
        a);
}

bool operator==(const LayoutProperty& a, const LayoutProperty& b)
{
    return a.type == b.type && a.name == b.name && a.platform == b.platform && layoutValuesEqual(a.value, b.value);
}

}  // namespace engine
