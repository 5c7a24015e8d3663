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
#include "Classes/story/StoryHostTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/base/WallClock.h"
#include "engine/platform/support/RecordingHost.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/Scene.h"
#include "persistence/CSaveData.h"
#include "screens/StoryScreens.h"
#include "story/SceneManagement.h"
#include "story/SceneModeTable.h"
#include "support/TemporaryFolder.h"

namespace apptest {

class AppScreenTest : public storytest::StoryHostTest {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override
    {
        StoryHostTest::SetUp();
        jvmtest::RecordingHost::setFileReadAnswer(env_, nullptr);
        registerStoryScreens();
        takeCalls();
    }
    std::vector<std::string> searchPaths() const override
    {
        return withSampleAssets({folder_.path(), PROJECT_SOURCE_DIR "/tests/Classes/screens/scenarios"});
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
    engine::Node* shownScreen() const { return runningScreen(); }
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

    long frameCount_ = 0;
};

}  // namespace apptest
