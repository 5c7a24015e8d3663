// What the renderer draws: vertices of textured quads and how they blend.
//
// Positions are in design points in the scene's space (nodes apply their transforms before
// queueing). Texture coordinates are fractions of the texture, (0, 0) at its top-left pixel.
// Colours are premultiplied like textures: a colour c at opacity o is (c * o, o).
#pragma once

#include "engine/base/Color.h"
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

}  // namespace engine
