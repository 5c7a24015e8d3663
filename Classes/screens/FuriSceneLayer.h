// The Furi screen (story modes 0 and 3): the character picture above the story text in the
// message pane, read on with a single next button. Reading here is free: no gauge, no stock, no
// message window. Picture changes of the script land on "spImg".
#pragma once

#include <string>

#include "engine/layout/LayerLoader.h"
#include "screens/ReadingSceneLayer.h"

namespace engine {
class Sprite;
}  // namespace engine

class FuriSceneLayer : public ReadingSceneLayer {
public:
    // Both modes open this screen; only the stored mode number tells them apart.
    static constexpr int kMode = 0;
    static constexpr int kOtherMode = 3;

    static FuriSceneLayer* create();
    ~FuriSceneLayer() override;

    // Binds "spImg" besides the pane's members.
    bool onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node) override;
    void onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    engine::Sprite* spImg;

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
