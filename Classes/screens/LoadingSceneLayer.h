// The first screen of every start: it seeds the random generator and reads the save record while
// it is built, and shortly after its layout is read it prepares the rewarded video and the button
// sound and restores the saved story, whose screen then fades in over it. It has no buttons and
// no story text of its own; "loadingSceneLayer.ccbi" draws whatever it shows.
#pragma once

#include <string>

#include "engine/layout/LayerLoader.h"
#include "engine/layout/LayoutCallbackResolver.h"
#include "engine/layout/LayoutLoadedListener.h"
#include "engine/layout/LayoutMemberBinder.h"
#include "engine/scene/Layer.h"
#include "story/SceneManagement.h"

class LoadingSceneLayer : public engine::Layer,
                          public SceneManagement,
                          public engine::LayoutCallbackResolver,
                          public engine::LayoutLoadedListener,
                          public engine::LayoutMemberBinder {
public:
    static constexpr const char* kLayoutFile = "loadingSceneLayer.ccbi";
    static constexpr const char* kClassName = "LoadingSceneLayer";
    // Seconds between the layout being read and the start-up step.
    static constexpr float kStartDelay = 0.02f;

    static LoadingSceneLayer* create();
    ~LoadingSceneLayer() override;

    // The start-up step: the rewarded video and the button sound are prepared, then the saved
    // story is restored and its screen opened (load). The argument is not used.
    void initCreate(float elapsed);

    // The layout binds no members and names no callbacks.
    engine::LayoutControlHandler onResolveLayoutControlCallback(engine::Ref* target, const std::string& name) override;
    engine::LayoutMenuHandler onResolveLayoutMenuCallback(engine::Ref* target, const std::string& name) override;
    bool onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node) override;
    void onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

protected:
    LoadingSceneLayer();
};

class LoadingSceneLayerLoader : public engine::LayerLoader {
public:
    static LoadingSceneLayerLoader* loader();
    ~LoadingSceneLayerLoader() override;

protected:
    LoadingSceneLayerLoader() = default;
    engine::Node* createNode(engine::Node* parent, engine::LayoutNodeBuilder& builder) override;
};
