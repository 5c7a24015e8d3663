// What the reading-screen suites share: the real screens built from the compiled layouts through
// the mode table, the story host fixture with scenario files in a private folder searched before
// the sample story's assets, a running scene, touches delivered through the event dispatcher and
// the effects the audio back end was asked for. ReadScreenTest registers the devil-talk screen
// that the devil-talk, Furi and flashback suites open.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/CSound.h"
#include "Classes/story/StoryHostTestSupport.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "screens/AkumaTalkSceneLayer.h"
#include "story/SceneManagement.h"

namespace readtest {

using Lines = storytest::Lines;

// A running scene and no screen registered: each suite registers the modes it opens.
class ReadingScreenTest : public storytest::StoryHostTest {
protected:
    static constexpr float kFrame = 1.0f / 60;

    std::vector<std::string> searchPaths() const override { return withSampleAssets({folder_.path()}); }

    static engine::EventDispatcher& dispatcher() { return director().getEventDispatcher(); }

    // Opens the screen of `mode` as a mode switch does: a manager holding `state` with file
    // state.fileNo (written from `lines`) current builds it, hands the state over and starts it;
    // then the fade runs to its end. The screen the running scene shows, as a Screen, or null.
    template <typename Screen>
    Screen* open(int mode, const Lines& lines, const kSceneMgr& state, bool restore)
    {
        SceneManagement starter;
        starter.sceneMgr = state;
        useScenario(starter, state.fileNo, lines);
        starter.setModeChange(mode, restore);
        frames(1.0f);
        return dynamic_cast<Screen*>(shownScreen());
    }

    engine::Node* shownScreen() const { return runningScreen(); }

    void frames(float seconds)
    {
        for (float t = 0; t < seconds; t += kFrame) director().mainLoopStep(kFrame);
    }

    // A press and release at `point`, in design coordinates.
    void tapAt(const engine::Vec2& point)
    {
        const int id = ++touchId_;
        dispatcher().dispatchTouchBegan(id, point);
        dispatcher().dispatchTouchEnded(id, point);
    }

    // How often the audio back end was asked to play the effect.
    size_t effectPlays(const std::string& name) const
    {
        size_t count = 0;
        for (const auto& call : audio_->calls())
            if (call.find("playEffect") != std::string::npos && call.find(name) != std::string::npos) ++count;
        return count;
    }

    int touchId_ = 0;
};

class ReadScreenTest : public ReadingScreenTest {
protected:
    void SetUp() override
    {
        ReadingScreenTest::SetUp();
        registerAkumaTalkSceneLayerMode();
        AkumaTalkSceneLayer::containerGrown = false;
        director().runWithScene(engine::Scene::create());
        takeCalls();
    }

    // A fresh state at the start of file 0, as a script's mode switch hands it over.
    static kSceneMgr atStart(int mode)
    {
        kSceneMgr state{};
        state.mode = mode;
        return state;
    }

    // A press and release at the middle of `node`, in design coordinates.
    void tap(const engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        tapAt(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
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

    bool musicStarted(const std::string& file) const
    {
        for (const std::string& call : audio_->calls())
            if (call.find("playMusic") == 0 && call.find(file) != std::string::npos) return true;
        return false;
    }
};

}  // namespace readtest
