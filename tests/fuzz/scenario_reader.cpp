// Fuzz target: the scenario reader alone, with the interpreter step, the choices and the replay
// of a section, as a reader meets them; fast, for it builds no screen (the scenario target plays
// the same input on the real screens). The input is up to four script files, scenario0.txt to
// scenario3.txt, separated by form feeds (0x0C); a "filechange" to any other number finds no file.
//
// A reader starts at line 0 of file 0 and takes steps, answering each open choice with the first
// or the second button in turn; every few steps the screen is rebuilt from the saved state and
// replays the current section, as a restart does. A screen switch ("modechange") only ends the
// step here: the mode table is empty, so the manager stays. Every step must end (the step's own
// bounds), and a replay must never run past the saved cursor.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/story/ChoiceMembers.h"
#include "FuzzSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/WallClock.h"
#include "engine/runtime/Director.h"
#include "engine/layout/LayoutMemberBinder.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "persistence/CSaveData.h"
#include "story/CScenarioCsv.h"
#include "story/SceneManagement.h"
#include "story/kScenarioData.h"

namespace {

constexpr size_t kFiles = 4;
constexpr int kSteps = 48;
constexpr int kReplayEvery = 8;

engine::RecordingAudioBackend* audio = nullptr;

// A reading screen as far as choices go: the owner of the choice panel, binding its members into
// its manager as the devil-talk screen does.
class ChoiceScreen : public engine::Layer, public SceneManagement, public engine::LayoutMemberBinder {
public:
    static ChoiceScreen* create()
    {
        auto* screen = new ChoiceScreen();
        screen->autorelease();
        return screen;
    }
    bool onAssignLayoutMember(engine::Ref* target, const std::string& name, engine::Node* node) override
    {
        return target == this && storytest::bindChoiceMember(*this, name, node);
    }

private:
    ChoiceScreen() { owner = this; }
};

void check(bool promise)
{
    if (!promise) std::abort();
}

// What a screen built to resume the saved state does first: steps a scratch copy of the record
// from the start of the section up to the saved cursor, stopping when a step cannot move.
void replaySection(SceneManagement& manager)
{
    kSceneMgr copy = manager.sceneMgr;
    copy.lineNo = copy.sectionLine;
    const kSceneMgr saved = manager.sceneMgr;
    while (manager.sceneMgr.lineNo > copy.lineNo) {
        const int before = copy.lineNo;
        manager.next(false, &copy);
        if (manager.waitFlag || copy.lineNo == before) break;
    }
    // A replay reads on a copy: the manager's own state is untouched.
    check(manager.sceneMgr.lineNo == saved.lineNo && manager.sceneMgr.fileNo == saved.fileNo);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    // The choice panel is the real one's members alone (ReaderChoicesLayer.json); its font comes
    // from the sample story.
    engine::FileUtils::getInstance().setSearchPaths({fuzzsupport::folder().path(), READER_LAYOUTS_DIR,
                                                     std::string(PROJECT_BINARY_DIR) + "/assets",
                                                     std::string(PROJECT_SOURCE_DIR) + "/assets/pictures"});
    auto recording = std::make_unique<engine::RecordingAudioBackend>();
    audio = recording.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(recording));
    engine::WallClock::setFixed(1700000000);
    engine::Director::getInstance().runWithScene(engine::Scene::create());
    engine::Director::getInstance().mainLoopStep(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::QuietInput quiet;
    fuzzsupport::writeScripts(fuzzsupport::split(data, size, '\f', kFiles), kFiles);

    saveData.initialData();
    ChoiceScreen* screen = ChoiceScreen::create();
    engine::Director::getInstance().getRunningScene()->addChild(screen);
    {
        SceneManagement& manager = *screen;
        manager.fileChange(0, false);
        manager.sceneMgr.lineNo = 0;
        for (int step = 0; step < kSteps; ++step) {
            const kSceneMgr before = manager.sceneMgr;
            if (manager.choicesNode) {
                if (step % 2) manager.choices1Click();
                else manager.choices2Click();
            } else {
                manager.waitFlag = false;
                manager.next(true, nullptr);
            }
            if (manager.lastStepCut().cut) check(manager.lastStepCut().fileNo == manager.sceneMgr.fileNo);
            if (step % kReplayEvery == kReplayEvery - 1) replaySection(manager);
            const bool moved = manager.sceneMgr.lineNo != before.lineNo || manager.sceneMgr.fileNo != before.fileNo;
            if (!moved && !manager.choicesNode && !manager.waitFlag) break;
        }
        manager.closeChoicesNode();
    }
    screen->removeFromParent();
    engine::AutoreleasePool::getInstance().drain();
    // What the input loaded goes with it, the script and the sounds asked for, so that an input
    // frees all it allocated (see QuietInput): the next input loads its own.
    CScenarioCsv::getSingleton()->releaseData();
    audio->clearCalls();
    return 0;
}
