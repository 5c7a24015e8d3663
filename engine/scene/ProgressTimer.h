// A progress gauge of the bar type: shows the part of a sprite's picture that the percentage
// uncovers.
//
// The midpoint is where the bar grows from, in units of the content size ((0, 0) lower left);
// the change rate says how much each axis follows the percentage (1: it grows from nothing to
// whole, 0: it stays whole). So midpoint (0, 0) with rate (1, 0) fills left to right at full
// height, and with rate (0, 1) bottom up at full width. At 0 percent a bar with any rate above
// 0 shows nothing.
//
// The gauge retains its sprite and draws from its texture, rectangle and flips; the sprite is not
// a child, and its own position and colour are not used: the gauge's displayed colour and
// opacity are. The content size is the sprite's.
#pragma once

#include "engine/base/ChangeTracker.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { Bar };

    // Autoreleased; null without a sprite. Starts at 0 percent, midpoint (0.5, 0.5), rate (1, 1).
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    std::string getDescription() const override;

    void setType(Type type)
    {
        type_ = type;
        ChangeTracker::markChanged();
    }
    Type getType() const { return type_; }
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_; }
    // Clamped to 0 .. 100.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    // Each coordinate clamped to 0 .. 1.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }

    // The shown part in the gauge's space; empty (zero width or height) when nothing shows.
    Rect getVisibleRect() const;
    // False when nothing shows; otherwise the quad of the shown part through `nodeToWorld`.
    bool getQuad(Quad& quad, const AffineTransform& nodeToWorld = AffineTransform::identity()) const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ProgressTimer();

private:
    Sprite* sprite_ = nullptr;  // retained
    Type type_ = Type::Bar;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
};

}  // namespace engine
