#include "screens/ReadingSceneLayer.h"

#include "audio/CSound.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/scene/ScrollView.h"
#include "ui/LayoutMemberBinding.h"
#include "ui/TableViewCustom.h"

ReadingSceneLayer::ReadingSceneLayer(const ReadingScreen& screen)
    : scView(nullptr),
      msgNextY(screen.metrics.initialHeight),
      msgContainer(nullptr),
      scrollBar(nullptr),
      pane(screen.metrics, scView, msgContainer, scrollBar, msgNextY),
      screen_(screen)
{
    owner = this;
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
}

ReadingSceneLayer::~ReadingSceneLayer() = default;

void ReadingSceneLayer::onKeyReleased(engine::KeyCode key, engine::Event*)
{
    if (key == engine::KeyCode::Back) engine::Director::getInstance().end();
}

engine::LayoutControlHandler ReadingSceneLayer::onResolveLayoutControlCallback(engine::Ref* target,
                                                                               const std::string& name)
{
    if (target == this && name == "btnNextClick") return layoutControlHandler(this, &ReadingSceneLayer::btnNextClick);
    return {};
}

engine::LayoutMenuHandler ReadingSceneLayer::onResolveLayoutMenuCallback(engine::Ref*, const std::string&)
{
    return {};
}

bool ReadingSceneLayer::onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node)
{
    if (target != this) return false;
    if (memberName == "scView") return LAYOUT_BIND_MEMBER(scView, node);
    return false;
}

void ReadingSceneLayer::onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader*)
{
    if (node != this || msgContainer) return;
    sound->playBackMusic(screen_.music);
    if (scView) {
        pane.setUp(this);
    } else {
        engine::log("%s: \"%s\" has no scroll view \"scView\"; the story text is not shown", screen_.className,
                    screen_.layoutFile);
    }
}

void ReadingSceneLayer::runScene()
{
    if (!restoreFlag) {
        nextMsg(nullptr, false);
        return;
    }
    if (!msgContainer) return;
    const bool noScroll = !screen_.replayScrolls;
    pane.replay(
        *this, [this, noScroll](kSceneMgr* copy) { nextMsg(copy, noScroll); }, true);
}

void ReadingSceneLayer::nextMsg(kSceneMgr* replayState, bool noScroll)
{
    const std::string text = replayState ? next(false, replayState) : next(true, nullptr);
    buttonFlag = false;
    if (msgContainer) pane.addParagraph(text, noScroll);
}

void ReadingSceneLayer::btnNextClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    nextMsg(nullptr, false);
}

SceneModeTable::Entry ReadingSceneLayer::modeFacts(const ReadingScreen& screen, const char* screenName,
                                                   const char* mapColour)
{
    SceneModeTable::Entry facts;
    facts.layoutFile = screen.layoutFile;
    facts.className = screen.className;
    facts.screenName = screenName;
    facts.firstStep = SceneModeTable::FirstStep::Always;
    facts.music = screen.music;
    facts.pictures = {TableViewCustom::kBasePicture, TableViewCustom::kBarPicture};
    facts.mapColour = mapColour;
    return facts;
}
