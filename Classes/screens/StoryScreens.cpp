#include "screens/StoryScreens.h"

#include "screens/EndingSceneLayer.h"
#include "screens/GameSceneLayer.h"

// Modes without a row here (the recovery screen, 5, among them) open the main reading screen.
void registerStoryScreens()
{
    registerEndingSceneLayerMode();
    registerGameSceneLayerMode();
}
