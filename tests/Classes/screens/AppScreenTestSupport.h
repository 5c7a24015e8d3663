// What the loading, ending and whole-start suites share: the real screens of the mode table (as
// the application registers them), the compiled layouts and the pictures, sounds and fonts of the
// sample story on the search path behind a private folder and the tests' own scenario set, the
// recording host in a real JVM (every save record read back from its calls), the recording audio
// back end, and a wall clock that moves one second every 60 stepped frames.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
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
#include "engine/runtime/KeyCode.h"
#include "engine/scene/Scene.h"
#include "persistence/CSaveData.h"
#include "screens/StoryScreens.h"
#include "story/CScenarioCsv.h"
#include "story/SceneManagement.h"
#include "story/SceneModeTable.h"
#include "support/TemporaryFolder.h"

namespace apptest {

class AppScreenTest : public ::testing::Test {
protected:
    static constexpr time_t kNow = 1700000000;
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override
    {
        env_ = jvmtest::RecordingHost::start();
        jvmtest::RecordingHost::setFileReadAnswer(env_, nullptr);
        director().reset();
        savedPaths_ = engine::FileUtils::getInstance().getSearchPaths();
        const std::string source = PROJECT_SOURCE_DIR;
        engine::FileUtils::getInstance().setSearchPaths({folder_.path(), source + "/tests/Classes/screens/scenarios",
            std::string(PROJECT_BINARY_DIR) + "/assets", source + "/assets/pictures", source + "/assets/sounds",
            source + "/assets/fonts"});
        auto recording = std::make_unique<engine::RecordingAudioBackend>();
        audio_ = recording.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(recording));
        engine::WallClock::setFixed(kNow);
        saveData.initialData();
        SceneModeTable::clear();
        registerStoryScreens();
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

    void writeScenario(int fileNo, const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        folder_.write("scenario" + std::to_string(fileNo) + ".txt", text);
    }

    // Steps frames of 1/60 second for `seconds`; the wall clock moves on by one second after
    // every 60th frame, as it does for a player.
    void frames(double seconds)
    {
        const long count = std::lround(seconds * 60);
        for (long i = 0; i < count; ++i) {
            director().mainLoopStep(kFrame);
            if (++frameCount_ % 60 == 0) engine::WallClock::advance(1);
        }
    }

    // The screen the running scene shows (or fades in).
    engine::Node* shownScreen() const
    {
        engine::Scene* running = director().getRunningScene();
        if (!running || running->getChildren().empty()) return nullptr;
        return running->getChildren().front();
    }
    template <typename Screen>
    Screen* shown() const
    {
        return dynamic_cast<Screen*>(shownScreen());
    }

    void releaseKey(engine::KeyCode key)
    {
        director().getEventDispatcher().dispatchKeyPressed(int(key));
        director().getEventDispatcher().dispatchKeyReleased(int(key));
    }

    std::vector<std::string> takeCalls() { return jvmtest::RecordingHost::takeCalls(env_); }
    // The record a "fileSave(hex)" call carried; false for any other call.
    static bool decodeSave(const std::string& call, kSaveData& record)
    {
        const std::string prefix = "fileSave(";
        if (call.compare(0, prefix.size(), prefix) != 0) return false;
        const std::string hex = call.substr(prefix.size(), call.size() - prefix.size() - 1);
        EXPECT_EQ(hex.size(), 2 * sizeof(kSaveData)) << call;
        record = kSaveData{};
        auto* bytes = reinterpret_cast<uint8_t*>(&record);
        for (size_t i = 0; i < sizeof record && 2 * i + 1 < hex.size(); ++i)
            bytes[i] = uint8_t(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
        return true;
    }
    // The save records the host received since the last take, in order.
    std::vector<kSaveData> takeSaves()
    {
        std::vector<kSaveData> records;
        kSaveData record;
        for (const std::string& call : takeCalls())
            if (decodeSave(call, record)) records.push_back(record);
        return records;
    }
    // Makes the host answer fileRead with `record` (check bytes filled in).
    void hostHolds(kSaveData record) const
    {
        CSaveData::writeOption(record);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
        const std::vector<uint8_t> answer(bytes, bytes + sizeof record);
        jvmtest::RecordingHost::setFileReadAnswer(env_, &answer);
    }
    size_t audioCalls(const std::string& call) const
    {
        size_t count = 0;
        for (const std::string& line : audio_->calls())
            if (line == call) ++count;
        return count;
    }

    JNIEnv* env_ = nullptr;
    testsupport::TemporaryFolder folder_;
    std::vector<std::string> savedPaths_;
    engine::RecordingAudioBackend* audio_ = nullptr;
    long frameCount_ = 0;
};

}  // namespace apptest
