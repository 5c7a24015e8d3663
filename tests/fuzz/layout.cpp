// Fuzz target: the layout-file reader with the node builder, over any bytes, as a layout file of
// the app (or one it includes) would be read. Nodes are built with the engine's loaders and the
// game's screens as registered at launch; sub-files, pictures and fonts come from the sample
// story, so a file may name them. The first byte chooses the owner: none (the root owns itself)
// or a plain layer. A read either fails with nothing left behind or gives a root.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/layout/LayoutReader.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "screens/StoryScreens.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    const std::string source = PROJECT_SOURCE_DIR;
    engine::FileUtils::getInstance().setSearchPaths(
        {std::string(PROJECT_BINARY_DIR) + "/assets", source + "/assets/pictures", source + "/assets/scenario"});
    registerStoryScreens();
    engine::Director::getInstance().runWithScene(engine::Scene::create());
    engine::Director::getInstance().mainLoopStep(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    fuzzsupport::quietLog();
    const std::vector<uint8_t> bytes(data + 1, data + size);
    // The document alone, then the whole tree.
    engine::LayoutReader::read(bytes, "fuzz.ccbi");
    engine::Layer* owner = data[0] & 1 ? engine::Layer::create() : nullptr;
    {
        engine::LayoutNodeBuilder builder;
        engine::Node* root = builder.readNodeGraphFromData(bytes, "fuzz.ccbi", owner);
        if (root) {
            engine::Scene* scene = engine::Director::getInstance().getRunningScene();
            scene->addChild(root);
            // One frame: timelines, timers and drawing of what was built.
            engine::Director::getInstance().mainLoopStep(1.0f / 60);
            root->removeFromParent();
        }
    }
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}
