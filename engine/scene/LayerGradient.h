// A layer filled with a linear gradient from a start colour to an end colour along a direction
// vector; the default (0, -1) runs from the top (start) down to the bottom (end).
//
// The corner colours come from where each corner lies along the vector. With compressed
// interpolation (the default) the gradient is stretched so the first and the last corner along
// the vector get the pure start and end colours even for a diagonal vector; without it the
// gradient spans the square's diagonal and diagonal vectors never reach the pure colours.
// The node's displayed opacity scales both ends' opacities; the node colour is not used.
#pragma once

#include "engine/base/ChangeTracker.h"
#include "engine/scene/LayerColor.h"

namespace engine {

class LayerGradient : public LayerColor {
public:
    // Autoreleased; the layer covers the design size.
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    std::string getDescription() const override;

    void setStartColor(const Color3B& color)
    {
        startColor_ = color;
        ChangeTracker::markChanged();
    }
    const Color3B& getStartColor() const { return startColor_; }
    void setEndColor(const Color3B& color)
    {
        endColor_ = color;
        ChangeTracker::markChanged();
    }
    const Color3B& getEndColor() const { return endColor_; }
    void setStartOpacity(uint8_t opacity)
    {
        startOpacity_ = opacity;
        ChangeTracker::markChanged();
    }
    uint8_t getStartOpacity() const { return startOpacity_; }
    void setEndOpacity(uint8_t opacity)
    {
        endOpacity_ = opacity;
        ChangeTracker::markChanged();
    }
    uint8_t getEndOpacity() const { return endOpacity_; }
    // A zero vector draws the start colour everywhere.
    void setVector(const Vec2& vector)
    {
        vector_ = vector;
        ChangeTracker::markChanged();
    }
    const Vec2& getVector() const { return vector_; }
    void setCompressedInterpolation(bool compressed)
    {
        compressed_ = compressed;
        ChangeTracker::markChanged();
    }
    bool isCompressedInterpolation() const { return compressed_; }

    Quad getQuad(const AffineTransform& nodeToWorld = AffineTransform::identity()) const override;

protected:
    LayerGradient();

private:
    // The colour at a corner of the unit square centred on the origin (corners at (+-1, +-1)).
    Color4B colorAt(const Vec2& corner) const;

    Color3B startColor_ = colors::black;
    Color3B endColor_ = colors::black;
    uint8_t startOpacity_ = 255;
    uint8_t endOpacity_ = 255;
    Vec2 vector_{0, -1};
    bool compressed_ = true;
};

}  // namespace engine
