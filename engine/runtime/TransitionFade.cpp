#include "engine/runtime/TransitionFade.h"

#include <cmath>

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    auto* transition = new TransitionFade(duration, scene, color);
    transition->autorelease();
    return transition;
}

TransitionFade::TransitionFade(float duration, Scene* scene, const Color3B& color)
    : TransitionScene(duration, scene),
      color_(color)
{
}

std::string TransitionFade::getDescription() const
{
    return "<TransitionFade | tag = " + std::to_string(getTag()) + ">";
}

void TransitionFade::updateTransition(float progress)
{
    secondHalf_ = progress >= 0.5f;
    float cover = secondHalf_ ? (1 - progress) * 2 : progress * 2;
    coverOpacity_ = static_cast<uint8_t>(std::lround(255 * cover));
}

Scene* TransitionFade::getShownScene() const { return secondHalf_ || !getOutScene() ? getInScene() : getOutScene(); }

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (Scene* shown = getShownScene()) shown->visit(renderer, parentToWorld);
    Scene::visit(renderer, parentToWorld);
}

}  // namespace engine
