// SDL2_mixer, with the decoders it brings, is loaded by the first sound or by a preload, never by
// the program's own start.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/audio/SdlMixerAudioBackend.h"
#include "engine/base/FileUtils.h"
#include "support/LoadedLibraries.h"

namespace {

using engine::SdlMixerAudioBackend;

const char* const kMixer = "libSDL2_mixer";
// Decoders SDL2_mixer brings with it and the sample story never plays (FLAC and Opus themselves
// come with SDL2 too, through PulseAudio's libsndfile).
const char* const kUnusedDecoders[] = {"libfluidsynth", "libmodplug", "libopusfile", "libvorbisfile"};

TEST(MixerLibrary, TheFirstSoundLoadsItAndNothingBefore)
{
    for (const char* library : kUnusedDecoders) EXPECT_FALSE(testsupport::isLibraryLoaded(library)) << library;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::FileUtils::getInstance().setSearchPaths({std::string(PROJECT_SOURCE_DIR) + "/assets/sounds"});
    SdlMixerAudioBackend backend;
    // Volumes are kept without a device, and so without the library.
    backend.setMusicVolume(0.5f);
    backend.setEffectsVolume(0.5f);
    EXPECT_FALSE(backend.isMusicPlaying());
    EXPECT_FALSE(testsupport::isLibraryLoaded(kMixer)) << "a back end alone loads nothing";
    backend.playMusic("kaiso.mp3", true);
    EXPECT_TRUE(backend.isMusicPlaying());
    EXPECT_TRUE(testsupport::isLibraryLoaded(kMixer));
}

TEST(MixerLibrary, APreloadLoadsItWithoutASoundAndTheFirstSoundUsesIt)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::FileUtils::getInstance().setSearchPaths({std::string(PROJECT_SOURCE_DIR) + "/assets/sounds"});
    SdlMixerAudioBackend::preloadLibrary();
    // The worker's load is awaited here (a bound against a hang, not a measure of speed).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!testsupport::isLibraryLoaded(kMixer) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(testsupport::isLibraryLoaded(kMixer)) << "the preload loaded nothing";
    SdlMixerAudioBackend backend;
    EXPECT_NE(backend.playEffect("ef_button.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
}

}  // namespace
