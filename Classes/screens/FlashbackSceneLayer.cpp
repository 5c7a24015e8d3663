#include "screens/FlashbackSceneLayer.h"

#include "engine/base/Log.h"
#include "story/SceneModeTable.h"

namespace {

// A restored flashback is rebuilt without scrolling; the newest text is shown at its end.
constexpr ReadingScreen kScreen{"FlashbackSceneLayer.ccbi", "FlashbackSceneLayer", "kaiso.mp3",
                                MessagePane::kFlashbackMetrics, false};

}  // namespace

FlashbackSceneLayer* FlashbackSceneLayer::create()
{
    auto* screen = new FlashbackSceneLayer();
    screen->autorelease();
    return screen;
}

FlashbackSceneLayer::FlashbackSceneLayer() : ReadingSceneLayer(kScreen) {}

FlashbackSceneLayer::~FlashbackSceneLayer() { engine::log("FlashbackSceneLayer Destructor"); }

FlashbackSceneLayerLoader* FlashbackSceneLayerLoader::loader()
{
    auto* result = new FlashbackSceneLayerLoader();
    result->autorelease();
    return result;
}

FlashbackSceneLayerLoader::~FlashbackSceneLayerLoader() = default;

engine::Node* FlashbackSceneLayerLoader::createNode(engine::Node*, engine::LayoutNodeBuilder&)
{
    return FlashbackSceneLayer::create();
}

void registerFlashbackSceneLayerMode()
{
    SceneModeTable::registerScreen<FlashbackSceneLayer, FlashbackSceneLayerLoader>(
        FlashbackSceneLayer::kMode, ReadingSceneLayer::modeFacts(kScreen, "flashback", "#dddddd"),
        &FlashbackSceneLayer::runScene);
}
