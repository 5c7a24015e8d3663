#include "engine/layout/NodeLoaderLibrary.h"

#include "engine/layout/ControlButtonLoader.h"
#include "engine/layout/LabelBMFontLoader.h"
#include "engine/layout/LabelTTFLoader.h"
#include "engine/layout/LayerColorLoader.h"
#include "engine/layout/LayerGradientLoader.h"
#include "engine/layout/LayerLoader.h"
#include "engine/layout/LayoutFileLoader.h"
#include "engine/layout/MenuItemImageLoader.h"
#include "engine/layout/MenuLoader.h"
#include "engine/layout/NodeLoader.h"
#include "engine/layout/Scale9SpriteLoader.h"
#include "engine/layout/ScrollViewLoader.h"
#include "engine/layout/SpriteLoader.h"

namespace engine {

NodeLoaderLibrary* NodeLoaderLibrary::getInstance()
{
    static NodeLoaderLibrary* shared = [] {
        auto* library = new NodeLoaderLibrary();
        library->registerDefaultLoaders();
        return library;
    }();
    return shared;
}

NodeLoaderLibrary* NodeLoaderLibrary::create()
{
    auto* library = new NodeLoaderLibrary();
    library->autorelease();
    return library;
}

NodeLoaderLibrary* NodeLoaderLibrary::createWithDefaultLoaders()
{
    NodeLoaderLibrary* library = create();
    library->registerDefaultLoaders();
    return library;
}

NodeLoaderLibrary::~NodeLoaderLibrary() { purge(); }

void NodeLoaderLibrary::registerDefaultLoaders()
{
    registerNodeLoader("CCNode", NodeLoader::loader());
    registerNodeLoader("CCLayer", LayerLoader::loader());
    registerNodeLoader("CCLayerColor", LayerColorLoader::loader());
    registerNodeLoader("CCLayerGradient", LayerGradientLoader::loader());
    registerNodeLoader("CCSprite", SpriteLoader::loader());
    registerNodeLoader("CCScale9Sprite", Scale9SpriteLoader::loader());
    registerNodeLoader("CCLabelTTF", LabelTTFLoader::loader());
    registerNodeLoader("CCLabelBMFont", LabelBMFontLoader::loader());
    registerNodeLoader("CCControlButton", ControlButtonLoader::loader());
    registerNodeLoader("CCScrollView", ScrollViewLoader::loader());
    registerNodeLoader("CCMenu", MenuLoader::loader());
    registerNodeLoader("CCMenuItemImage", MenuItemImageLoader::loader());
    registerNodeLoader("CCBFile", LayoutFileLoader::loader());
}

void NodeLoaderLibrary::registerNodeLoader(const std::string& className, NodeLoader* loader)
{
    if (!loader) return;
    loader->retain();
    auto found = loaders_.find(className);
    if (found != loaders_.end()) {
        found->second->release();
        found->second = loader;
    } else {
        loaders_.emplace(className, loader);
    }
}

void NodeLoaderLibrary::unregisterNodeLoader(const std::string& className)
{
    auto found = loaders_.find(className);
    if (found == loaders_.end()) return;
    NodeLoader* loader = found->second;
    loaders_.erase(found);
    loader->release();
}

NodeLoader* NodeLoaderLibrary::getNodeLoader(const std::string& className) const
{
    auto found = loaders_.find(className);
    return found == loaders_.end() ? nullptr : found->second;
}

void NodeLoaderLibrary::purge()
{
    std::map<std::string, NodeLoader*> loaders;
    loaders.swap(loaders_);
    for (auto& entry : loaders) entry.second->release();
}

}  // namespace engine
