// The flashback screen (story mode 4): only the story text, in a tall message pane, read on with a
// single next button. Reading here is free, and there is no character picture: the manager's
// playerSprite stays null, so picture changes of the script show nothing.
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
class Event;
class ScrollView;
}  // namespace engine

class FlashbackSceneLayer : public engine::Layer,
                            public SceneManagement,
                            public engine::LayoutCallbackResolver,
                            public engine::LayoutLoadedListener,
                            public engine::LayoutMemberBinder {
public:
    static constexpr int kMode = 4;

    static FlashbackSceneLayer* create();
    ~FlashbackSceneLayer() override;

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
    bool onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node) override;
    void onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    engine::ScrollView* scView;
    float msgNextY;
    engine::Layer* msgContainer;
    TableViewCustom* scrollBar;
    // Keeps scView, msgContainer, scrollBar and msgNextY.
    MessagePane pane;

protected:
    FlashbackSceneLayer();
};

class FlashbackSceneLayerLoader : public engine::LayerLoader {
public:
    static FlashbackSceneLayerLoader* loader();
    ~FlashbackSceneLayerLoader() override;

protected:
    FlashbackSceneLayerLoader() = default;
    engine::Node* createNode(engine::Node* parent, engine::LayoutNodeBuilder& builder) override;
};

// Enters mode 4 in the mode table.
void registerFlashbackSceneLayerMode();
