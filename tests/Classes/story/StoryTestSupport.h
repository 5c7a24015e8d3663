// What the scene-manager suites share: scenario files in a private folder on the search path, the
// recording host in a real JVM (every save record the game sends is read back from its calls),
// the recording audio back end, a fresh director with a running scene, a fixed wall clock, and
// small test screens registered in the mode table.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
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
#include "engine/runtime/TransitionScene.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "persistence/CSaveData.h"
#include "story/SceneManagement.h"
#include "story/CScenarioCsv.h"
#include "story/SceneModeTable.h"
#include "story/kScenarioData.h"
#include "support/TemporaryFolder.h"

namespace storytest {

using Lines = std::vector<std::string>;

inline bool sameState(const kSceneMgr& a, const kSceneMgr& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline std::string describe(const kSceneMgr& s)
{
    return "file " + std::to_string(s.fileNo) + " line " + std::to_string(s.lineNo) + " section " +
           std::to_string(s.sectionLine) + " mode " + std::to_string(s.mode);
}

// A story screen as small as the mode table allows: a layer with a manager whose start operation
// takes the first step, as the reading screens do, and keeps its text.
class TestScreen : public engine::Layer, public SceneManagement {
public:
    static TestScreen* create(int builtFor)
    {
        auto* screen = new TestScreen(builtFor);
        screen->autorelease();
        return screen;
    }
    void runScene()
    {
        ++starts;
        firstText = next(true, nullptr);
    }

    int builtFor;
    int starts = 0;
    std::string firstText;
    // sceneMgr and restoreFlag as the hand-over left them, before the start operation.
    kSceneMgr handedOver{};
    bool handedOverRestore = false;

protected:
    explicit TestScreen(int mode) : builtFor(mode) { owner = this; }
};

class StoryTest : public ::testing::Test {
protected:
    static constexpr time_t kNow = 1700000000;

    void SetUp() override
    {
        env_ = jvmtest::RecordingHost::start();
        director().reset();
        savedPaths_ = engine::FileUtils::getInstance().getSearchPaths();
        engine::FileUtils::getInstance().setSearchPaths({folder_.path()});
        auto recording = std::make_unique<engine::RecordingAudioBackend>();
        audio_ = recording.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(recording));
        engine::WallClock::setFixed(kNow);
        saveData.initialData();
        SceneModeTable::clear();
        director().runWithScene(engine::Scene::create());
        takeSaves();
    }
    void TearDown() override
    {
        SceneModeTable::clear();
        director().reset();
        engine::WallClock::useSystemTime();
        engine::FileUtils::getInstance().setSearchPaths(savedPaths_);
    }

    static engine::Director& director() { return engine::Director::getInstance(); }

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

    // Registers a test screen for each mode; each build is remembered in `built`.
    void registerTestScreens(const std::vector<int>& modes)
    {
        for (int mode : modes) {
            SceneModeTable::Entry entry;
            entry.layoutFile = "Test" + std::to_string(mode) + ".ccbi";
            entry.className = "TestScreen";
            entry.build = [this, mode](const SceneModeTable::Entry&) {
                if (onBuild) onBuild(mode);
                engine::Scene* scene = engine::Scene::create();
                TestScreen* screen = TestScreen::create(mode);
                scene->addChild(screen);
                built.push_back(screen);
                screen->retain();
                return scene;
            };
            // Mode 10 starts itself, as the ending does: no start operation.
            if (mode != 10) {
                entry.start = [](SceneManagement* manager) {
                    auto* screen = dynamic_cast<TestScreen*>(manager);
                    ASSERT_NE(screen, nullptr);
                    screen->handedOver = screen->sceneMgr;
                    screen->handedOverRestore = screen->restoreFlag;
                    screen->runScene();
                };
            }
            SceneModeTable::registerMode(mode, entry);
        }
    }
    // The screen the running scene shows once the pending change and its fade have finished.
    engine::Node* shownScreen()
    {
        for (int i = 0; i < 4; ++i) director().mainLoopStep(0.3f);
        engine::Scene* running = director().getRunningScene();
        if (!running || running->getChildren().empty()) return nullptr;
        return running->getChildren().front();
    }

    JNIEnv* env_ = nullptr;
    testsupport::TemporaryFolder folder_;
    std::vector<std::string> savedPaths_;
    engine::RecordingAudioBackend* audio_ = nullptr;
    std::function<void(int mode)> onBuild;
    // Retained test screens, released when the fixture ends.
    struct Built : std::vector<TestScreen*> {
        ~Built()
        {
            for (TestScreen* screen : *this) screen->release();
        }
    } built;
};

}  // namespace storytest
