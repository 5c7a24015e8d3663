// What the devil-talk, Furi and flashback screen suites share: the real screens built from the
// compiled layouts through the mode table, scenario files in a private folder searched first, the
// recording host in a real JVM (save records read back from its calls), the recording audio back
// end, a fixed wall clock, and touches delivered through the event dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/CSound.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/FileUtils.h"
#include "engine/base/WallClock.h"
#include "engine/platform/support/RecordingHost.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "persistence/CSaveData.h"
#include "screens/AkumaTalkSceneLayer.h"
#include "story/CScenarioCsv.h"
#include "story/SceneManagement.h"
#include "story/SceneModeTable.h"
#include "support/TemporaryFolder.h"

namespace readtest {

using Lines = std::vector<std::string>;

class ReadScreenTest : public ::testing::Test {
protected:
    static constexpr time_t kNow = 1700000000;
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override
    {
        env_ = jvmtest::RecordingHost::start();
        director().reset();
        savedPaths_ = engine::FileUtils::getInstance().getSearchPaths();
        const std::string source = PROJECT_SOURCE_DIR;
        engine::FileUtils::getInstance().setSearchPaths({folder_.path(), std::string(PROJECT_BINARY_DIR) + "/assets",
            source + "/assets/pictures", source + "/assets/sounds", source + "/assets/fonts"});
        auto recording = std::make_unique<engine::RecordingAudioBackend>();
        audio_ = recording.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(recording));
        engine::WallClock::setFixed(kNow);
        saveData.initialData();
        SceneModeTable::clear();
        registerAkumaTalkSceneLayerMode();
        AkumaTalkSceneLayer::containerGrown = false;
        director().runWithScene(engine::Scene::create());
        takeCalls();
    }
    void TearDown() override
    {
        SceneModeTable::clear();
        director().reset();
        engine::WallClock::useSystemTime();
        engine::FileUtils::getInstance().setSearchPaths(savedPaths_);
    }

    static engine::Director& director() { return engine::Director::getInstance(); }
    static engine::EventDispatcher& dispatcher() { return director().getEventDispatcher(); }

    void writeScenario(int fileNo, const Lines& lines) const
    {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        folder_.write("scenario" + std::to_string(fileNo) + ".txt", text);
    }

    // Opens the screen of `mode` as a mode switch does: a manager holding `state` with file
    // state.fileNo (written from `lines`) current builds it, hands the state over and starts it;
    // then the fade runs to its end. The screen the running scene shows, as a Screen, or null.
    template <typename Screen>
    Screen* open(int mode, const Lines& lines, const kSceneMgr& state, bool restore)
    {
        writeScenario(state.fileNo, lines);
        SceneManagement starter;
        starter.sceneMgr = state;
        starter.scenarioCsv->setFileNo(state.fileNo);
        starter.scenarioData = starter.scenarioCsv->getData(true);
        starter.setModeChange(mode, restore);
        frames(1.0f);
        return dynamic_cast<Screen*>(shownScreen());
    }
    // A fresh state at the start of file 0, as a script's mode switch hands it over.
    static kSceneMgr atStart(int mode)
    {
        kSceneMgr state{};
        state.mode = mode;
        return state;
    }

    engine::Node* shownScreen() const
    {
        engine::Scene* running = director().getRunningScene();
        if (!running || running->getChildren().empty()) return nullptr;
        return running->getChildren().front();
    }

    void frames(float seconds)
    {
        for (float t = 0; t < seconds; t += kFrame) director().mainLoopStep(kFrame);
    }

    // A press and release at the middle of `node`, in design coordinates.
    void tap(const engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        tapAt(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    }
    void tapAt(const engine::Vec2& point)
    {
        const int id = ++touchId_;
        dispatcher().dispatchTouchBegan(id, point);
        dispatcher().dispatchTouchEnded(id, point);
    }
    void pressBack()
    {
        dispatcher().dispatchKeyPressed(int(engine::KeyCode::Back));
        dispatcher().dispatchKeyReleased(int(engine::KeyCode::Back));
    }

    // The first button among the direct children of `parent`: the screens' next button.
    static engine::ControlButton* buttonOf(const engine::Node* parent)
    {
        for (engine::Node* child : parent->getChildren())
            if (auto* button = dynamic_cast<engine::ControlButton*>(child)) return button;
        return nullptr;
    }

    std::vector<std::string> takeCalls() { return jvmtest::RecordingHost::takeCalls(env_); }
    // The save records the host received since the last take, in order.
    std::vector<kSaveData> takeSaves()
    {
        std::vector<kSaveData> records;
        const std::string prefix = "fileSave(";
        for (const std::string& call : takeCalls()) {
            if (call.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string hex = call.substr(prefix.size(), call.size() - prefix.size() - 1);
            EXPECT_EQ(hex.size(), 2 * sizeof(kSaveData)) << call;
            kSaveData record{};
            auto* bytes = reinterpret_cast<uint8_t*>(&record);
            for (size_t i = 0; i < sizeof record && 2 * i + 1 < hex.size(); ++i)
                bytes[i] = uint8_t(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
            records.push_back(record);
        }
        return records;
    }
    // How often the audio back end was asked to play the effect.
    size_t effectPlays(const std::string& name) const
    {
        size_t count = 0;
        for (const auto& call : audio_->calls())
            if (call.find("playEffect") != std::string::npos && call.find(name) != std::string::npos) ++count;
        return count;
    }

    bool musicStarted(const std::string& file) const
    {
        for (const std::string& call : audio_->calls())
            if (call.find("playMusic") == 0 && call.find(file) != std::string::npos) return true;
        return false;
    }

    JNIEnv* env_ = nullptr;
    testsupport::TemporaryFolder folder_;
    std::vector<std::string> savedPaths_;
    engine::RecordingAudioBackend* audio_ = nullptr;
    int touchId_ = 0;
};

}  // namespace readtest
