#include "screens/StoryScreens.h"

#include "allowance/MiniGameSceneLayer.h"
#include "screens/AkumaTalkSceneLayer.h"
#include "screens/EndingSceneLayer.h"
#include "screens/GameSceneLayer.h"
#include "screens/FlashbackSceneLayer.h"
#include "screens/FuriSceneLayer.h"

// Modes without a row here open the main reading screen.
void registerStoryScreens()
{
    registerEndingSceneLayerMode();
    registerGameSceneLayerMode();
    registerAkumaTalkSceneLayerMode();
    registerFuriSceneLayerMode();
    registerFlashbackSceneLayerMode();
    registerMiniGameSceneLayerMode();
}
