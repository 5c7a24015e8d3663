#include "story/SceneManagement.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "host/HostBridge.h"
#include "audio/CSound.h"
#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/TransitionFade.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "persistence/CSaveData.h"
#include "persistence/SavedRecordRepair.h"
#include "story/CScenarioCsv.h"
#include "story/ReadPlaceTable.h"
#include "story/SceneModeTable.h"
#include "story/ScriptCommandTable.h"
#include "story/kScenarioData.h"
#include "text/StringFunctions.h"
#include "ui/LayoutBuilderHelper.h"

namespace {

constexpr int kGameMode = 2;
constexpr int kRecoveryMode = 5;
constexpr int kEndingMode = 10;
constexpr int32_t kFreshHealSeconds = 1800;
constexpr int32_t kHealCap = 1800;
constexpr int32_t kReviewedHealCap = 3600;
constexpr float kFadeSeconds = 0.5f;
constexpr int kChoicesZOrder = 1000;
constexpr const char* kButtonEffect = "ef_button.mp3";
// Slots of the chain's table of lines kept between chains: a few hundred lines' worth.
constexpr size_t kKeptChainSlots = 1024;

// Token i of a line; a token the line does not have reads as empty.
const std::string& token(const std::vector<std::string>& tokens, size_t i)
{
    static const std::string empty;
    return i < tokens.size() ? tokens[i] : empty;
}

int number(const std::vector<std::string>& tokens, size_t i) { return std::atoi(token(tokens, i).c_str()); }

void copyIntoSaveData(const kSceneMgr& state) { std::memcpy(&saveData.sceneMgr, &state, sizeof state); }

// The chain of the reader's latest action (SceneManagement::SwitchChain): how many holders are
// in it, and every line read since it began (file and line as one key) with the number of the
// step that read it. Never destroyed, as screens may go on stepping while the process ends.
struct SwitchChainState {
    int depth = 0;
    uint32_t steps = 0;
    ReadPlaceTable readBy;
};

SwitchChainState& switchChain()
{
    static SwitchChainState* chain = new SwitchChainState();
    return *chain;
}

uint64_t placeKey(const kSceneMgr& state)
{
    return (uint64_t{static_cast<uint32_t>(state.fileNo)} << 32) | static_cast<uint32_t>(state.lineNo);
}

}  // namespace

SceneManagement::SceneManagement()
    : buttonFlag(false),
      waitFlag(false),
      restoreFlag(false),
      playerSprite(nullptr),
      owner(nullptr),
      choicesNode(nullptr),
      choicesMsg(nullptr),
      btnChoices1(nullptr),
      btnChoices2(nullptr),
      sound(CSound::getSingleton()),
      sceneMgr(),
      scenarioCsv(CScenarioCsv::getSingleton()),
      scenarioData(scenarioCsv->getData(false)),
      panelListener(nullptr)
{
}

SceneManagement::~SceneManagement() { engine::log("SceneManagement Destructor"); }

SceneManagement::SwitchChain::SwitchChain()
{
    SwitchChainState& chain = switchChain();
    if (chain.depth++ > 0) return;
    chain.steps = 0;
    chain.readBy.clear();  // emptied already when the last chain ended
}

SceneManagement::SwitchChain::~SwitchChain()
{
    // Nothing reads the lines between chains (the next one starts afresh), so they are forgotten
    // now rather than at the reader's next tap; a table grown large by a step that read a great
    // many lines gives its memory back.
    SwitchChainState& chain = switchChain();
    if (--chain.depth == 0) chain.readBy.clear(kKeptChainSlots);
}

void SceneManagement::copy(SceneManagement* source, bool restore)
{
    sceneMgr = source->sceneMgr;
    restoreFlag = restore;
}

bool SceneManagement::setButtonFlag(bool withSound)
{
    if (buttonFlag || waitFlag) return false;
    buttonFlag = true;
    if (withSound) sound->playEffectMusic(kButtonEffect, false);
    return true;
}

void SceneManagement::saveState()
{
    copyIntoSaveData(sceneMgr);
    saveData.writeSaveData();
}

void SceneManagement::setTimerReNew()
{
    const int64_t now = static_cast<int64_t>(engine::WallClock::now());
    if (sceneMgr.healStamp == 0) {
        sceneMgr.healStamp = stampWord(now);
        sceneMgr.healSeconds = kFreshHealSeconds;
    } else {
        const int32_t cap = saveData.reviewed == 1 ? kReviewedHealCap : kHealCap;
        // In 64 bits: a stamp from a far-off clock must not overflow the sum, and a sum below the
        // 32-bit range stays at its bottom instead of wrapping round.
        const int64_t banked = int64_t{sceneMgr.healSeconds} + (now - stampSeconds(sceneMgr.healStamp));
        sceneMgr.healSeconds = static_cast<int32_t>(std::clamp<int64_t>(banked, INT32_MIN, cap));
        sceneMgr.healStamp = stampWord(now);
    }
    saveState();
}

void SceneManagement::load(bool startScreen, bool reload)
{
    sceneMgr = saveData.sceneMgr;
    if (reload) SavedRecordRepair::repairCounters(sceneMgr);
    if (startScreen && reload) {
        if (sceneMgr.mode == kRecoveryMode) {
            sceneMgr.mode = kGameMode;
            saveData.sceneMgr.mode = kGameMode;
            setTimerReNew();
        } else if (sceneMgr.mode == kEndingMode) {
            setTimerReNew();
            setModeChange(kEndingMode, true);
            return;
        } else {
            setTimerReNew();
        }
    }
    scenarioCsv->setFileNo(sceneMgr.fileNo);
    scenarioData = scenarioCsv->getData(reload);
    if (!startScreen) return;
    if (!scenarioData && reload && sceneMgr.fileNo != kRestartFileNo) {
        engine::log(
            "SceneManagement: the saved position is in scenario%d.txt, which cannot be read; the "
            "story starts over from scenario%d.txt with the reads, heal time and flags kept",
            sceneMgr.fileNo, kRestartFileNo);
        startOver();
        return;
    }
    if (reload && scenarioData && SavedRecordRepair::repairPosition(sceneMgr, scenarioData->lines.size())) saveState();

    if (sceneMgr.lineNo == 0 && scenarioData && !scenarioData->lines.empty() && scenarioData->isCommand[0]
        && scenarioData->lines[0][0] == "modechange") {
        sceneMgr.lineNo = 1;
        sceneMgr.sectionLine = 1;
        setModeChange(number(scenarioData->lines[0], 1), false);
        return;
    }
    setModeChange(sceneMgr.mode, true);
}

void SceneManagement::setModeChange(int mode, bool restore)
{
    const SwitchChain chain;
    const SceneModeTable::Entry* entry = SceneModeTable::find(mode);
    if (!entry) {
        engine::log(
            "SceneManagement: screen mode %d is not in the mode table; opening the main "
            "reading screen (mode %d) instead",
            mode, kGameMode);
        mode = kGameMode;
        entry = SceneModeTable::find(mode);
    }
    sceneMgr.mode = mode;
    visibleAdfurikun();
    if (mode == kEndingMode) {
        saveData.endingSeen = 1;
        saveState();
    }
    if (!entry) {
        engine::log("SceneManagement: no screen is registered for mode %d; the current screen stays", mode);
        return;
    }

    // A copy: the screen's start may switch modes again, and the row must outlive that.
    const SceneModeTable::Entry row = *entry;
    engine::Scene* scene = row.build ? row.build(row) : nullptr;
    if (!scene) scene = engine::Scene::create();
    SceneManagement* screen = SceneModeTable::managerOf(scene);
    if (screen) {
        screen->copy(this, restore);
    } else {
        engine::log("SceneManagement: \"%s\" gave no %s screen for mode %d; showing an empty scene",
                    row.layoutFile.c_str(), row.className.c_str(), mode);
    }
    // The replacement is asked for before the screen starts: a start that switches modes again
    // (a section that opens with "modechange") then asks for its own replacement later, and the
    // director shows the latest one asked for, so the reader lands on the newest screen.
    engine::Director::getInstance().replaceScene(engine::TransitionFade::create(kFadeSeconds, scene));
    if (screen && row.start) row.start(screen);
}

void SceneManagement::fileChange(int fileNo, bool save)
{
    sceneMgr.fileNo = fileNo;
    sceneMgr.lineNo = -1;
    sceneMgr.sectionLine = 0;
    scenarioCsv->setFileNo(fileNo);
    scenarioData = scenarioCsv->getData(true);
    if (save) saveState();
}

void SceneManagement::startOver()
{
    fileChange(kRestartFileNo, true);
    sceneMgr.mode = kRestartMode;
    sceneMgr.lineNo = 0;
    saveState();
    load(true, true);
}

bool SceneManagement::hasLineToRead() const
{
    return scenarioData && sceneMgr.lineNo >= 0 && static_cast<size_t>(sceneMgr.lineNo) < scenarioData->lines.size();
}

void SceneManagement::setPlayerView(int n)
{
    if (!playerSprite) return;
    char fileName[32];
    std::snprintf(fileName, sizeof fileName, "playview%03d.png", n);
    engine::Sprite* picture = engine::Sprite::create(fileName);
    if (!picture) {
        engine::log("SceneManagement: character picture \"%s\" cannot be loaded; the picture stays", fileName);
        return;
    }
    playerSprite->setTexture(picture->getTexture());
}

std::string SceneManagement::next(bool save, kSceneMgr* record)
{
    const bool replay = record != nullptr;
    kSceneMgr& state = replay ? *record : sceneMgr;
    std::string result;
    stepCut = StepCut();
    // Within one file the cursor only grows, so only a "filechange" can bring a step back to a
    // line, and only a screen switch can bring a later screen's first step back to one. Normal
    // reading keeps the lines in the chain of the reader's action, which every screen of the
    // chain shares; a replay reads one section alone.
    std::optional<SwitchChain> chain;
    ReadPlaceTable replayLines;
    uint32_t stepNumber = 0;
    if (!replay) {
        chain.emplace();
        stepNumber = ++switchChain().steps;
    }
    ReadPlaceTable& readLines = replay ? replayLines : switchChain().readBy;
    // The recursive chain of the step is a loop here: each line is acted on, the cursor advanced
    // and (in normal reading) the state copied into saveData before the next line; the one
    // write of the step comes after the whole chain.
    for (bool firstLine = true;; firstLine = false) {
        if (!scenarioData || state.lineNo < 0 || static_cast<size_t>(state.lineNo) >= scenarioData->lines.size()) {
            // Past the end nothing moves, so there is nothing to write either.
            if (firstLine) return result;
            break;
        }
        const auto [firstStep, firstRead] = readLines.emplace(placeKey(state), stepNumber);
        if (!firstRead) {
            stepCut.cut = true;
            stepCut.reason = firstStep == stepNumber ? StepCut::Reason::LineVisitedTwice : StepCut::Reason::SwitchLoop;
            stepCut.fileNo = state.fileNo;
            stepCut.lineNo = state.lineNo;
            if (stepCut.reason == StepCut::Reason::LineVisitedTwice) {
                engine::log(
                    "SceneManagement: scenario%d.txt:%d: the step comes back to this line without a "
                    "stopping line; it stops there as at a pause",
                    state.fileNo, state.lineNo + 1);
            } else {
                engine::log(
                    "SceneManagement: scenario%d.txt:%d: the screen switches since the reader's last tap "
                    "come back to this line; this screen waits there, and the next tap reads on from it",
                    state.fileNo, state.lineNo + 1);
            }
            break;
        }
        // The line itself, not a copy: every use of it comes before anything that may reload the
        // script and so free the lines ("filechange", a screen switch), or works on its own copy.
        const std::vector<std::string>& tokens = scenarioData->lines[state.lineNo];
        bool continues = false;

        if (!scenarioData->isCommand[state.lineNo]) {
            const size_t length = tokens[0].empty() ? 1 : tokens[0].size();
            if (!result.empty() && result.size() + length > kStepTextBound) {
                // The paragraph is laid out whole; past this much text the step stops in front of
                // the line as at a pause, and the next tap shows the rest.
                stepCut.cut = true;
                stepCut.reason = StepCut::Reason::TextBound;
                stepCut.fileNo = state.fileNo;
                stepCut.lineNo = state.lineNo;
                engine::log(
                    "SceneManagement: scenario%d.txt:%d: the step has gathered %zu bytes of text before "
                    "this line; it stops there as at a pause, and the next tap reads on from it",
                    state.fileNo, state.lineNo + 1, result.size());
                break;
            }
            result += tokens[0].empty() ? std::string("\n") : tokens[0];
            continues = true;
        } else if (const ScriptCommand* command = ScriptCommandTable::acting(tokens[0])) {
            if (replay && command->leavesSection) {
                // A replay covers one section of one file; meeting such a line means the saved
                // cursor lies past the section, so the replay ends here and the screen's replay
                // loop sees the cursor stand still.
                return result;
            }
            continues = command->goesOn;
            switch (command->id) {
            case ScriptCommand::Id::ModeChange:
                waitFlag = true;
                state.gejiMax = 0;
                saveData.sceneMgr.gejiMax = 0;
                state.lineNo += 1;
                state.sectionLine = state.lineNo;
                copyIntoSaveData(state);
                if (save && firstLine) saveData.writeSaveData();
                setModeChange(number(tokens, 1), false);
                if (firstLine) return std::string();
                if (save && !replay) saveData.writeSaveData();
                return result;
            case ScriptCommand::Id::SetGeji:
                state.gejiMax = number(tokens, 1);
                state.gejiCount = 0;
                break;
            case ScriptCommand::Id::FileChange:
                state.fileNo = number(tokens, 1);
                state.lineNo = -1;
                state.sectionLine = 0;
                scenarioCsv->setFileNo(sceneMgr.fileNo);
                scenarioData = scenarioCsv->getData(true);
                break;
            case ScriptCommand::Id::EndBgm:
                sound->stopBackMusic();
                break;
            case ScriptCommand::Id::Choices:
                // A screen that cannot show the panel ends the step as a pause would, so its
                // buttons keep working instead of waiting for an answer that cannot come.
                // The panel's own copy of the line: building it runs the screen's member
                // bindings, which must not be able to pull the line away.
                if (openChoicesNode(std::vector<std::string>(tokens))) waitFlag = true;
                break;
            case ScriptCommand::Id::ViewChange:
                state.playerView = number(tokens, 1);
                setPlayerView(state.playerView);
                break;
            case ScriptCommand::Id::PlayEffect:
                sound->playEffectMusic(token(tokens, 1).c_str(), false);
                break;
            case ScriptCommand::Id::GetData:
                state.gejiTarget = number(tokens, 1);
                break;
            case ScriptCommand::Id::Pause:
                break;
            }
        }

        state.lineNo += 1;
        if (!replay) copyIntoSaveData(state);
        if (!continues) break;
    }
    if (save && !replay) saveData.writeSaveData();
    return result;
}

int SceneManagement::getNextPtr(std::string label, int start)
{
    if (!scenarioData) return -1;
    const int count = static_cast<int>(scenarioData->lines.size());
    for (int i = start < 0 ? 0 : start; i < count; ++i) {
        const std::vector<std::string>& tokens = scenarioData->lines[i];
        if (tokens.size() == 1 && tokens[0] == label) return i;
    }
    return -1;
}

std::string SceneManagement::choices1Click() { return answerChoice(choice1Label); }

std::string SceneManagement::choices2Click() { return answerChoice(choice2Label); }

std::string SceneManagement::answerChoice(const std::string& label)
{
    sound->playEffectMusic(kButtonEffect, false);
    closeChoicesNode();
    const int found = getNextPtr(label, sceneMgr.lineNo);
    if (found < 0) {
        engine::log(
            "SceneManagement: scenario%d.txt:%d: choice label \"%s\" is not found after this line; "
            "reading goes on after the choice",
            sceneMgr.fileNo, sceneMgr.lineNo, label.c_str());
        waitFlag = false;
        return std::string();
    }
    sceneMgr.lineNo = found + 1;
    sceneMgr.sectionLine = sceneMgr.lineNo;
    saveState();
    waitFlag = false;
    return next(true, nullptr);
}

bool SceneManagement::openChoicesNode(const std::vector<std::string>& tokens)
{
    if (!owner) {
        engine::log("SceneManagement: a choice on a manager without a screen is skipped");
        return false;
    }
    closeChoicesNode();
    // Members of an earlier panel went away with it: only this read may set them.
    choicesMsg = nullptr;
    btnChoices1 = nullptr;
    btnChoices2 = nullptr;
    engine::Node* panel = LayoutBuilderHelper::createBuilderNode(kChoicesLayout, owner);
    if (!panel) {
        engine::log(
            "SceneManagement: choice panel \"%s\" cannot be read; the choice is skipped and "
            "reading goes on after it",
            kChoicesLayout);
        return false;
    }
    if (!choicesMsg || !btnChoices1 || !btnChoices2) {
        // The unused panel is autoreleased and goes with the members it bound.
        engine::log(
            "SceneManagement: %s binds no choice members of \"%s\" (choicesMsg, btnChoices1, "
            "btnChoices2); the choice is skipped and reading goes on after it",
            owner->getDescription().c_str(), kChoicesLayout);
        choicesMsg = nullptr;
        btnChoices1 = nullptr;
        btnChoices2 = nullptr;
        return false;
    }

    choicesNode = panel;
    choicesMsg->setString(ShiftJisToUTF8(token(tokens, 1).c_str()));
    using State = engine::Control::State;
    choice1Label = token(tokens, 2);
    const std::string title1 = ShiftJisToUTF8(token(tokens, 3).c_str());
    choice2Label = token(tokens, 4);
    const std::string title2 = ShiftJisToUTF8(token(tokens, 5).c_str());
    // Each button is laid out once, after its three titles.
    btnChoices1->holdLayout();
    btnChoices2->holdLayout();
    for (State state : {State::Normal, State::Selected, State::Highlighted}) {
        btnChoices1->setTitleForState(title1, state);
        btnChoices2->setTitleForState(title2, state);
    }
    btnChoices1->releaseLayout();
    btnChoices2->releaseLayout();
    owner->addChild(panel, kChoicesZOrder);

    // At the panel's place in the drawing order the listener comes after the panel's own
    // buttons (they are in front of it) and before everything beneath, so the buttons work and
    // nothing else hears a touch.
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    panelListener = engine::EventListenerTouchOneByOne::create();
    panelListener->setSwallowTouches(true);
    panelListener->onTouchBegan = [](engine::Touch*, engine::EventTouch*) { return true; };
    dispatcher.addEventListenerWithSceneGraphPriority(panelListener, panel);
    dispatcher.setPriority(panelListener, -1);
    return true;
}

void SceneManagement::closeChoicesNode()
{
    if (!choicesNode) return;
    if (panelListener) {
        engine::Director::getInstance().getEventDispatcher().removeEventListener(panelListener);
        panelListener = nullptr;
    }
    if (owner) owner->removeChild(choicesNode, true);
    choicesNode = nullptr;
    // They belonged to the panel.
    choicesMsg = nullptr;
    btnChoices1 = nullptr;
    btnChoices2 = nullptr;
}
