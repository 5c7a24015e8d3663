// The fixture under every suite that runs story code against the host: the recording host in a
// real JVM (every save record the game sends is read back from its calls), the recording audio
// back end, a fresh director, a fixed wall clock, an empty mode table, and a private folder for the
// test's scenario files searched first. Search paths, the clock and the mode table are put back
// afterwards.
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
#include "engine/scene/Scene.h"
#include "persistence/CSaveData.h"
#include "story/CScenarioCsv.h"
#include "story/SceneManagement.h"
#include "story/SceneModeTable.h"
#include "support/TemporaryFolder.h"

namespace storytest {

using Lines = std::vector<std::string>;

class StoryHostTest : public ::testing::Test {
protected:
    static constexpr time_t kNow = 1700000000;

    void SetUp() override
    {
        env_ = jvmtest::RecordingHost::start();
        director().reset();
        savedPaths_ = engine::FileUtils::getInstance().getSearchPaths();
        engine::FileUtils::getInstance().setSearchPaths(searchPaths());
        // The game's sound object lives for the whole process: each test starts it with no
        // preloaded effects and no music, whatever the tests before it in this program did.
        __sound.allUnLoad();
        __sound.stopBackMusic();
        auto recording = std::make_unique<engine::RecordingAudioBackend>();
        audio_ = recording.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(recording));
        engine::WallClock::setFixed(kNow);
        saveData.initialData();
        SceneModeTable::clear();
        // The process-wide script loader starts each test with no data: reloading a file the
        // fresh private folder does not have empties it.
        CScenarioCsv::getSingleton()->setFileNo(0);
        CScenarioCsv::getSingleton()->getData(true);
    }
    void TearDown() override
    {
        SceneModeTable::clear();
        director().reset();
        engine::WallClock::useSystemTime();
        engine::FileUtils::getInstance().setSearchPaths(savedPaths_);
    }

    // The search paths while the test runs; the private folder comes first.
    virtual std::vector<std::string> searchPaths() const { return {folder_.path()}; }
    // `first`, then the compiled layouts and the sample story's pictures, sounds and fonts.
    static std::vector<std::string> withSampleAssets(std::vector<std::string> first)
    {
        const std::string source = PROJECT_SOURCE_DIR;
        for (const std::string& path : {std::string(PROJECT_BINARY_DIR) + "/assets", source + "/assets/pictures",
                                        source + "/assets/sounds", source + "/assets/fonts"})
            first.push_back(path);
        return first;
    }

    static engine::Director& director() { return engine::Director::getInstance(); }
    // The screen the running scene shows (or fades in) as things stand, or null.
    static engine::Node* runningScreen()
    {
        engine::Scene* running = director().getRunningScene();
        if (!running || running->getChildren().empty()) return nullptr;
        return running->getChildren().front();
    }

    void writeScenario(int fileNo, const Lines& lines) const
    {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        folder_.write("scenario" + std::to_string(fileNo) + ".txt", text);
    }
    // Makes file fileNo current for the manager, with its cursor at line 0.
    void useScenario(SceneManagement& manager, int fileNo, const Lines& lines) const
    {
        writeScenario(fileNo, lines);
        manager.sceneMgr.fileNo = fileNo;
        manager.scenarioCsv->setFileNo(fileNo);
        manager.scenarioData = manager.scenarioCsv->getData(true);
    }

    // The host calls since the last take.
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
    // The save records the host received since the last take, in order; other calls are dropped.
    std::vector<kSaveData> takeSaves()
    {
        std::vector<kSaveData> records;
        kSaveData record;
        for (const std::string& call : takeCalls())
            if (decodeSave(call, record)) records.push_back(record);
        return records;
    }

    JNIEnv* env_ = nullptr;
    testsupport::TemporaryFolder folder_;
    std::vector<std::string> savedPaths_;
    engine::RecordingAudioBackend* audio_ = nullptr;
};

}  // namespace storytest
