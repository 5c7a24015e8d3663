// The global sound manager at process exit, on the real SDL2_mixer back end (dummy driver): its
// destructor runs after whatever the application did to the audio engine, and must exit cleanly.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "audio/CSound.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"

namespace {

void playThenExit(bool endEngineFirst)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::FileUtils::getInstance().setSearchPaths({std::string(PROJECT_SOURCE_DIR) + "/assets/sounds"});
    CSound* sound = CSound::getSingleton();
    sound->preLoadNoCheckEffectMusic("ef_button.mp3");
    sound->playEffectMusic("ef_button.mp3", false);
    sound->playBackMusic("game.mp3");
    if (!engine::AudioEngine::getInstance()->isBackgroundMusicPlaying()) std::exit(3);
    if (endEngineFirst) engine::AudioEngine::getInstance()->end();
    // Runs the global's destructor: stop, unload, shut down (a second time when ended above).
    std::exit(0);
}

TEST(SoundAtExit, TheGlobalShutsDownCleanlyWhetherOrNotTheEngineEndedFirst)
{
    for (bool endEngineFirst : {true, false}) {
        SCOPED_TRACE(endEngineFirst);
        EXPECT_EXIT(playThenExit(endEngineFirst), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
