#include "screens/GameSceneLayer.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "host/HostBridge.h"
#include "audio/CSound.h"
#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "persistence/CSaveData.h"
#include "story/SceneModeTable.h"
#include "text/StringFunctions.h"
#include "ui/CSpriteCommon.h"
#include "ui/LayoutBuilderHelper.h"
#include "ui/LayoutMemberBinding.h"
#include "ui/TableViewCustom.h"

namespace {

constexpr const char* kLayoutFile = "GameSceneLayer.ccbi";
constexpr const char* kClassName = "GameSceneLayer";
constexpr const char* kMsgLayerFile = "MsgLayer.ccbi";
constexpr const char* kMessageWindowFile = "MessageWindow.ccbi";
constexpr const char* kMusic = "game.mp3";
constexpr const char* kFirstPicture = "playview000.png";
constexpr const char* kGaugePicture = "gejinaka.png";
constexpr const char* kFont = "kiloji.ttf";
constexpr const char* kBonusTimer = "setBonusTime";
constexpr float kPictureScale = 0.9f;
constexpr int kPictureZOrder = 4;
constexpr int kFrameZOrder = 5;
constexpr float kGaugeFontSize = 40;
constexpr float kStockFontSize = 32;
constexpr float kBonusInterval = 1.0f;
constexpr int32_t kFullHeal = 1800;
constexpr int32_t kReviewedFullHeal = 3600;
constexpr int kRecoveryMode = 5;
const engine::Vec2 kStockPosition{55, 100};
const engine::Color3B kGaugeColor{0, 0, 255};
const engine::Color3B kStockColor{255, 0, 0};

int64_t secondsNow() { return static_cast<int64_t>(engine::WallClock::now()); }

engine::EventDispatcher& dispatcher() { return engine::Director::getInstance().getEventDispatcher(); }

}  // namespace

GameSceneLayer* GameSceneLayer::create()
{
    auto* screen = new GameSceneLayer();
    screen->autorelease();
    return screen;
}

GameSceneLayer::GameSceneLayer()
    : spGeji(nullptr),
      spWaku(nullptr),
      spPicture(nullptr),
      gejiBar(nullptr),
      lblGeji(nullptr),
      lblBonusTime(nullptr),
      msg(nullptr),
      btnCancel(nullptr),
      btnOkame(nullptr),
      msgLayer(nullptr),
      scView(nullptr),
      scrollBar(nullptr),
      msgContainer(nullptr),
      lblStock(nullptr),
      msgNextY(0),
      pane(MessagePane::kGameMetrics, scView, msgContainer, scrollBar, msgNextY)
{
    owner = this;
    buttonFlag = false;
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    dispatcher().addEventListenerWithSceneGraphPriority(keys, this);
}

GameSceneLayer::~GameSceneLayer() { engine::log("GameSceneLayer Destructor"); }

void GameSceneLayer::onKeyReleased(engine::KeyCode key, engine::Event*)
{
    if (key == engine::KeyCode::Back) engine::Director::getInstance().end();
}

engine::LayoutControlHandler GameSceneLayer::onResolveLayoutControlCallback(engine::Ref* target,
                                                                            const std::string& name)
{
    if (target != this) return {};
    if (name == "btnKakoClick") return layoutControlHandler(this, &GameSceneLayer::btnKakoClick);
    if (name == "btnGameClick") return layoutControlHandler(this, &GameSceneLayer::btnGameClick);
    if (name == "btnNextClick") return layoutControlHandler(this, &GameSceneLayer::btnNextClick);
    if (name == "btnTwitterClick") return layoutControlHandler(this, &GameSceneLayer::btnTwitterClick);
    if (name == "btnOkameClick") return layoutControlHandler(this, &GameSceneLayer::btnOkameClick);
    if (name == "btnMsgClick") return layoutControlHandler(this, &GameSceneLayer::btnMsgClick);
    if (name == "btnCancelClick") return layoutControlHandler(this, &GameSceneLayer::btnCancelClick);
    return {};
}

engine::LayoutMenuHandler GameSceneLayer::onResolveLayoutMenuCallback(engine::Ref*, const std::string&) { return {}; }

bool GameSceneLayer::onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node)
{
    if (target != this) return false;
    if (memberName == "spGeji") return LAYOUT_BIND_MEMBER(spGeji, node);
    if (memberName == "spWaku") return LAYOUT_BIND_MEMBER(spWaku, node);
    if (memberName == "lblBonusTime") return LAYOUT_BIND_MEMBER(lblBonusTime, node);
    if (memberName == "scView") return LAYOUT_BIND_MEMBER(scView, node);
    if (memberName == "msg") return LAYOUT_BIND_MEMBER(msg, node);
    if (memberName == "btnCancel") return LAYOUT_BIND_MEMBER(btnCancel, node);
    if (memberName == "btnOkame") return LAYOUT_BIND_MEMBER(btnOkame, node);
    return false;
}

void GameSceneLayer::onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader*)
{
    // Only the screen's own file sets up; the window and the box are read with this screen as
    // owner, but their roots are other nodes.
    if (node != this || spPicture) return;
    sound->playBackMusic(kMusic);
    if (btnOkame && saveData.endingSeen != 1) btnOkame->setVisible(false);
    spPicture = engine::Sprite::create(kFirstPicture);
    if (!spPicture) {
        engine::log("GameSceneLayer: character picture \"%s\" cannot be loaded; the screen shows none", kFirstPicture);
        return;
    }
    if (spWaku) {
        spPicture->setPosition(spWaku->getPosition());
        if (spWaku->getParent() == this) reorderChild(spWaku, kFrameZOrder);
    }
    spPicture->setScale(kPictureScale);
    addChild(spPicture, kPictureZOrder);
    playerSprite = spPicture;
}

void GameSceneLayer::runScene()
{
    koukokuAdfurikunBanner(false);
    // The picture the state names, on every start: a screen that opens a section shows it too
    // (the picture may have been chosen on another screen), and a "viewchange" in the first step
    // below still replaces it.
    setPlayerView(sceneMgr.playerView);
    if (sceneMgr.gejiMax == 0) {
        // A section that has not set its gauge yet: its first step runs now, and the replay
        // below shows its text.
        next(true, nullptr);
    }

    if (spGeji) {
        const engine::Size& size = spGeji->getContentSize();
        const engine::Vec2 middle(size.width / 2, size.height / 2);
        gejiBar = CSpriteCommon::createProgressBarLeftToRight(kGaugePicture, middle, 0);
        if (gejiBar) {
            gejiBar->setPosition(middle);
            spGeji->addChild(gejiBar);
        } else {
            engine::log("GameSceneLayer: gauge picture \"%s\" cannot be loaded; the gauge shows only its text",
                        kGaugePicture);
        }
        lblGeji = engine::Label::create("", kFont, kGaugeFontSize, engine::Size(), engine::TextHAlignment::Left,
                                        engine::TextVAlignment::Top);
        lblGeji->setPosition(middle);
        lblGeji->setColor(kGaugeColor);
        spGeji->addChild(lblGeji);
    } else {
        engine::log("GameSceneLayer: \"%s\" has no gauge frame \"spGeji\"; the gauge is not shown", kLayoutFile);
    }
    setGeji();

    lblStock = engine::Label::create("0", kFont, kStockFontSize);
    lblStock->setColor(kStockColor);
    lblStock->setPosition(kStockPosition);
    if (engine::Node* stockPlace = getChildByTag(kStockTag)) {
        stockPlace->addChild(lblStock);
    } else {
        engine::log("GameSceneLayer: \"%s\" has no child with tag %d; the stock is not shown", kLayoutFile, kStockTag);
    }
    setStockCount();

    if (stampSeconds(sceneMgr.bonusEndTime) >= secondsNow()) {
        schedule([this](float dt) { setBonusTime(dt); }, kBonusInterval, kBonusTimer);
        setBonusTime(0);
    } else if (lblBonusTime) {
        lblBonusTime->setVisible(false);
    }

    rollBackText();
}

void GameSceneLayer::rollBackText()
{
    msgLayer = LayoutBuilderHelper::createBuilderNode(kMsgLayerFile, this);
    if (!msgLayer || !scView) {
        engine::log(
            "GameSceneLayer: \"%s\" gave no message window with a scroll view \"scView\"; "
            "paragraphs are read but not shown",
            kMsgLayerFile);
        msgLayer = nullptr;
        scView = nullptr;
        return;
    }
    pane.setUp(this);
    addChild(msgLayer, kWindowZOrder);
    pane.replay(
        *this, [this](kSceneMgr* copy) { nextMsg(copy, true); }, false);
    msgLayer->setVisible(false);
}

bool GameSceneLayer::nextMsg(kSceneMgr* replayState, bool noScroll)
{
    const std::string text = replayState ? next(false, replayState) : next(true, nullptr);
    if (text.empty()) return false;
    if (scView) pane.addParagraph(text, noScroll);
    return true;
}

void GameSceneLayer::setGeji()
{
    if (sceneMgr.gejiCount != 0 && gejiBar)
        gejiBar->setPercentage(float(sceneMgr.gejiCount) / float(sceneMgr.gejiMax) * 100.0f);
    if (!lblGeji) return;
    char text[32];
    std::snprintf(text, sizeof text, "%d / %d", sceneMgr.gejiCount, sceneMgr.gejiMax);
    lblGeji->setString(ShiftJisToUTF8(text));
}

void GameSceneLayer::setStockCount()
{
    if (!lblStock) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", sceneMgr.stockCount);
    lblStock->setString(ShiftJisToUTF8(text));
}

void GameSceneLayer::setBonusTime(float)
{
    const int64_t now = secondsNow();
    if (stampSeconds(sceneMgr.bonusEndTime) >= now) {
        const long left = long(stampSeconds(sceneMgr.bonusEndTime) - now);
        char text[96];
        std::snprintf(text, sizeof text, "ボーナスタイム３倍！\nあと%ld分%ld秒", left / 60, left % 60);
        if (lblBonusTime) lblBonusTime->setString(ShiftJisToUTF8(text));
        return;
    }
    if (lblBonusTime) lblBonusTime->setVisible(false);
    unschedule(kBonusTimer);
}

void GameSceneLayer::btnNextClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    // A read is spent only on a step that has something to read (not in a script that cannot be
    // read, nor past its end).
    if (!hasLineToRead()) {
        buttonFlag = false;
        return;
    }
    if (sceneMgr.stockCount > 0) {
        sceneMgr.stockCount -= 1;
        const bool bonus = stampSeconds(sceneMgr.bonusEndTime) >= secondsNow();
        sceneMgr.gejiCount = addSaturated(sceneMgr.gejiCount, bonus ? 3 : 1);
        setGeji();
        setStockCount();
    }
    if (sceneMgr.gejiTarget > sceneMgr.gejiCount) {
        saveState();
        buttonFlag = false;
        return;
    }
    if (!nextMsg(nullptr, false)) {
        releaseAfterEmptyStep();
        return;
    }
    if (msgLayer) {
        openModal(msgLayer);
        msgLayer->setVisible(true);
    }
    buttonFlag = false;
}

void GameSceneLayer::btnMsgClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    if (sceneMgr.gejiTarget > sceneMgr.gejiCount) {
        buttonFlag = false;
        closeModal();
        if (msgLayer) msgLayer->setVisible(false);
        return;
    }
    if (!nextMsg(nullptr, false)) {
        releaseAfterEmptyStep();
        // Nothing more to read here (the end of the file, or a stop right after a stop): the
        // window would otherwise stay open over the screen and keep every button away.
        if (!waitFlag) {
            closeModal();
            if (msgLayer) msgLayer->setVisible(false);
        }
        return;
    }
    buttonFlag = false;
}

void GameSceneLayer::btnKakoClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    buttonFlag = false;
    if (!msgLayer) return;
    pane.showNewest();
    openModal(msgLayer);
    msgLayer->setVisible(true);
}

void GameSceneLayer::btnGameClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    visibleAdfurikun();
    setModeChange(kRecoveryMode, false);
}

void GameSceneLayer::btnOkameClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    buttonFlag = false;
    goLineView();
}

void GameSceneLayer::btnTwitterClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    const int64_t now = secondsNow();
    if (sceneMgr.tweetTime == 0 || now - stampSeconds(sceneMgr.tweetTime) > kTweetInterval) {
        createTweeterView(0);
        sceneMgr.healSeconds = saveData.reviewed == 1 ? kReviewedFullHeal : kFullHeal;
        sceneMgr.healStamp = stampWord(now);
        sceneMgr.tweetTime = stampWord(now);
        saveState();
    } else if (engine::Node* box = LayoutBuilderHelper::createBuilderNode(kMessageWindowFile, this)) {
        const int64_t left = stampSeconds(sceneMgr.tweetTime) + kTweetInterval - now;
        char text[96];
        std::snprintf(text, sizeof text, "次のツイートは%ld分後可能です！", long(left % kTweetInterval / 60));
        if (msg) msg->setString(ShiftJisToUTF8(text));
        if (btnCancel) CSpriteCommon::setButtonString(btnCancel, "OK");
        openModal(box);
        addChild(box, kWindowZOrder, kMessageBoxTag);
    } else {
        engine::log("GameSceneLayer: \"%s\" cannot be read; the time to the next post is not shown",
                    kMessageWindowFile);
    }
    buttonFlag = false;
}

void GameSceneLayer::btnCancelClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    buttonFlag = false;
    closeModal();
    removeChildByTag(kMessageBoxTag, true);
    // They were the box's; the next box binds its own.
    msg = nullptr;
    btnCancel = nullptr;
}

void GameSceneLayer::openModal(engine::Node* node)
{
    // One modal at a time: a listener left from an earlier window would block the new one.
    closeModal();
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::EventTouch*) { return true; };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    dispatcher().setPriority(listener, -1);
    panelListener = listener;
}

void GameSceneLayer::closeModal()
{
    if (!panelListener) return;
    dispatcher().removeEventListener(panelListener);
    panelListener = nullptr;
}

void GameSceneLayer::releaseAfterEmptyStep()
{
    if (!waitFlag) buttonFlag = false;
}

void GameSceneLayer::saveState()
{
    std::memcpy(&saveData.sceneMgr, &sceneMgr, sizeof sceneMgr);
    saveData.writeSaveData();
}

GameSceneLayerLoader* GameSceneLayerLoader::loader()
{
    auto* result = new GameSceneLayerLoader();
    result->autorelease();
    return result;
}

GameSceneLayerLoader::~GameSceneLayerLoader() = default;

engine::Node* GameSceneLayerLoader::createNode(engine::Node*, engine::LayoutNodeBuilder&)
{
    return GameSceneLayer::create();
}

void registerGameSceneLayerMode()
{
    SceneModeTable::Entry facts;
    facts.layoutFile = kLayoutFile;
    facts.className = kClassName;
    facts.screenName = "main reading";
    // With a gauge set, the section's first paragraph waits for the gauge.
    facts.firstStep = SceneModeTable::FirstStep::UnlessGaugeSet;
    facts.music = kMusic;
    facts.layouts = {kMsgLayerFile, kMessageWindowFile};
    facts.pictures = {kFirstPicture, kGaugePicture, TableViewCustom::kBasePicture, TableViewCustom::kBarPicture};
    facts.mapColour = "#fff2b3";
    SceneModeTable::registerScreen<GameSceneLayer, GameSceneLayerLoader>(GameSceneLayer::kMode, std::move(facts),
                                                                         &GameSceneLayer::runScene);
}
