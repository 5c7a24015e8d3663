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
#include "engine/layout/LayerLoader.h"
#include "engine/layout/LayoutWriter.h"
#include "engine/platform/support/RecordingHost.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TransitionScene.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "LayoutSource.h"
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
// takes the first step, as the reading screens do, and keeps its text. Its layout file gives it
// the mode it was built for as its x position.
class TestScreen : public engine::Layer, public SceneManagement {
public:
    static TestScreen* create()
    {
        auto* screen = new TestScreen();
        screen->autorelease();
        if (created) {
            screen->retain();
            created->push_back(screen);
        }
        return screen;
    }
    void runScene()
    {
        ++starts;
        handedOver = sceneMgr;
        handedOverRestore = restoreFlag;
        firstText = next(true, nullptr);
    }
    int builtFor() const { return int(getPositionX()); }

    // While set, every new screen is retained and appended.
    static inline std::vector<TestScreen*>* created = nullptr;
    // Called as the loader makes a screen, before its members are bound.
    static inline std::function<void()> onCreate;

    int starts = 0;
    std::string firstText;
    // sceneMgr and restoreFlag as the hand-over left them, before the start operation.
    kSceneMgr handedOver{};
    bool handedOverRestore = false;

protected:
    TestScreen() { owner = this; }
};

class TestScreenLoader : public engine::LayerLoader {
public:
    static TestScreenLoader* loader()
    {
        auto* result = new TestScreenLoader();
        result->autorelease();
        return result;
    }

protected:
    engine::Node* createNode(engine::Node*, engine::LayoutNodeBuilder&) override
    {
        if (TestScreen::onCreate) TestScreen::onCreate();
        return TestScreen::create();
    }
};

// Writes the layout source as a layout file into folder.
inline void writeLayout(const testsupport::TemporaryFolder& folder, const std::string& fileName,
                        const std::string& source)
{
    engine::LayoutDocument document;
    std::string error;
    ASSERT_TRUE(tools::LayoutSource::read(source, document, error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(engine::LayoutWriter::write(document, bytes, &error)) << error;
    folder.write(fileName, std::string(bytes.begin(), bytes.end()));
}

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
        TestScreen::created = &built;
        director().runWithScene(engine::Scene::create());
        takeSaves();
    }
    void TearDown() override
    {
        TestScreen::created = nullptr;
        TestScreen::onCreate = nullptr;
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

    // Registers a test screen for each mode, read from its own layout file "TestN.ccbi"; mode
    // 10 starts itself, as the ending does. Every screen built is kept in `built`.
    void registerTestScreens(const std::vector<int>& modes)
    {
        for (int mode : modes) {
            const std::string file = "Test" + std::to_string(mode) + ".ccbi";
            writeLayout(folder_, file, R"({"root": {"class": "TestScreen", "properties": [
                {"name": "position", "type": "Position", "value": [)" + std::to_string(mode) + ", 0, 0]}]}}");
            SceneModeTable::registerScreen<TestScreen, TestScreenLoader>(mode, file, "TestScreen",
                mode == 10 ? nullptr : &TestScreen::runScene);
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
    // The test screens made since the last clearBuilt, in order; retained.
    void clearBuilt()
    {
        for (TestScreen* screen : built) screen->release();
        built.clear();
    }
    struct Built : std::vector<TestScreen*> {
        ~Built()
        {
            for (TestScreen* screen : *this) screen->release();
        }
    } built;
};

}  // namespace storytest
