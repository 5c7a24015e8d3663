// The paragraph flow the free reading screens share (the Furi and flashback screens): the story
// text in a message pane read on with a single next button, no gauge, no stock, no message
// window. The screen's start takes the section's first step, or with restoreFlag rebuilds the
// section's text on a scratch copy of the state; each step's text becomes one paragraph.
//
// A screen derives from this class, describes itself in a ReadingScreen (layout file, class name,
// music, pane metrics) and adds what it shows besides; its mode-table row comes from modeFacts.
#pragma once

#include <cstdint>
#include <string>

#include "engine/layout/LayoutCallbackResolver.h"
#include "engine/layout/LayoutLoadedListener.h"
#include "engine/layout/LayoutMemberBinder.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/Layer.h"
#include "screens/MessagePane.h"
#include "story/SceneManagement.h"
#include "story/SceneModeTable.h"

class TableViewCustom;

namespace engine {
class Event;
class ScrollView;
}  // namespace engine

// What tells one reading screen from another; kept in static storage by the screen.
struct ReadingScreen {
    const char* layoutFile;
    const char* className;
    const char* music;
    MessagePane::Metrics metrics;
    // A restored section's paragraphs scroll into view as they are replayed.
    bool replayScrolls;
};

class ReadingSceneLayer : public engine::Layer,
                          public SceneManagement,
                          public engine::LayoutCallbackResolver,
                          public engine::LayoutLoadedListener,
                          public engine::LayoutMemberBinder {
public:
    ~ReadingSceneLayer() override;

    // After the hand-over: the section's first paragraph, or with restoreFlag the section's text
    // so far, rebuilt on a scratch copy of the state.
    void runScene();
    // One interpreter step (a replay step on replayState when given) and its paragraph. Releases
    // the click guard whatever the step gave.
    void nextMsg(kSceneMgr* replayState, bool noScroll);

    void btnNextClick(engine::Ref* sender, uint32_t event);

    void onKeyReleased(engine::KeyCode key, engine::Event* event);
    engine::LayoutControlHandler onResolveLayoutControlCallback(engine::Ref* target, const std::string& name) override;
    engine::LayoutMenuHandler onResolveLayoutMenuCallback(engine::Ref* target, const std::string& name) override;
    // Binds "scView".
    bool onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node) override;
    // Plays the screen's music and sets the pane up, once, for the screen's own layout.
    void onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    engine::ScrollView* scView;
    float msgNextY;
    engine::Layer* msgContainer;
    TableViewCustom* scrollBar;
    // Keeps scView, msgContainer, scrollBar and msgNextY.
    MessagePane pane;

    // The screen's row of the mode table: its layout and class, its name and map colour, the
    // first step it takes, its music and the scroll bar's pictures.
    static SceneModeTable::Entry modeFacts(const ReadingScreen& screen, const char* screenName, const char* mapColour);

protected:
    explicit ReadingSceneLayer(const ReadingScreen& screen);

private:
    const ReadingScreen& screen_;
};
