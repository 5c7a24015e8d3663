#include "screens/FuriSceneLayer.h"

#include "audio/CSound.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "story/SceneModeTable.h"
#include "ui/LayoutMemberBinding.h"
#include "ui/TableViewCustom.h"

namespace {

constexpr const char* kLayoutFile = "FuriSceneLayer.ccbi";
constexpr const char* kClassName = "FuriSceneLayer";
constexpr const char* kMusic = "furi.mp3";

}  // namespace

FuriSceneLayer* FuriSceneLayer::create()
{
    auto* screen = new FuriSceneLayer();
    screen->autorelease();
    return screen;
}

FuriSceneLayer::FuriSceneLayer()
    : scView(nullptr),
      spImg(nullptr),
      msgNextY(MessagePane::kFuriMetrics.initialHeight),
      msgContainer(nullptr),
      scrollBar(nullptr),
      pane(MessagePane::kFuriMetrics, scView, msgContainer, scrollBar, msgNextY)
{
    owner = this;
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
}

FuriSceneLayer::~FuriSceneLayer() { engine::log("FuriSceneLayer Destructor"); }

void FuriSceneLayer::onKeyReleased(engine::KeyCode key, engine::Event*)
{
    if (key == engine::KeyCode::Back) engine::Director::getInstance().end();
}

engine::LayoutControlHandler FuriSceneLayer::onResolveLayoutControlCallback(engine::Ref* target,
                                                                            const std::string& name)
{
    if (target == this && name == "btnNextClick") return layoutControlHandler(this, &FuriSceneLayer::btnNextClick);
    return {};
}

engine::LayoutMenuHandler FuriSceneLayer::onResolveLayoutMenuCallback(engine::Ref*, const std::string&) { return {}; }

bool FuriSceneLayer::onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node)
{
    if (target != this) return false;
    if (memberName == "spImg") return LAYOUT_BIND_MEMBER(spImg, node);
    if (memberName == "scView") return LAYOUT_BIND_MEMBER(scView, node);
    return false;
}

void FuriSceneLayer::onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader*)
{
    if (node != this || msgContainer) return;
    sound->playBackMusic(kMusic);
    if (scView) {
        pane.setUp(this);
    } else {
        engine::log("FuriSceneLayer: \"%s\" has no scroll view \"scView\"; the story text is not shown", kLayoutFile);
    }
    playerSprite = spImg;
}

void FuriSceneLayer::runScene()
{
    if (!restoreFlag) {
        nextMsg(nullptr, false);
        return;
    }
    if (!msgContainer) return;
    pane.replay(
        *this, [this](kSceneMgr* copy) { nextMsg(copy, false); }, true);
}

void FuriSceneLayer::nextMsg(kSceneMgr* replayState, bool noScroll)
{
    const std::string text = replayState ? next(false, replayState) : next(true, nullptr);
    buttonFlag = false;
    if (msgContainer) pane.addParagraph(text, noScroll);
}

void FuriSceneLayer::btnNextClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    nextMsg(nullptr, false);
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
    SceneModeTable::Entry facts;
    facts.layoutFile = kLayoutFile;
    facts.className = kClassName;
    facts.screenName = "Furi";
    facts.firstStep = SceneModeTable::FirstStep::Always;
    facts.music = kMusic;
    facts.pictures = {TableViewCustom::kBasePicture, TableViewCustom::kBarPicture};
    facts.mapColour = "#cfe3ff";
    for (int mode : {FuriSceneLayer::kMode, FuriSceneLayer::kOtherMode})
        SceneModeTable::registerScreen<FuriSceneLayer, FuriSceneLayerLoader>(mode, facts, &FuriSceneLayer::runScene);
}
