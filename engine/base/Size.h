// A width and a height in points.
#pragma once

namespace engine {

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float widthValue, float heightValue) : width(widthValue), height(heightValue) {}

    constexpr bool operator==(const Size& other) const { return width == other.width && height == other.height; }
    constexpr bool operator!=(const Size& other) const { return !(*this == other); }
};

}  // namespace engine
