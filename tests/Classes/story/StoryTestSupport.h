// What the scene-manager suites share: the story host fixture (scenario files in a private folder
// on the search path, the recording host in a real JVM, the recording audio back end, a fixed wall
// clock) with a running scene, and small test screens registered in the mode table.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audio/CSound.h"
#include "engine/layout/LayerLoader.h"
#include "engine/layout/LayoutWriter.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TransitionScene.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "Classes/story/StoryHostTestSupport.h"
#include "LayoutSource.h"
#include "story/SceneManagement.h"
#include "story/SceneModeTable.h"
#include "story/kScenarioData.h"
#include "support/TemporaryFolder.h"

namespace storytest {

inline bool sameState(const kSceneMgr& a, const kSceneMgr& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline std::string describe(const kSceneMgr& s)
{
    return "file " + std::to_string(s.fileNo) + " line " + std::to_string(s.lineNo) + " section "
        + std::to_string(s.sectionLine) + " mode " + std::to_string(s.mode);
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

class StoryTest : public StoryHostTest {
protected:
    void SetUp() override
    {
        StoryHostTest::SetUp();
        TestScreen::created = &built;
        director().runWithScene(engine::Scene::create());
        takeSaves();
    }
    void TearDown() override
    {
        TestScreen::created = nullptr;
        TestScreen::onCreate = nullptr;
        StoryHostTest::TearDown();
    }

    // Registers a test screen for each mode, read from its own layout file "TestN.ccbi"; mode
    // 10 starts itself, as the ending does. Every screen built is kept in `built`.
    void registerTestScreens(const std::vector<int>& modes)
    {
        for (int mode : modes) {
            const std::string file = "Test" + std::to_string(mode) + ".ccbi";
            writeLayout(folder_, file,
                        R"({"root": {"class": "TestScreen", "properties": [
                {"name": "position", "type": "Position", "value": [)"
                            + std::to_string(mode) + ", 0, 0]}]}}");
            SceneModeTable::registerScreen<TestScreen, TestScreenLoader>(mode, file, "TestScreen",
                                                                         mode == 10 ? nullptr : &TestScreen::runScene);
        }
    }
    // The screen the running scene shows once the pending change and its fade have finished.
    engine::Node* shownScreen()
    {
        for (int i = 0; i < 4; ++i) director().mainLoopStep(0.3f);
        return runningScreen();
    }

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
