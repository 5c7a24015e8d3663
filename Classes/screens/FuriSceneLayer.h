// The Furi screen (story modes 0 and 3): the character picture above the story text in the
// message pane, read on with a single next button. Reading here is free: no gauge, no stock, no
// message window. Picture changes of the script land on "spImg".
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
class Sprite;
}  // namespace engine

class FuriSceneLayer : public engine::Layer,
                       public SceneManagement,
                       public engine::LayoutCallbackResolver,
                       public engine::LayoutLoadedListener,
                       public engine::LayoutMemberBinder {
public:
    // Both modes open this screen; only the stored mode number tells them apart.
    static constexpr int kMode = 0;
    static constexpr int kOtherMode = 3;

    static FuriSceneLayer* create();
    ~FuriSceneLayer() override;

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
    engine::Sprite* spImg;
    float msgNextY;
    engine::Layer* msgContainer;
    TableViewCustom* scrollBar;
    // Keeps scView, msgContainer, scrollBar and msgNextY.
    MessagePane pane;

protected:
    FuriSceneLayer();
};

class FuriSceneLayerLoader : public engine::LayerLoader {
public:
    static FuriSceneLayerLoader* loader();
    ~FuriSceneLayerLoader() override;

protected:
    FuriSceneLayerLoader() = default;
    engine::Node* createNode(engine::Node* parent, engine::LayoutNodeBuilder& builder) override;
};

// Enters modes 0 and 3 in the mode table.
void registerFuriSceneLayerMode();
