// The loaders a layout builder uses, by the class name a file gives its nodes. The shared library
// starts with the loaders of the editor's own classes; the application registers its custom
// classes (screens) by name. Registering a name again replaces its loader, so a screen may
// register its loader every time it is built.
#pragma once

#include <map>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class NodeLoader;

class NodeLoaderLibrary : public Ref {
public:
    // The library every builder uses unless given another. Made on first use with the standard
    // loaders registered; never destroyed.
    static NodeLoaderLibrary* getInstance();
    // An empty library, autoreleased.
    static NodeLoaderLibrary* create();
    // A library with the standard loaders, autoreleased.
    static NodeLoaderLibrary* createWithDefaultLoaders();

    ~NodeLoaderLibrary() override;

    // The loaders of CCNode, CCLayer, CCLayerColor, CCLayerGradient, CCSprite, CCScale9Sprite,
    // CCLabelTTF, CCLabelBMFont, CCControlButton, CCScrollView, CCMenu, CCMenuItemImage, CCBFile.
    void registerDefaultLoaders();
    // The library retains the loader (releasing the one it replaces). A null loader is ignored.
    void registerNodeLoader(const std::string& className, NodeLoader* loader);
    void unregisterNodeLoader(const std::string& className);
    // Null when the name is not registered.
    NodeLoader* getNodeLoader(const std::string& className) const;
    void purge();

private:
    NodeLoaderLibrary() = default;
    std::map<std::string, NodeLoader*> loaders_;  // retained
};

}  // namespace engine
