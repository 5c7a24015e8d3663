// One property of a layout node record: type id, name, platform and a value tagged by type, exactly
// as the layout file holds it (no defaults applied, no units resolved).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "engine/base/Color.h"
#include "engine/base/Vec2.h"

namespace engine {

// The file's property type ids; the numbers are part of the format.
enum class LayoutPropertyType : uint8_t {
    Position = 0,
    Size = 1,
    Point = 2,
    PointLock = 3,
    ScaleLock = 4,
    Degrees = 5,
    Integer = 6,
    Float = 7,
    FloatVar = 8,
    Check = 9,
    SpriteFrame = 10,
    Texture = 11,
    Byte = 12,
    Color3 = 13,
    Color4FVar = 14,
    Flip = 15,
    Blendmode = 16,
    FntFile = 17,
    Text = 18,
    FontTTF = 19,
    IntegerLabeled = 20,
    Block = 21,
    Animation = 22,
    CCBFile = 23,
    String = 24,
    BlockCCControl = 25,
    FloatScale = 26,
    FloatXY = 27,
};
constexpr uint32_t kLayoutPropertyTypeCount = 28;

// "Position", "Size", ...; nullptr for an id outside the table.
const char* layoutPropertyTypeName(LayoutPropertyType type);
bool layoutPropertyTypeFromName(const std::string& name, LayoutPropertyType& type);

// Who receives a member assignment or a callback.
enum class LayoutTarget : uint8_t { None = 0, DocumentRoot = 1, Owner = 2 };

// Which devices a property applies to.
enum class LayoutPlatform : uint8_t { All = 0, Touch = 1, Desktop = 2 };

struct LayoutPosition {
    float x = 0, y = 0;
    uint32_t type = 0;  // position type: 0 bottom-left points ... 4 percent, 5 resolution-scaled
};
struct LayoutSize {
    float width = 0, height = 0;
    uint32_t type = 0;  // size type: 0 points, 1 percent, 2 inset, 3/4 one axis percent, 5 scaled
};
struct LayoutScale {
    float x = 1, y = 1;
    uint32_t type = 0;  // 0 absolute, 1 multiplied by the resolution scale
};
struct LayoutFloatScale {
    float value = 0;
    uint32_t type = 0;  // 0 absolute, 1 multiplied by the resolution scale
};
struct LayoutFloatVar {
    float value = 0, variance = 0;
};
// sheet "" means frame is an image file; both "" means no image.
struct LayoutSpriteFrame {
    std::string sheet, frame;
};
struct LayoutColor4FVar {
    Color4F color, variance;
};
struct LayoutFlip {
    bool x = false, y = false;
};
struct LayoutBlendFunc {
    uint32_t source = 1, destination = 771;  // OpenGL blend-factor numbers
};
// A menu-item callback; an empty selector means none.
struct LayoutBlock {
    std::string selector;
    LayoutTarget target = LayoutTarget::None;
};
// A control callback with the bit mask of events it fires on.
struct LayoutControlBlock {
    std::string selector;
    LayoutTarget target = LayoutTarget::None;
    uint32_t events = 0;
};
struct LayoutAnimationRef {
    std::string file, name;
};

// One alternative per value shape. Types that share a shape share an alternative, so the
// property's `type` tells them apart:
//   bool: Check            uint8_t: Byte           int32_t: Integer, IntegerLabeled
//   float: Degrees, Float  Vec2: Point, PointLock, FloatXY
//   std::string: Texture, FntFile, Text, FontTTF, CCBFile (a ".ccb" path), String
// Keyframe values use the same alternatives, with Vec2 also for Position and ScaleLock keyframes.
using LayoutValue = std::variant<bool, uint8_t, int32_t, float, std::string, Vec2, Color3B, LayoutPosition, LayoutSize,
                                 LayoutScale, LayoutFloatScale, LayoutFloatVar, LayoutSpriteFrame, LayoutColor4FVar,
                                 LayoutFlip, LayoutBlendFunc, LayoutBlock, LayoutControlBlock, LayoutAnimationRef>;

// The value a property of this type holds before anything is set (the alternative is what matters).
LayoutValue layoutDefaultValue(LayoutPropertyType type);
bool layoutValueFitsType(LayoutPropertyType type, const LayoutValue& value);

// Keyframes exist only for some types; false for the others.
bool layoutKeyframeDefaultValue(LayoutPropertyType type, LayoutValue& value);
bool layoutValueFitsKeyframe(LayoutPropertyType type, const LayoutValue& value);

// Equal values; floats compare by value, and NaN equals NaN so that documents compare sanely.
bool layoutValuesEqual(const LayoutValue& a, const LayoutValue& b);

struct LayoutProperty {
    LayoutPropertyType type = LayoutPropertyType::Integer;
    std::string name;
    LayoutPlatform platform = LayoutPlatform::All;
    LayoutValue value;
    size_t offset = 0;  // byte offset of the record in the file it was read from; 0 when built

    LayoutProperty() = default;
    LayoutProperty(std::string propertyName, LayoutPropertyType propertyType, LayoutValue propertyValue,
                   LayoutPlatform propertyPlatform = LayoutPlatform::All)
        : type(propertyType),
          name(std::move(propertyName)),
          platform(propertyPlatform),
          value(std::move(propertyValue))
    {
    }

    // The value as T, or nullptr when it holds another alternative.
    template <typename T>
    const T* get() const
    {
        return std::get_if<T>(&value);
    }
};

// Compares type, name, platform and value; the offset is where it came from, not what it is.
bool operator==(const LayoutProperty& a, const LayoutProperty& b);
inline bool operator!=(const LayoutProperty& a, const LayoutProperty& b) { return !(a == b); }

}  // namespace engine
