// A fade through a colour (black by default): in the first half the old scene is shown and the
// colour covers it more and more, in the second half the new scene is shown and the colour
// clears. The renderer draws the shown scene and then the colour at getCoverOpacity().
#pragma once

#include "engine/base/Color.h"
#include "engine/runtime/TransitionScene.h"

namespace engine {

class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = colors::black);
    std::string getDescription() const override;

    const Color3B& getCoverColor() const { return color_; }
    uint8_t getCoverOpacity() const { return coverOpacity_; }
    // The scene on view under the colour: the old one in the first half, the new one after.
    Scene* getShownScene() const;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    TransitionFade(float duration, Scene* scene, const Color3B& color);
    void updateTransition(float progress) override;

private:
    Color3B color_;
    uint8_t coverOpacity_ = 0;
    bool secondHalf_ = false;
};

}  // namespace engine
