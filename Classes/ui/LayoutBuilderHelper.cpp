#include "ui/LayoutBuilderHelper.h"

#include "engine/layout/LayoutAnimationManager.h"
#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/layout/NodeLoaderLibrary.h"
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

engine::Scene* sceneWith(Node* node)
{
    engine::Scene* scene = engine::Scene::create();
    if (node) scene->addChild(node, 0, 0);
    return scene;
}

}  // namespace

engine::Scene* LayoutBuilderHelper::createBuilderScene(const std::string& fileName, const std::string& className,
    engine::NodeLoader* loader)
{
    return sceneWith(readWithLoader(fileName, className, loader, nullptr));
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
    engine::NodeLoader* loader, LayoutAnimationManager** animationManager)
{
    return readWithLoader(fileName, className, loader, animationManager);
}

engine::Scene* LayoutBuilderHelper::createBuilderSceneAndActions(const std::string& fileName,
    const std::string& className, engine::NodeLoader* loader, LayoutAnimationManager** animationManager)
{
    return sceneWith(readWithLoader(fileName, className, loader, animationManager));
}
