#include "ui/LayoutBuilderHelper.h"

#include "engine/base/Log.h"
#include "engine/layout/LayoutAnimationManager.h"
#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using engine::LayoutAnimationManager;
using engine::LayoutNodeBuilder;
using engine::Node;
using engine::NodeLoaderLibrary;

namespace {

// One read on a fresh reader over the shared library, without default binder, resolver or
// listener; the manager, when asked for, gets a reference of its own before the reader goes.
Node* readFile(const std::string& fileName, engine::Ref* owner, LayoutAnimationManager** animationManager)
{
    auto* reader = new LayoutNodeBuilder(NodeLoaderLibrary::getInstance(), nullptr, nullptr, nullptr);
    Node* node = reader->readNodeGraphFromFile(fileName, owner);
    if (animationManager) {
        *animationManager = node ? reader->getAnimationManager() : nullptr;
        if (*animationManager) (*animationManager)->retain();
    }
    reader->release();
    return node;
}

Node* readWithLoader(const std::string& fileName, const std::string& className, engine::NodeLoader* loader,
                     LayoutAnimationManager** animationManager)
{
    NodeLoaderLibrary::getInstance()->registerNodeLoader(className, loader);
    return readFile(fileName, nullptr, animationManager);
}

// A screen whose file cannot be built still has to let the player out: the scene then holds an
// empty layer on which the back key ends the game, as it does on every screen.
engine::Scene* sceneWith(Node* node, const std::string& fileName)
{
    engine::Scene* scene = engine::Scene::create();
    if (node) {
        scene->addChild(node, 0, 0);
        return scene;
    }
    engine::log(
        "LayoutBuilderHelper: screen \"%s\" cannot be built (the layout log line above says why); "
        "an empty screen is shown, and the back key ends the game",
        fileName.c_str());
    engine::Layer* empty = engine::Layer::create();
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [](engine::KeyCode key, engine::Event*) {
        if (key == engine::KeyCode::Back) engine::Director::getInstance().end();
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, empty);
    scene->addChild(empty, 0, 0);
    return scene;
}

}  // namespace

engine::Scene* LayoutBuilderHelper::createBuilderScene(const std::string& fileName, const std::string& className,
                                                       engine::NodeLoader* loader)
{
    return sceneWith(readWithLoader(fileName, className, loader, nullptr), fileName);
}

Node* LayoutBuilderHelper::createBuilderNode(const std::string& fileName, engine::Ref* owner)
{
    return readFile(fileName, owner, nullptr);
}

Node* LayoutBuilderHelper::createBuilderNode(const std::string& fileName, const std::string& className,
                                             engine::NodeLoader* loader)
{
    return readWithLoader(fileName, className, loader, nullptr);
}

Node* LayoutBuilderHelper::createBuilderNodeAndActions(const std::string& fileName, engine::Ref* owner,
                                                       LayoutAnimationManager** animationManager)
{
    return readFile(fileName, owner, animationManager);
}

Node* LayoutBuilderHelper::createBuilderNodeAndActions(const std::string& fileName, const std::string& className,
                                                       engine::NodeLoader* loader,
                                                       LayoutAnimationManager** animationManager)
{
    return readWithLoader(fileName, className, loader, animationManager);
}

engine::Scene* LayoutBuilderHelper::createBuilderSceneAndActions(const std::string& fileName,
                                                                 const std::string& className,
                                                                 engine::NodeLoader* loader,
                                                                 LayoutAnimationManager** animationManager)
{
    return sceneWith(readWithLoader(fileName, className, loader, animationManager), fileName);
}
