#include "screens/StoryScreens.h"

#include "screens/AkumaTalkSceneLayer.h"
#include "screens/EndingSceneLayer.h"
#include "screens/GameSceneLayer.h"
#include "screens/FlashbackSceneLayer.h"
#include "screens/FuriSceneLayer.h"

// Modes without a row here (the recovery screen, 5, among them) open the main reading screen.
void registerStoryScreens()
{
    registerEndingSceneLayerMode();
    registerGameSceneLayerMode();
    registerAkumaTalkSceneLayerMode();
    registerFuriSceneLayerMode();
    registerFlashbackSceneLayerMode();
}
