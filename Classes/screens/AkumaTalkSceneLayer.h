// The devil-talk screen (story mode 1): the story as a chat, one label per script message, on a
// left or right speech bubble or on none, stacked downwards in a scroll view. Older messages are
// dimmed; the container grows and scrolls so the newest message is in view. The screen also owns
// the choice panel the interpreter opens ("ChoicesLayer.ccbi"): its question label and buttons bind
// into this screen's SceneManagement part and its buttons answer the choice here.
#pragma once

#include <cstdint>
#include <string>

#include "engine/layout/LayerLoader.h"
#include "engine/layout/LayoutCallbackResolver.h"
#include "engine/layout/LayoutLoadedListener.h"
#include "engine/layout/LayoutMemberBinder.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/Layer.h"
#include "story/SceneManagement.h"

class TableViewCustom;

namespace engine {
class Event;
class ScrollView;
}  // namespace engine

class AkumaTalkSceneLayer : public engine::Layer,
                            public SceneManagement,
                            public engine::LayoutCallbackResolver,
                            public engine::LayoutLoadedListener,
                            public engine::LayoutMemberBinder {
public:
    static constexpr int kMode = 1;

    static AkumaTalkSceneLayer* create();
    ~AkumaTalkSceneLayer() override;

    // After the hand-over: the first message, or with restoreFlag the conversation of the section
    // so far, rebuilt on a scratch copy of the state.
    void runScene();
    // One interpreter step (a replay step on mgr when given) and its message.
    void nextMsg(kSceneMgr* mgr, bool replay);
    // Lays out one message. "word side" puts word on the bubble of that side ("left" or "right");
    // the text is replaced by its first word then. Releases the click guard.
    void nextMsgView(std::string& text, bool replay);

    void btnNextClick(engine::Ref* sender, uint32_t event);
    void choices1Click(engine::Ref* sender, uint32_t event);
    void choices2Click(engine::Ref* sender, uint32_t event);

    void onKeyReleased(engine::KeyCode key, engine::Event* event);
    engine::LayoutControlHandler onResolveLayoutControlCallback(engine::Ref* target, const std::string& name) override;
    engine::LayoutMenuHandler onResolveLayoutMenuCallback(engine::Ref* target, const std::string& name) override;
    bool onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node) override;
    void onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // Set by the first growth of any devil-talk container since start-up, never cleared: that
    // growth sizes the container from the message's place, later ones add to its height.
    static bool containerGrown;

    engine::ScrollView* scView;
    // Top of the next message, in the container's coordinates.
    float msgNextY;
    engine::Layer* msgContainer;
    TableViewCustom* scrollBar;
    // Nodes the newest message added to msgContainer: 1 (label) or 2 (label and bubble).
    int32_t lastMsgNodes;

protected:
    AkumaTalkSceneLayer();
};

class AkumaTalkSceneLayerLoader : public engine::LayerLoader {
public:
    static AkumaTalkSceneLayerLoader* loader();
    ~AkumaTalkSceneLayerLoader() override;

protected:
    AkumaTalkSceneLayerLoader() = default;
    engine::Node* createNode(engine::Node* parent, engine::LayoutNodeBuilder& builder) override;
};

// Enters mode 1 in the mode table.
void registerAkumaTalkSceneLayerMode();
