// A layer filled with one colour: an untextured quad over its content rectangle in its displayed
// colour and opacity (premultiplied).
#pragma once

#include "engine/base/ChangeTracker.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // Autoreleased. Without a size the layer covers the design size; without a colour it is
    // transparent black.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    std::string getDescription() const override;

    void changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }
    void changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }
    void changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

    void setBlendFunc(const BlendFunc& blend)
    {
        blend_ = blend;
        ChangeTracker::markChanged();
    }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // The quad the layer draws, through `nodeToWorld`.
    virtual Quad getQuad(const AffineTransform& nodeToWorld = AffineTransform::identity()) const;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor();

private:
    BlendFunc blend_ = blend::premultiplied;
};

}  // namespace engine
