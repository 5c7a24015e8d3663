#include "screens/FuriSceneLayer.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "story/SceneModeTable.h"
#include "ui/LayoutMemberBinding.h"

namespace {

constexpr ReadingScreen kScreen{"FuriSceneLayer.ccbi", "FuriSceneLayer", "furi.mp3", MessagePane::kFuriMetrics, true};

}  // namespace

FuriSceneLayer* FuriSceneLayer::create()
{
    auto* screen = new FuriSceneLayer();
    screen->autorelease();
    return screen;
}

FuriSceneLayer::FuriSceneLayer() : ReadingSceneLayer(kScreen), spImg(nullptr) {}

FuriSceneLayer::~FuriSceneLayer() { engine::log("FuriSceneLayer Destructor"); }

bool FuriSceneLayer::onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node)
{
    if (target == this && memberName == "spImg") return LAYOUT_BIND_MEMBER(spImg, node);
    return ReadingSceneLayer::onAssignLayoutMember(target, memberName, node);
}

void FuriSceneLayer::onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader* loader)
{
    if (node != this || msgContainer) return;
    ReadingSceneLayer::onLayoutNodeLoaded(node, loader);
    playerSprite = spImg;
}

FuriSceneLayerLoader* FuriSceneLayerLoader::loader()
{
    auto* result = new FuriSceneLayerLoader();
    result->autorelease();
    return result;
}

FuriSceneLayerLoader::~FuriSceneLayerLoader() = default;

engine::Node* FuriSceneLayerLoader::createNode(engine::Node*, engine::LayoutNodeBuilder&)
{
    return FuriSceneLayer::create();
}

void registerFuriSceneLayerMode()
{
    const SceneModeTable::Entry facts = ReadingSceneLayer::modeFacts(kScreen, "Furi", "#cfe3ff");
    for (int mode : {FuriSceneLayer::kMode, FuriSceneLayer::kOtherMode})
        SceneModeTable::registerScreen<FuriSceneLayer, FuriSceneLayerLoader>(mode, facts, &FuriSceneLayer::runScene);
}
