#include "screens/LoadingSceneLayer.h"

#include <cstdlib>

#include "host/HostBridge.h"
#include "audio/CSound.h"
#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "persistence/CSaveData.h"

namespace {

constexpr const char* kButtonEffect = "ef_button.mp3";

}  // namespace

LoadingSceneLayer* LoadingSceneLayer::create()
{
    auto* screen = new LoadingSceneLayer();
    screen->autorelease();
    return screen;
}

LoadingSceneLayer::LoadingSceneLayer()
{
    // The recovery screen's note positions and advert draws come from this seed.
    srand48(static_cast<long>(engine::WallClock::now()));
    owner = this;
    saveData.readSaveData();
}

LoadingSceneLayer::~LoadingSceneLayer() { engine::log("LoadingSceneLayer Destructor"); }

void LoadingSceneLayer::initCreate(float)
{
    // Without the host's video service no request may stay pending.
    if (!koukokuAdfurikunMovieInitial()) koukokuAdfurikunMovieReset();
    sound->preLoadNoCheckEffectMusic(kButtonEffect);
    load(true, true);
}

engine::LayoutControlHandler LoadingSceneLayer::onResolveLayoutControlCallback(engine::Ref*, const std::string&)
{
    return {};
}

engine::LayoutMenuHandler LoadingSceneLayer::onResolveLayoutMenuCallback(engine::Ref*, const std::string&)
{
    return {};
}

bool LoadingSceneLayer::onAssignLayoutMember(engine::Ref*, const std::string&, engine::Node*) { return false; }

void LoadingSceneLayer::onLayoutNodeLoaded(engine::Node*, engine::NodeLoader*)
{
    scheduleOnce([this](float elapsed) { initCreate(elapsed); }, kStartDelay, "initCreate");
}

LoadingSceneLayerLoader* LoadingSceneLayerLoader::loader()
{
    auto* made = new LoadingSceneLayerLoader();
    made->autorelease();
    return made;
}

LoadingSceneLayerLoader::~LoadingSceneLayerLoader() = default;

engine::Node* LoadingSceneLayerLoader::createNode(engine::Node*, engine::LayoutNodeBuilder&)
{
    return LoadingSceneLayer::create();
}
