// What the recovery screen suites share: the game's assets on the search path (compiled layouts,
// pictures, sounds), the recording host in a real JVM (every host call and save record is read
// back), the recording audio back end, a fresh director, a fixed wall clock, the recovery screen
// in the mode table and a small stand-in for the reading screen (mode 2) it returns to.
//
// A test opens the screen the way the game does: from the reading screen's manager with
// setModeChange(5, false), then steps frames until the fade is over.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "allowance/MiniGameSceneLayer.h"
#include "host/HostBridge.h"
#include "audio/CSound.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/base/FileUtils.h"
#include "engine/base/WallClock.h"
#include "engine/platform/support/RecordingHost.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "persistence/CSaveData.h"
#include "story/SceneManagement.h"
#include "story/SceneModeTable.h"

namespace recoverytest {

// The reading screen as far as the recovery screen sees it: a story screen of mode 2 that keeps
// the state handed over to it.
class ReadingStandIn : public engine::Layer, public SceneManagement {
public:
    static ReadingStandIn* create()
    {
        auto* screen = new ReadingStandIn();
        screen->autorelease();
        return screen;
    }
    void runScene()
    {
        ++starts;
        handedOver = sceneMgr;
        handedOverRestore = restoreFlag;
    }
    int starts = 0;
    kSceneMgr handedOver{};
    bool handedOverRestore = false;

protected:
    ReadingStandIn() { owner = this; }
};

class RecoveryTest : public ::testing::Test {
protected:
    static constexpr time_t kNow = 1700000000;

    void SetUp() override
    {
        env_ = jvmtest::RecordingHost::start();
        savedPaths_ = engine::FileUtils::getInstance().getSearchPaths();
        engine::FileUtils::getInstance().setSearchPaths(
            {PROJECT_BINARY_DIR "/assets", STAND_IN_LAYOUT_DIR, PROJECT_SOURCE_DIR "/assets/pictures",
             PROJECT_SOURCE_DIR "/assets/sounds", PROJECT_SOURCE_DIR "/assets/fonts"});
        auto recording = std::make_unique<engine::RecordingAudioBackend>();
        audio_ = recording.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(recording));
        restart();
    }
    // A fresh start inside one test, for tables of cases: clock, save record, mode table and a
    // running reading screen.
    void restart()
    {
        director().reset();
        // Work an earlier case left posted must not run into this one.
        engine::EngineThreadQueue::getInstance().runPending();
        koukokuAdfurikunMovieReset();
        engine::WallClock::setFixed(kNow);
        saveData.initialData();
        SceneModeTable::clear();
        registerMiniGameSceneLayerMode();
        registerReadingStandIn();
        engine::Scene* scene = engine::Scene::create();
        reading_ = ReadingStandIn::create();
        returnedTo_ = nullptr;
        scene->addChild(reading_);
        director().runWithScene(scene);
        takeCalls();
        audio_->clearCalls();
    }
    void TearDown() override
    {
        SceneModeTable::clear();
        director().reset();
        engine::EngineThreadQueue::getInstance().runPending();
        koukokuAdfurikunMovieReset();
        engine::WallClock::useSystemTime();
        engine::FileUtils::getInstance().setSearchPaths(savedPaths_);
    }

    static engine::Director& director() { return engine::Director::getInstance(); }

    void registerReadingStandIn()
    {
        SceneModeTable::Entry entry;
        entry.layoutFile = "GameSceneLayer.ccbi";
        entry.className = "ReadingStandIn";
        entry.build = [this](const SceneModeTable::Entry&) {
            engine::Scene* scene = engine::Scene::create();
            returnedTo_ = ReadingStandIn::create();
            scene->addChild(returnedTo_);
            return scene;
        };
        entry.start = SceneModeTable::startOperation(&ReadingStandIn::runScene);
        SceneModeTable::registerMode(2, entry);
    }

    // Seeds lrand48 so that the entry's advert draw gives: the pop-up (popup), the automatic
    // video (autoVideo), or neither. Returns the seed.
    static long seedFor(bool popup, bool autoVideo)
    {
        for (long seed = 1;; ++seed) {
            srand48(seed);
            const long r = lrand48();
            const long s = lrand48();
            const bool isPopup = r % 5 >= 2;
            if (popup ? isPopup : (!isPopup && (s % 10 == 0) == autoVideo)) {
                srand48(seed);
                return seed;
            }
        }
    }

    // Opens the recovery screen from the reading screen with the given heal state (stamped now,
    // so the time away adds nothing) and stock, and waits for the fade. The entry's advert draw
    // is fixed by `popup` and `autoVideo`.
    MiniGameSceneLayer* openScreen(int32_t healSeconds, int32_t stock, bool autoVideo = false, bool popup = false)
    {
        reading_->sceneMgr.mode = 2;
        reading_->sceneMgr.stockCount = stock;
        reading_->sceneMgr.healSeconds = healSeconds;
        reading_->sceneMgr.healStamp = int32_t(kNow);
        seed_ = seedFor(popup, autoVideo);
        reading_->setModeChange(MiniGameSceneLayer::kMode, false);
        settle();
        engine::Scene* running = director().getRunningScene();
        if (!running || running->getChildren().empty()) return nullptr;
        return dynamic_cast<MiniGameSceneLayer*>(running->getChildren().front());
    }
    // Lets a fade finish, with the clock standing still.
    void settle()
    {
        for (int i = 0; i < 4; ++i) step();
    }
    void step(float dt = 0.3f) { director().mainLoopStep(dt); }

    void tap(const engine::Vec2& where)
    {
        auto& dispatcher = director().getEventDispatcher();
        dispatcher.dispatchTouchBegan(0, where);
        dispatcher.dispatchTouchEnded(0, where);
    }
    // A tap on the middle of the node, in the scene's space.
    void tapNode(engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        tap(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    }
    // The layout's button with this callback name.
    static engine::ControlButton* buttonTitled(engine::Node* screen, const std::string& title)
    {
        for (engine::Node* child : screen->getChildren()) {
            auto* button = dynamic_cast<engine::ControlButton*>(child);
            if (button && button->getTitleForState(engine::Control::State::Normal) == title) return button;
        }
        return nullptr;
    }

    std::vector<std::string> takeCalls() { return jvmtest::RecordingHost::takeCalls(env_); }
    // The host calls since the last take without the save records.
    std::vector<std::string> takeHostCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& call : takeCalls())
            if (call.compare(0, 9, "fileSave(") != 0) calls.push_back(call);
        return calls;
    }
    static bool decodeSave(const std::string& call, kSaveData& record)
    {
        const std::string prefix = "fileSave(";
        if (call.compare(0, prefix.size(), prefix) != 0) return false;
        const std::string hex = call.substr(prefix.size(), call.size() - prefix.size() - 1);
        if (hex.size() != 2 * sizeof(kSaveData)) return false;
        auto* bytes = reinterpret_cast<uint8_t*>(&record);
        for (size_t i = 0; i < sizeof record; ++i)
            bytes[i] = uint8_t(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
        return true;
    }
    // The save records the host received since the last take; other calls are dropped.
    std::vector<kSaveData> takeSaves()
    {
        std::vector<kSaveData> records;
        kSaveData record{};
        for (const std::string& call : takeCalls())
            if (decodeSave(call, record)) records.push_back(record);
        return records;
    }
    static bool contains(const std::vector<std::string>& calls, const std::string& call)
    {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
    bool audioHeard(const std::string& line) const
    {
        for (const std::string& call : audio_->calls())
            if (call.compare(0, line.size(), line) == 0) return true;
        return false;
    }

    JNIEnv* env_ = nullptr;
    std::vector<std::string> savedPaths_;
    engine::RecordingAudioBackend* audio_ = nullptr;
    ReadingStandIn* reading_ = nullptr;
    ReadingStandIn* returnedTo_ = nullptr;
    long seed_ = 0;
};

}  // namespace recoverytest
