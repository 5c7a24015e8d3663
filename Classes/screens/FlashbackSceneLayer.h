// The flashback screen (story mode 4): only the story text, in a tall message pane, read on with a
// single next button. Reading here is free, and there is no character picture: the manager's
// playerSprite stays null, so picture changes of the script show nothing.
#pragma once

#include "engine/layout/LayerLoader.h"
#include "screens/ReadingSceneLayer.h"

class FlashbackSceneLayer : public ReadingSceneLayer {
public:
    static constexpr int kMode = 4;

    static FlashbackSceneLayer* create();
    ~FlashbackSceneLayer() override;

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
