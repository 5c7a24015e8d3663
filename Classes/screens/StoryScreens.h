// Fills the mode table with every story screen of this library. The application calls it once at
// launch, before the loading screen restores the story; tests call it to run the real screens.
#pragma once

void registerStoryScreens();
