#include "screens/FlashbackSceneLayer.h"

#include <utility>

#include "audio/CSound.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/scene/ScrollView.h"
#include "story/SceneModeTable.h"
#include "ui/LayoutMemberBinding.h"
#include "ui/TableViewCustom.h"

namespace {

constexpr const char* kLayoutFile = "FlashbackSceneLayer.ccbi";
constexpr const char* kClassName = "FlashbackSceneLayer";
constexpr const char* kMusic = "kaiso.mp3";

}  // namespace

FlashbackSceneLayer* FlashbackSceneLayer::create()
{
    auto* screen = new FlashbackSceneLayer();
    screen->autorelease();
    return screen;
}

FlashbackSceneLayer::FlashbackSceneLayer()
    : scView(nullptr),
      msgNextY(MessagePane::kFlashbackMetrics.initialHeight),
      msgContainer(nullptr),
      scrollBar(nullptr),
      pane(MessagePane::kFlashbackMetrics, scView, msgContainer, scrollBar, msgNextY)
{
    owner = this;
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
}

FlashbackSceneLayer::~FlashbackSceneLayer() { engine::log("FlashbackSceneLayer Destructor"); }

void FlashbackSceneLayer::onKeyReleased(engine::KeyCode key, engine::Event*)
{
    if (key == engine::KeyCode::Back) engine::Director::getInstance().end();
}

engine::LayoutControlHandler FlashbackSceneLayer::onResolveLayoutControlCallback(engine::Ref* target,
                                                                                 const std::string& name)
{
    if (target == this && name == "btnNextClick") return layoutControlHandler(this, &FlashbackSceneLayer::btnNextClick);
    return {};
}

engine::LayoutMenuHandler FlashbackSceneLayer::onResolveLayoutMenuCallback(engine::Ref*, const std::string&)
{
    return {};
}

bool FlashbackSceneLayer::onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node)
{
    if (target != this) return false;
    if (memberName == "scView") return LAYOUT_BIND_MEMBER(scView, node);
    return false;
}

void FlashbackSceneLayer::onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader*)
{
    if (node != this || msgContainer) return;
    sound->playBackMusic(kMusic);
    if (scView) {
        pane.setUp(this);
    } else {
        engine::log("FlashbackSceneLayer: \"%s\" has no scroll view \"scView\"; the story text is not shown",
                    kLayoutFile);
    }
}

void FlashbackSceneLayer::runScene()
{
    if (!restoreFlag) {
        nextMsg(nullptr, false);
        return;
    }
    if (!msgContainer) return;
    pane.replay(
        *this, [this](kSceneMgr* copy) { nextMsg(copy, true); }, true);
}

void FlashbackSceneLayer::nextMsg(kSceneMgr* replayState, bool noScroll)
{
    const std::string text = replayState ? next(false, replayState) : next(true, nullptr);
    buttonFlag = false;
    if (msgContainer) pane.addParagraph(text, noScroll);
}

void FlashbackSceneLayer::btnNextClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    nextMsg(nullptr, false);
}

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
    SceneModeTable::Entry facts;
    facts.layoutFile = kLayoutFile;
    facts.className = kClassName;
    facts.screenName = "flashback";
    facts.firstStep = SceneModeTable::FirstStep::Always;
    facts.music = kMusic;
    facts.pictures = {TableViewCustom::kBasePicture, TableViewCustom::kBarPicture};
    facts.mapColour = "#dddddd";
    SceneModeTable::registerScreen<FlashbackSceneLayer, FlashbackSceneLayerLoader>(FlashbackSceneLayer::kMode,
                                                                                   std::move(facts),
                                                                                   &FlashbackSceneLayer::runScene);
}
