// The main reading screen (story mode 2). Reading here is metered: each tap on the next button
// spends a read from the stock, if there is one, and fills the gauge by one (three in bonus
// time); once the gauge has reached the target the script sets, the tap also takes an
// interpreter step and shows the paragraph in the message window, where further taps read on
// while the target allows. The screen also shows the character picture, the gauge, the stock,
// the bonus time left, a Twitter post that grants a full recovery at most once an hour, a LINE
// button once the ending has been seen, and the way to the recovery screen.
//
// Three layout files are read with the screen as owner: "GameSceneLayer.ccbi" (the screen),
// "MsgLayer.ccbi" (the message window with the pane's scroll view) and "MessageWindow.ccbi" (the
// message box of the Twitter button). Every node member is borrowed from the scene graph.
#pragma once

#include <cstdint>
#include <string>

#include "engine/layout/LayerLoader.h"
#include "engine/layout/LayoutCallbackResolver.h"
#include "engine/layout/LayoutLoadedListener.h"
#include "engine/layout/LayoutMemberBinder.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/Layer.h"
#include "screens/MessagePane.h"
#include "story/SceneManagement.h"

class TableViewCustom;

namespace engine {
class ControlButton;
class Event;
class Label;
class ProgressTimer;
class ScrollView;
class Sprite;
}  // namespace engine

class GameSceneLayer : public engine::Layer,
                       public SceneManagement,
                       public engine::LayoutCallbackResolver,
                       public engine::LayoutLoadedListener,
                       public engine::LayoutMemberBinder {
public:
    static constexpr int kMode = 2;
    // The screen's child that holds the stock label.
    static constexpr int kStockTag = 10;
    // The message box of the Twitter button, while it is open.
    static constexpr int kMessageBoxTag = 100;
    static constexpr int kWindowZOrder = 100;
    // Seconds between two Twitter posts that grant a recovery.
    static constexpr int kTweetInterval = 3600;

    static GameSceneLayer* create();
    ~GameSceneLayer() override;

    // After the hand-over: banner, first step of a fresh section, gauge and stock, bonus timer,
    // and the message window with the section's text replayed.
    void runScene();
    // Builds the message window and its pane and replays the section's text into it.
    void rollBackText();
    // One interpreter step (a replay step on replayState when given) and its paragraph; false
    // when the step gave no text.
    bool nextMsg(kSceneMgr* replayState, bool noScroll);
    void setGeji();
    void setStockCount();
    void setBonusTime(float dt);

    void btnNextClick(engine::Ref* sender, uint32_t event);
    void btnMsgClick(engine::Ref* sender, uint32_t event);
    void btnKakoClick(engine::Ref* sender, uint32_t event);
    void btnGameClick(engine::Ref* sender, uint32_t event);
    void btnTwitterClick(engine::Ref* sender, uint32_t event);
    void btnOkameClick(engine::Ref* sender, uint32_t event);
    void btnCancelClick(engine::Ref* sender, uint32_t event);

    void onKeyReleased(engine::KeyCode key, engine::Event* event);
    engine::LayoutControlHandler onResolveLayoutControlCallback(engine::Ref* target, const std::string& name) override;
    engine::LayoutMenuHandler onResolveLayoutMenuCallback(engine::Ref* target, const std::string& name) override;
    bool onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node) override;
    void onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    engine::Sprite* spGeji;
    engine::Sprite* spWaku;
    engine::Sprite* spPicture;
    engine::ProgressTimer* gejiBar;
    engine::Label* lblGeji;
    engine::Label* lblBonusTime;
    engine::Label* msg;
    engine::ControlButton* btnCancel;
    engine::ControlButton* btnOkame;
    engine::Node* msgLayer;
    engine::ScrollView* scView;
    TableViewCustom* scrollBar;
    engine::Layer* msgContainer;
    engine::Label* lblStock;
    float msgNextY;
    // Keeps scView, msgContainer, scrollBar and msgNextY.
    MessagePane pane;

protected:
    GameSceneLayer();

private:
    // Makes `node` modal: a swallowing listener at its place in the scene graph, so touches reach
    // its own controls (in front of it) and nothing beneath it.
    void openModal(engine::Node* node);
    void closeModal();
    // Releases the click guard after a step that showed nothing, unless the step started a screen
    // switch: the screen is then about to go and must take no more taps.
    void releaseAfterEmptyStep();
    // Copies sceneMgr into saveData and writes the record.
    void saveState();
};

class GameSceneLayerLoader : public engine::LayerLoader {
public:
    static GameSceneLayerLoader* loader();
    ~GameSceneLayerLoader() override;

protected:
    GameSceneLayerLoader() = default;
    engine::Node* createNode(engine::Node* parent, engine::LayoutNodeBuilder& builder) override;
};

// Enters mode 2 in the mode table.
void registerGameSceneLayerMode();
