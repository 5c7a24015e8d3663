// The story state of one screen and the machinery that acts on it: restoring it from the save
// record, switching screen modes and script files, the click guard, the recovery timer, the
// character picture, and the interpreter step with its two-way choices.
//
// Every story screen derives from this class (after the engine's layer), so each screen carries
// its own manager; on a mode switch the old screen's manager builds the new screen through the
// mode table (SceneModeTable) and hands its record over. Progress is saved by write-through:
// the fourteen sceneMgr words are copied into saveData and the record is sent to the host.
//
// Every pointer member is borrowed: the scene graph or a singleton owns what it points to.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "persistence/kSceneMgr.h"

class CScenarioCsv;
class CSound;
struct kScenarioData;

namespace engine {
class ControlButton;
class EventListenerTouchOneByOne;
class Label;
class Layer;
class Node;
class Sprite;
}  // namespace engine

class SceneManagement {
public:
    SceneManagement();
    virtual ~SceneManagement();
    SceneManagement(const SceneManagement&) = delete;
    SceneManagement& operator=(const SceneManagement&) = delete;

    kSceneMgr& getSceneMgr() { return sceneMgr; }
    // Takes the source's fourteen words and sets restoreFlag; nothing else is copied.
    void copy(SceneManagement* source, bool restore);
    // The click guard: refuses (false, no sound) while buttonFlag or waitFlag is set; otherwise
    // sets buttonFlag, plays "ef_button.mp3" when asked and answers true. The screen clears
    // buttonFlag when the handler's work is done.
    bool setButtonFlag(bool withSound);
    // Banks the time since healStamp into healSeconds, capped at 3600 seconds once the player
    // has reviewed the game and 1800 otherwise; a record that was never stamped starts with
    // 1800. Saves.
    void setTimerReNew();
    // Restores sceneMgr from saveData and (re)loads the script; with startScreen it also opens
    // the screen the saved state calls for. A start in a script file that cannot be read starts
    // the story over (startOver) instead of opening a screen with nothing to read.
    void load(bool startScreen, bool reload);
    // Builds the screen of the mode, hands this manager's state over to it, starts it and fades
    // over to it. A mode the table does not hold opens the main reading screen (mode 2).
    void setModeChange(int mode, bool restore);
    // Makes fileNo current with lineNo -1 and sectionLine 0; the caller moves lineNo to where
    // reading starts.
    void fileChange(int fileNo, bool save);
    // Starts the story over at the first line of kRestartFileNo in kRestartMode (or the mode its
    // first line switches to), keeping the reader's stock, heal time, gauge and flags; saves and
    // opens the screen. The ending does this when it is over, and load does it for a saved
    // position in a script file that cannot be read.
    void startOver();
    static constexpr int kRestartFileNo = 0;
    static constexpr int kRestartMode = 4;
    // The cursor is on a line of a loaded script, so a step has something to read.
    bool hasLineToRead() const;
    // Shows "playview%03d.png" in playerSprite; nothing on screens without one.
    void setPlayerView(int n);

    // One interpreter step from the cursor to the first line that ends a step; returns the story
    // text gathered. With record null it reads on sceneMgr and copies the state into saveData as
    // it goes (writing it at the end when save is true); with a record it replays on that
    // scratch record and never touches saveData. A replay stops in front of a "modechange" or
    // "filechange" line without acting on it.
    //
    // Every step ends: a step that comes to a line already acted on since the reader's last
    // action (a "filechange" chain back into a file it read, or the first step of a screen that
    // a switch started coming back to a line an earlier screen of the same chain read) stops in
    // front of that line as a pause would, logs the file and line, and reports it through
    // lastStepCut(). The cursor is left on the line, so the next tap starts there. So does a step
    // whose text would grow past kStepTextBound.
    std::string next(bool save, kSceneMgr* record);
    // Why and where the latest step was cut; cut is false when it ended at a line of the script.
    struct StepCut {
        enum class Reason {
            None,
            LineVisitedTwice,  // the step itself came back to the line
            SwitchLoop,        // an earlier step of the same switch chain read the line
            TextBound,         // the text of the line would take the step past kStepTextBound
        };
        bool cut = false;
        Reason reason = Reason::None;
        int fileNo = 0;
        int lineNo = 0;
    };
    const StepCut& lastStepCut() const { return stepCut; }
    // Bytes of text one step gathers at most, far past any real paragraph: the screens lay a
    // paragraph out whole, at about a hundred bytes of memory a byte. A text line that would
    // take the step past it (after some text) is left for the next step, as after a pause.
    static constexpr size_t kStepTextBound = 16384;
    // One reader action (a tap, an answer, the start-up restore, a screen's button) together with
    // the screen switches it sets off and the first steps of the screens they start. Every
    // manager shares it: the lines read since the chain began, so a chain of switches that comes
    // back round is cut instead of nesting screen starts without end. Held by setModeChange and
    // by every normal-reading step; the outermost holder starts the chain afresh. A caller that
    // plays the first steps of new screens itself (the story checker) holds one across them.
    class SwitchChain {
    public:
        SwitchChain();
        ~SwitchChain();
        SwitchChain(const SwitchChain&) = delete;
        SwitchChain& operator=(const SwitchChain&) = delete;
    };
    // Answers the open choice: closes the panel and reads on after the chosen label. When the
    // label is not found after the "choices" line, the story stays put and waitFlag is cleared so
    // the screen's buttons work again (the next step reads on after the "choices" line).
    std::string choices1Click();
    std::string choices2Click();
    // The first line at or after start that consists of exactly the one token label; -1 if none.
    int getNextPtr(std::string label, int start);
    void closeChoicesNode();
    // The choice panel's layout, read with the screen as its owner.
    static constexpr const char* kChoicesLayout = "ChoicesLayer.ccbi";

    bool buttonFlag;
    // A choice is open or the script has started a screen switch.
    bool waitFlag;
    // This screen was built to resume saved state: it replays from sectionLine.
    bool restoreFlag;
    engine::Sprite* playerSprite;
    // The screen containing this manager; parent and layout owner of the choice panel.
    engine::Layer* owner;
    std::string choice1Label;
    std::string choice2Label;
    engine::Node* choicesNode;
    engine::Label* choicesMsg;
    engine::ControlButton* btnChoices1;
    engine::ControlButton* btnChoices2;
    CSound* sound;
    kSceneMgr sceneMgr;
    CScenarioCsv* scenarioCsv;
    // Owned by the loader and valid until its next reload; null reads as an empty script.
    kScenarioData* scenarioData;
    // Swallows touches while a panel is open; null when none.
    engine::EventListenerTouchOneByOne* panelListener;

private:
    StepCut stepCut;

    // Copies sceneMgr into saveData and writes the record.
    void saveState();
    std::string answerChoice(const std::string& label);
    // Builds and shows the choice panel of the "choices" line `tokens`; false (logged) when the
    // screen cannot show one: "ChoicesLayer.ccbi" cannot be read or the screen binds none of
    // its members.
    bool openChoicesNode(const std::vector<std::string>& tokens);
};
