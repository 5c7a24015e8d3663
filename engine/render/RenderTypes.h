// What the renderer draws: vertices of textured quads and how they blend.
//
// Positions are in design points in the scene's space (nodes apply their transforms before
// queueing). Texture coordinates are fractions of the texture, (0, 0) at its top-left pixel.
// Colours are premultiplied like textures: a colour c at opacity o is (c * o, o).
#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"

namespace engine {

struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 texCoord;
};

struct Quad {
    Vertex topLeft;
    Vertex bottomLeft;
    Vertex topRight;
    Vertex bottomRight;
};

enum class BlendFactor { Zero, One, SourceAlpha, OneMinusSourceAlpha, DestinationColor, OneMinusDestinationColor };

struct BlendFunc {
    BlendFactor source = BlendFactor::One;
    BlendFactor destination = BlendFactor::OneMinusSourceAlpha;

    constexpr bool operator==(const BlendFunc& other) const
    {
        return source == other.source && destination == other.destination;
    }
    constexpr bool operator!=(const BlendFunc& other) const { return !(*this == other); }
};

namespace blend {
// For premultiplied textures and colours: the default.
constexpr BlendFunc premultiplied{BlendFactor::One, BlendFactor::OneMinusSourceAlpha};
constexpr BlendFunc additive{BlendFactor::One, BlendFactor::One};
constexpr BlendFunc opaque{BlendFactor::One, BlendFactor::Zero};
}  // namespace blend

// A node's colour at an opacity (0 to 255), premultiplied for the vertices.
constexpr Color4B premultipliedColor(const Color3B& color, uint8_t opacity)
{
    return {uint8_t((color.r * opacity + 127) / 255), uint8_t((color.g * opacity + 127) / 255),
            uint8_t((color.b * opacity + 127) / 255), opacity};
}

// The quad that draws `localRect` (node space, y up) through `nodeToWorld`, showing the part
// `textureRect` (pixels, origin at the top-left, y down) of a texture `textureWidth` x
// `textureHeight` pixels; the texture's top edge goes to the rectangle's top edge. For an
// untextured quad the texture arguments do not matter.
inline Quad makeQuad(const Rect& localRect, const AffineTransform& nodeToWorld, const Color4B& color,
                     const Rect& textureRect = Rect(), float textureWidth = 1, float textureHeight = 1)
{
    float left = textureRect.getMinX() / textureWidth;
    float right = textureRect.getMaxX() / textureWidth;
    float top = textureRect.getMinY() / textureHeight;
    float bottom = textureRect.getMaxY() / textureHeight;
    Quad quad;
    quad.topLeft = {nodeToWorld.apply(Vec2(localRect.getMinX(), localRect.getMaxY())), color, Vec2(left, top)};
    quad.bottomLeft = {nodeToWorld.apply(Vec2(localRect.getMinX(), localRect.getMinY())), color, Vec2(left, bottom)};
    quad.topRight = {nodeToWorld.apply(Vec2(localRect.getMaxX(), localRect.getMaxY())), color, Vec2(right, top)};
    quad.bottomRight = {nodeToWorld.apply(Vec2(localRect.getMaxX(), localRect.getMinY())), color, Vec2(right, bottom)};
    return quad;
}

}  // namespace engine
