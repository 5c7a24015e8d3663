#include "engine/layout/NodeLoaderLibrary.h"

#include "engine/layout/LayerLoader.h"
#include "engine/layout/LayoutFileLoader.h"
#include "engine/layout/NodeLoader.h"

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

NodeLoaderLibrary::~NodeLoaderLibrary()
{
    purge();
}

void NodeLoaderLibrary::registerDefaultLoaders()
{
    registerNodeLoader("CCNode", NodeLoader::loader());
    registerNodeLoader("CCLayer", LayerLoader::loader());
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
