#include "allowance/MiniGameSceneLayer.h"

#include <cstdio>
#include <cstdlib>

#include "ads/CMyKoukoku.h"
#include "host/HostBridge.h"
#include "audio/CSound.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "persistence/CSaveData.h"
#include "story/SceneModeTable.h"
#include "text/StringFunctions.h"
#include "ui/CSpriteCommon.h"
#include "ui/LayoutBuilderHelper.h"
#include "ui/LayoutMemberBinding.h"

namespace {

constexpr const char* kLayoutFile = "MiniGameSceneLayer.ccbi";
constexpr const char* kClassName = "MiniGameSceneLayer";
constexpr const char* kWindowFile = "MessageWindow.ccbi";
constexpr const char* kMusic = "minigame.mp3";
constexpr const char* kButtonSound = "ef_button.mp3";
constexpr const char* kNotePicture = "noteicon.png";
constexpr const char* kReviewedDougaPicture = "btnDouga.png";
constexpr float kNoteSize = 100;
constexpr int kNoteXBase = 50;
constexpr int kNoteXRange = 550;
constexpr int kNoteYBase = 300;
constexpr int kNoteYRange = 500;
constexpr float kBannerX = 0;
constexpr float kBannerY = 860;
constexpr int32_t kBonusSeconds = 1800;
constexpr int32_t kExtraReads = 20;
constexpr int kReturnMode = 2;

constexpr const char* kCountFormat = "%d 回";
constexpr const char* kRemainingFormat = "全回復まであと%d時間%d分%d秒";
constexpr const char* kFullyRecovered = "全回復しています♪";
constexpr const char* kLoadingText = "動画広告を読み込み中...\n\nしばらくお待ち下さい。";
constexpr const char* kExtraReadsText = "動画を視聴してくれたので、\nシナリオを読める数\n+20追加しました♪";
constexpr const char* kBonusText =
    "動画を視聴してくれたので、\nボーナスタイム！\n30分間シナリオの進み具合が\n３倍になります！";
constexpr const char* kFullRecoveryText = "全回復しました！";
constexpr const char* kFailedText = "動画の読み込みに失敗しました";
constexpr const char* kResultCaption = "OK";

int64_t now() { return static_cast<int64_t>(engine::WallClock::now()); }

// A sum of heal times kept inside the 32-bit field (a stamp from a far-off clock must not wrap).
int32_t clampedSum(int64_t value)
{
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

MiniGameSceneLayer* MiniGameSceneLayer::create()
{
    auto* screen = new MiniGameSceneLayer();
    screen->autorelease();
    return screen;
}

MiniGameSceneLayer::MiniGameSceneLayer()
    : lblCount(nullptr),
      msg(nullptr),
      autoDouga(false),
      btnCancel(nullptr),
      btnDouga(nullptr),
      lblAllHealTime(nullptr),
      myKoukoku(nullptr),
      modalListener(nullptr),
      lifeToken_(std::make_shared<MiniGameSceneLayer*>(this))
{
    owner = this;
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
}

MiniGameSceneLayer::~MiniGameSceneLayer()
{
    lifeToken_.reset();
    resetVideoRequestIfMine();
    engine::log("MiniGameSceneLayer Destructor");
}

int32_t MiniGameSceneLayer::fullRecoveryLevel()
{
    return saveData.reviewed == 1 ? kReviewedFullRecovery : kFullRecovery;
}

void MiniGameSceneLayer::saveState()
{
    saveData.sceneMgr = sceneMgr;
    saveData.writeSaveData();
}

void MiniGameSceneLayer::onKeyReleased(engine::KeyCode key, engine::Event*)
{
    if (key == engine::KeyCode::Back) engine::Director::getInstance().end();
}

engine::LayoutControlHandler MiniGameSceneLayer::onResolveLayoutControlCallback(engine::Ref* target,
                                                                                const std::string& name)
{
    if (target != this) return {};
    if (name == "btnBackClick") return layoutControlHandler(this, &MiniGameSceneLayer::btnBackClick);
    if (name == "btnDougaClick") return layoutControlHandler(this, &MiniGameSceneLayer::btnDougaClick);
    if (name == "btnCancelClick") return layoutControlHandler(this, &MiniGameSceneLayer::btnCancelClick);
    return {};
}

engine::LayoutMenuHandler MiniGameSceneLayer::onResolveLayoutMenuCallback(engine::Ref*, const std::string&)
{
    return {};
}

bool MiniGameSceneLayer::onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node)
{
    if (target != this) return false;
    if (memberName == "lblCount") return LAYOUT_BIND_MEMBER(lblCount, node);
    if (memberName == "msg") return LAYOUT_BIND_MEMBER(msg, node);
    if (memberName == "btnCancel") return LAYOUT_BIND_MEMBER(btnCancel, node);
    if (memberName == "btnDouga") return LAYOUT_BIND_MEMBER(btnDouga, node);
    if (memberName == "lblAllHealTime") return LAYOUT_BIND_MEMBER(lblAllHealTime, node);
    return false;
}

void MiniGameSceneLayer::onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader*)
{
    // The message window is read with this screen as owner too; only the screen's own file sets
    // the screen up, once.
    if (node != this || layoutLoaded_) return;
    layoutLoaded_ = true;
    sound->playBackMusic(kMusic);
    if (saveData.reviewed == 1 && btnDouga) CSpriteCommon::setButtonSprite(btnDouga, kReviewedDougaPicture);
    koukokuAdfurikunBanner(false);

    myKoukoku = CMyKoukoku::createWithAuto();
    if (myKoukoku) {
        myKoukoku->setPosition(kBannerX, kBannerY);
        addChild(myKoukoku, kBannerZOrder);
    }

    // Three in five entries bring the pop-up advert; of the rest, one in ten starts a video.
    if (lrand48() % 5 >= 2) {
        koukokuAdfurikunPopview();
        return;
    }
    if (lrand48() % 10 == 0) {
        koukokuAdfurikunMovieStart(this, adMovieFunc(&MiniGameSceneLayer::dougaOk),
                                   adMovieFunc(&MiniGameSceneLayer::dougaNg));
        autoDouga = true;
        sound->stopBackMusic();
    }
}

void MiniGameSceneLayer::initView()
{
    setTimerReNew();
    setCount();
    setHealTime();
    setBook();
    scheduleUpdate();
}

void MiniGameSceneLayer::update(float)
{
    const int64_t second = now();
    if (second == stampSeconds(sceneMgr.healStamp)) return;
    const int64_t delta = second - stampSeconds(sceneMgr.healStamp);
    sceneMgr.healStamp = stampWord(second);
    sceneMgr.healSeconds = clampedSum(sceneMgr.healSeconds + delta);
    const int32_t notes = sceneMgr.healSeconds / kHealSecondsPerNote;
    if (static_cast<int64_t>(noteButtons.size()) < notes) addBook(nextNoteTag());
    setHealTime();
    saveState();
}

void MiniGameSceneLayer::setCount()
{
    if (!lblCount) return;
    char text[32];
    std::snprintf(text, sizeof text, kCountFormat, sceneMgr.stockCount);
    lblCount->setString(ShiftJisToUTF8(text));
}

void MiniGameSceneLayer::setHealTime()
{
    if (!lblAllHealTime) return;
    const int64_t remaining = int64_t{fullRecoveryLevel()} - sceneMgr.healSeconds;
    if (remaining <= 0) {
        lblAllHealTime->setString(ShiftJisToUTF8(kFullyRecovered));
        return;
    }
    char text[96];
    std::snprintf(text, sizeof text, kRemainingFormat, int(remaining / 3600), int((remaining / 60) % 60),
                  int(remaining % 60));
    lblAllHealTime->setString(ShiftJisToUTF8(text));
}

void MiniGameSceneLayer::setBook()
{
    const int32_t notes = sceneMgr.healSeconds / kHealSecondsPerNote;
    for (int32_t i = 0; i < notes; ++i) addBook(kFirstNoteTag + i);
}

int MiniGameSceneLayer::nextNoteTag() const
{
    return noteButtons.empty() ? kFirstNoteTag : noteButtons.back()->getTag() + 1;
}

void MiniGameSceneLayer::addBook(int tag)
{
    engine::Scale9Sprite* background = engine::Scale9Sprite::create(kNotePicture);
    if (!background)
        engine::log("MiniGameSceneLayer: note picture \"%s\" cannot be loaded; the note is bare", kNotePicture);
    engine::ControlButton* note = engine::ControlButton::create(background);
    note->setPreferredSize(engine::Size(kNoteSize, kNoteSize));
    note->addTargetWithActionForControlEvent(
        this,
        [this](engine::Ref* sender, engine::Control::EventType event) {
            btnNoteClick(sender, static_cast<uint32_t>(event));
        },
        engine::Control::EventType::TouchUpInside);
    // Two separate statements: x is drawn before y.
    const int x = kNoteXBase + static_cast<int>(lrand48() % kNoteXRange);
    const int y = kNoteYBase + static_cast<int>(lrand48() % kNoteYRange);
    note->setPosition(float(x), float(y));
    addChild(note, 0, tag);
    noteButtons.push_back(note);
}

void MiniGameSceneLayer::btnNoteClick(engine::Ref* sender, uint32_t)
{
    auto* note = dynamic_cast<engine::ControlButton*>(sender);
    if (!note) return;
    sceneMgr.healSeconds = addSaturated(sceneMgr.healSeconds, -kHealSecondsPerNote);
    sceneMgr.stockCount = addSaturated(sceneMgr.stockCount, 1);
    saveState();
    for (auto it = noteButtons.begin(); it != noteButtons.end(); ++it) {
        if ((*it)->getTag() == note->getTag()) {
            noteButtons.erase(it);
            break;
        }
    }
    setCount();
    setHealTime();
    note->removeFromParentAndCleanup(true);
    sound->playEffectMusic(kButtonSound, false);
}

void MiniGameSceneLayer::btnBackClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    if (autoDouga) koukokuAdfurikunMovieCancel();
    // Leaving: whatever the host reports from now on must not reach this screen, also when the
    // cancel above could not reach the host.
    resetVideoRequestIfMine();
    lifeToken_.reset();
    // The state is handed over below; while this screen fades out its tick would bank time into
    // a copy nobody reads any more and write that copy over the reading screen's saves.
    unscheduleUpdate();
    visibleAdfurikun();
    if (myKoukoku) {
        myKoukoku->removeRetain();
        myKoukoku->removeFromParentAndCleanup(true);
        myKoukoku = nullptr;
    }
    setModeChange(kReturnMode, true);
}

void MiniGameSceneLayer::openMessageWindow(const char* text)
{
    engine::Node* window = LayoutBuilderHelper::createBuilderNode(kWindowFile, this);
    if (!window) {
        engine::log("MiniGameSceneLayer: \"%s\" cannot be read; the message window is not shown", kWindowFile);
        return;
    }
    addChild(window, kWindowZOrder, kWindowTag);
    if (msg) msg->setString(ShiftJisToUTF8(text));
    modalListener = engine::EventListenerTouchOneByOne::create();
    modalListener->setSwallowTouches(true);
    modalListener->onTouchBegan = [](engine::Touch*, engine::EventTouch*) { return true; };
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    dispatcher.addEventListenerWithSceneGraphPriority(modalListener, window);
    // A listener bound to a node keeps the node's place; the window's own controls, in front of
    // it, still take their touches, and everything behind the window is swallowed.
    dispatcher.setPriority(modalListener, -1);
}

void MiniGameSceneLayer::showResult(const char* text)
{
    if (!msg) return;
    msg->setString(ShiftJisToUTF8(text));
    if (btnCancel) {
        btnCancel->setVisible(true);
        CSpriteCommon::setButtonString(btnCancel, kResultCaption);
    }
}

void MiniGameSceneLayer::btnDougaClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    if (autoDouga) {
        openMessageWindow(kLoadingText);
    } else if (saveData.reviewed == 0) {
        viewReview();
        buttonFlag = false;
        if (btnDouga) CSpriteCommon::setButtonSprite(btnDouga, kReviewedDougaPicture);
        saveData.reviewed = 1;
        saveState();
        return;
    } else {
        sound->stopBackMusic();
        koukokuAdfurikunMovieStart(this, adMovieFunc(&MiniGameSceneLayer::dougaOk),
                                   adMovieFunc(&MiniGameSceneLayer::dougaNg));
        openMessageWindow(kLoadingText);
    }
    buttonFlag = false;
}

void MiniGameSceneLayer::dougaOk() { postWhileAlive(&MiniGameSceneLayer::dougaOkWork); }

void MiniGameSceneLayer::dougaNg() { postWhileAlive(&MiniGameSceneLayer::dougaNgWork); }

void MiniGameSceneLayer::postWhileAlive(void (MiniGameSceneLayer::*work)())
{
    // The bridge runs dougaOk and dougaNg on the engine thread, the only thread that touches
    // lifeToken_, so taking the weak reference here races with nothing.
    std::weak_ptr<MiniGameSceneLayer*> life = lifeToken_;
    engine::EngineThreadQueue::getInstance().post([life, work] {
        const std::shared_ptr<MiniGameSceneLayer*> screen = life.lock();
        if (!screen) return;
        ((*screen)->*work)();
    });
}

void MiniGameSceneLayer::resetVideoRequestIfMine()
{
    if (adMovieTarget == static_cast<engine::Ref*>(this)) koukokuAdfurikunMovieReset();
}

void MiniGameSceneLayer::dougaOkWork()
{
    if (autoDouga) {
        autoDouga = false;
        // A bonus time that ends this very second still runs.
        const bool bonusRunning = stampSeconds(sceneMgr.bonusEndTime) >= now();
        openMessageWindow(bonusRunning ? kExtraReadsText : kBonusText);
        if (bonusRunning) {
            sceneMgr.stockCount = addSaturated(sceneMgr.stockCount, kExtraReads);
            setCount();
        } else {
            sceneMgr.bonusEndTime = stampWord(now() + kBonusSeconds);
        }
        if (btnCancel) CSpriteCommon::setButtonString(btnCancel, kResultCaption);
        saveState();
        return;
    }
    showResult(kFullRecoveryText);
    const int32_t level = fullRecoveryLevel();
    saveData.sceneMgr.healSeconds = level;
    sceneMgr.healSeconds = level;
    saveData.writeSaveData();
    const int32_t notes = sceneMgr.healSeconds / kHealSecondsPerNote;
    while (static_cast<int64_t>(noteButtons.size()) < notes) addBook(nextNoteTag());
    setHealTime();
}

void MiniGameSceneLayer::dougaNgWork()
{
    showResult(kFailedText);
    autoDouga = false;
}

void MiniGameSceneLayer::btnCancelClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    visibleAdfurikun();
    koukokuAdfurikunMovieCancel();
    autoDouga = false;
    removeChildByTag(kWindowTag, true);
    // The listener belongs to the newest window; it is gone once no window is left.
    if (!getChildByTag(kWindowTag)) modalListener = nullptr;
    sound->playBackMusic(kMusic);
    msg = nullptr;
    buttonFlag = false;
}

MiniGameSceneLayerLoader* MiniGameSceneLayerLoader::loader()
{
    auto* result = new MiniGameSceneLayerLoader();
    result->autorelease();
    return result;
}

MiniGameSceneLayerLoader::~MiniGameSceneLayerLoader() = default;

engine::Node* MiniGameSceneLayerLoader::createNode(engine::Node*, engine::LayoutNodeBuilder&)
{
    return MiniGameSceneLayer::create();
}

void registerMiniGameSceneLayerMode()
{
    SceneModeTable::Entry entry;
    entry.layoutFile = kLayoutFile;
    entry.className = kClassName;
    entry.screenName = "recovery";
    entry.music = kMusic;
    entry.layouts = {kWindowFile};
    entry.pictures = {kNotePicture, kReviewedDougaPicture};
    entry.mapColour = "#d4f5d0";
    entry.build = [](const SceneModeTable::Entry& row) {
        return LayoutBuilderHelper::createBuilderScene(row.layoutFile, row.className,
                                                       MiniGameSceneLayerLoader::loader());
    };
    entry.start = SceneModeTable::startOperation(&MiniGameSceneLayer::initView);
    SceneModeTable::registerMode(MiniGameSceneLayer::kMode, entry);
}
