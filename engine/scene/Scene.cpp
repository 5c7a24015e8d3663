#include "engine/scene/Scene.h"

#include "engine/runtime/Director.h"

namespace engine {

Scene* Scene::create()
{
    auto* scene = new Scene();
    scene->autorelease();
    return scene;
}

Scene::Scene()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance().getDesignSize());
}

std::string Scene::getDescription() const { return "<Scene | tag = " + std::to_string(getTag()) + ">"; }

}  // namespace engine
