// An axis-aligned rectangle: origin at its lower left corner, y up.
#pragma once

#include <algorithm>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& originValue, const Size& sizeValue) : origin(originValue), size(sizeValue) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }

    // Edges count as inside.
    constexpr bool containsPoint(const Vec2& point) const
    {
        return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& other) const
    {
        return !(getMaxX() < other.getMinX() || other.getMaxX() < getMinX() || getMaxY() < other.getMinY()
                 || other.getMaxY() < getMinY());
    }
    // The overlap of two rectangles; zero-sized when they only touch or do not meet.
    Rect intersection(const Rect& other) const
    {
        float minX = std::max(getMinX(), other.getMinX());
        float minY = std::max(getMinY(), other.getMinY());
        float maxX = std::min(getMaxX(), other.getMaxX());
        float maxY = std::min(getMaxY(), other.getMaxY());
        if (maxX <= minX || maxY <= minY) return Rect(minX, minY, 0, 0);
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }
    constexpr bool operator==(const Rect& other) const { return origin == other.origin && size == other.size; }
};

}  // namespace engine
