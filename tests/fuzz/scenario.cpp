// Fuzz target: up to four script files played on the real screens of the game, headless, with
// the game's mode table, so every screen switch builds and starts the screen it names. The input
// is the files scenario0.txt to scenario3.txt separated by form feeds (0x0C); after a fifth form
// feed come the reader's moves (at most kMoves bytes, ScreenMoves.h). Without them the reader
// taps kMoves times, the first and the second visible button in turn.
//
// The story starts as the loading screen starts it from a fresh record. The reader-only target
// (scenario_reader) reads the same files faster, on a manager with no screen behind it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ScreenMoves.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/WallClock.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "persistence/CSaveData.h"
#include "screens/StoryScreens.h"
#include "story/CScenarioCsv.h"
#include "story/SceneManagement.h"

namespace {

constexpr size_t kFiles = 4;
constexpr size_t kMoves = 12;

engine::RecordingAudioBackend* audio = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    // Only the input's scripts: the sample story's own scenario folder is not searched.
    const std::string source = PROJECT_SOURCE_DIR;
    engine::FileUtils::getInstance().setSearchPaths({fuzzsupport::folder().path(),
                                                     std::string(PROJECT_BINARY_DIR) + "/assets",
                                                     source + "/assets/pictures", source + "/assets/sounds"});
    auto recording = std::make_unique<engine::RecordingAudioBackend>();
    audio = recording.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(recording));
    registerStoryScreens();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::QuietInput quiet;
    const std::vector<std::string> parts = fuzzsupport::split(data, size, '\f', kFiles + 1);
    fuzzsupport::writeScripts(parts, kFiles);

    engine::Director& director = engine::Director::getInstance();
    director.reset();
    engine::WallClock::setFixed(1700000000);
    director.runWithScene(engine::Scene::create());
    director.mainLoopStep(0);
    saveData.initialData();
    {
        // What the loading screen does with the record.
        SceneManagement loader;
        loader.load(true, true);
    }
    fuzzsupport::runFrames();
    if (parts.size() > kFiles) {
        const std::string& moves = parts[kFiles];
        fuzzsupport::playMoves(reinterpret_cast<const uint8_t*>(moves.data()), std::min(moves.size(), kMoves));
    } else {
        uint8_t taps[kMoves];
        for (size_t move = 0; move < kMoves; ++move) taps[move] = uint8_t(move % 2);
        fuzzsupport::playMoves(taps, kMoves);
    }
    director.reset();
    engine::AutoreleasePool::getInstance().drain();
    // What the input loaded goes with it, the script and the sounds asked for, so that an input
    // frees all it allocated (see QuietInput): the next input loads its own.
    CScenarioCsv::getSingleton()->releaseData();
    audio->clearCalls();
    return 0;
}
