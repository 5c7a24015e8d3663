#include "screens/EndingSceneLayer.h"

#include "audio/CSound.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "story/SceneModeTable.h"
#include "ui/LayoutBuilderHelper.h"

EndingSceneLayer* EndingSceneLayer::create()
{
    auto* screen = new EndingSceneLayer();
    screen->autorelease();
    return screen;
}

// Unlike the other screens the ending leaves `owner` unset: it opens no panel.
EndingSceneLayer::EndingSceneLayer()
{
    buttonFlag = false;
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
}

EndingSceneLayer::~EndingSceneLayer() { engine::log("EndingSceneLayer Destructor"); }

void EndingSceneLayer::onEnd(float) { startOver(); }

void EndingSceneLayer::onKeyReleased(engine::KeyCode key, engine::Event*)
{
    if (key == engine::KeyCode::Back) engine::Director::getInstance().end();
}

engine::LayoutControlHandler EndingSceneLayer::onResolveLayoutControlCallback(engine::Ref*, const std::string&)
{
    return {};
}

engine::LayoutMenuHandler EndingSceneLayer::onResolveLayoutMenuCallback(engine::Ref*, const std::string&) { return {}; }

bool EndingSceneLayer::onAssignLayoutMember(engine::Ref*, const std::string&, engine::Node*) { return false; }

void EndingSceneLayer::onLayoutNodeLoaded(engine::Node*, engine::NodeLoader*)
{
    sound->playBackMusic(kMusic);
    scheduleOnce([this](float elapsed) { onEnd(elapsed); }, kRestartDelay, "onEnd");
}

EndingSceneLayerLoader* EndingSceneLayerLoader::loader()
{
    auto* made = new EndingSceneLayerLoader();
    made->autorelease();
    return made;
}

EndingSceneLayerLoader::~EndingSceneLayerLoader() = default;

engine::Node* EndingSceneLayerLoader::createNode(engine::Node*, engine::LayoutNodeBuilder&)
{
    return EndingSceneLayer::create();
}

void registerEndingSceneLayerMode()
{
    SceneModeTable::Entry entry;
    entry.layoutFile = EndingSceneLayer::kLayoutFile;
    entry.className = EndingSceneLayer::kClassName;
    entry.screenName = "ending";
    entry.music = EndingSceneLayer::kMusic;
    entry.mapColour = "#ffd24d";
    entry.build = [](const SceneModeTable::Entry& row) {
        return LayoutBuilderHelper::createBuilderScene(row.layoutFile, row.className, EndingSceneLayerLoader::loader());
    };
    // No start operation: the ending starts itself when its layout has been read.
    SceneModeTable::registerMode(EndingSceneLayer::kMode, entry);
}
