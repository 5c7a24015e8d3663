// The ending (story mode 10): plays the ending music and, 88 seconds after it opened, starts the
// story over from the first line of scenario file 0 in mode 4, keeping the player's reads, heal
// time and other counters. "EndingSceneLayer.ccbi" carries whatever the ending shows. The back key
// ends the application at once; the saved mode stays 10, so the next start shows the ending again.
#pragma once

#include <string>

#include "engine/layout/LayerLoader.h"
#include "engine/layout/LayoutCallbackResolver.h"
#include "engine/layout/LayoutLoadedListener.h"
#include "engine/layout/LayoutMemberBinder.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/Layer.h"
#include "story/SceneManagement.h"

namespace engine {
class Event;
}  // namespace engine

class EndingSceneLayer : public engine::Layer,
                         public SceneManagement,
                         public engine::LayoutCallbackResolver,
                         public engine::LayoutLoadedListener,
                         public engine::LayoutMemberBinder {
public:
    static constexpr int kMode = 10;
    static constexpr const char* kLayoutFile = "EndingSceneLayer.ccbi";
    static constexpr const char* kClassName = "EndingSceneLayer";
    static constexpr const char* kMusic = "ending.mp3";
    // One-shot, from the layout being read.
    static constexpr float kRestartDelay = 88.0f;

    static EndingSceneLayer* create();
    ~EndingSceneLayer() override;

    // The restart: file 0 from its first line in mode 4 is saved and restored like a start-up.
    // The argument is not used.
    void onEnd(float elapsed);

    void onKeyReleased(engine::KeyCode key, engine::Event* event);
    // The layout binds no members and names no callbacks.
    engine::LayoutControlHandler onResolveLayoutControlCallback(engine::Ref* target, const std::string& name) override;
    engine::LayoutMenuHandler onResolveLayoutMenuCallback(engine::Ref* target, const std::string& name) override;
    bool onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node) override;
    void onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

protected:
    EndingSceneLayer();
};

class EndingSceneLayerLoader : public engine::LayerLoader {
public:
    static EndingSceneLayerLoader* loader();
    ~EndingSceneLayerLoader() override;

protected:
    EndingSceneLayerLoader() = default;
    engine::Node* createNode(engine::Node* parent, engine::LayoutNodeBuilder& builder) override;
};

// Enters mode 10 in the mode table.
void registerEndingSceneLayerMode();
