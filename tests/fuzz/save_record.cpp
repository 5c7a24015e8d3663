// Fuzz target: the save record the host hands back at start-up, checked and loaded, and the story
// opened where it says, on the real screens of the sample story, then played a little. The input
// is the host's copy (any length; the game uses its first 64 bytes). Each byte after the record
// (at most kMoves of them) is one move of a player (ScreenMoves.h).
//
// The host is the process boundary, so this program brings its own save-file transfer in place
// of the game's JNI one (whose object file is then never linked): it holds the bytes the game
// writes, as the host does. Every record the game writes back carries matching check bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
#include "persistence/SaveFile.h"
#include "screens/StoryScreens.h"
#include "story/CScenarioCsv.h"
#include "story/SceneManagement.h"

namespace {

constexpr size_t kMoves = 12;

std::vector<uint8_t> hostCopy;
engine::RecordingAudioBackend* audio = nullptr;

void check(bool promise)
{
    if (!promise) std::abort();
}

}  // namespace

void writeFile(const void* bytes, int length)
{
    if (length < 0) return;
    const auto* from = static_cast<const uint8_t*>(bytes);
    hostCopy.assign(from, from + length);
    if (length == int(sizeof(kSaveData))) {
        kSaveData written;
        std::memcpy(&written, bytes, sizeof written);
        check(written.sum1 == CSaveData::checkSum1(written) && written.sum2 == CSaveData::checkSum2(written));
    }
}

void readFile(void* buffer, int* length, int capacity)
{
    *length = 0;
    if (capacity < 0 || hostCopy.empty()) return;
    const size_t copied = std::min(hostCopy.size(), size_t(capacity));
    std::memcpy(buffer, hostCopy.data(), copied);
    *length = int(copied);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    const std::string source = PROJECT_SOURCE_DIR;
    engine::FileUtils::getInstance().setSearchPaths({std::string(PROJECT_BINARY_DIR) + "/assets",
                                                     source + "/assets/scenario", source + "/assets/pictures",
                                                     source + "/assets/sounds"});
    auto recording = std::make_unique<engine::RecordingAudioBackend>();
    audio = recording.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(recording));
    engine::WallClock::setFixed(1700000000);
    registerStoryScreens();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::QuietInput quiet;
    hostCopy.assign(data, data + size);
    engine::Director& director = engine::Director::getInstance();
    director.reset();
    engine::WallClock::setFixed(1700000000);
    director.runWithScene(engine::Scene::create());
    director.mainLoopStep(0);

    saveData.readSaveData();
    {
        // What the loading screen does with the record.
        SceneManagement loader;
        loader.load(true, true);
    }
    fuzzsupport::runFrames();
    if (size > sizeof(kSaveData))
        fuzzsupport::playMoves(data + sizeof(kSaveData), std::min(size - sizeof(kSaveData), kMoves));
    director.reset();
    engine::AutoreleasePool::getInstance().drain();
    // What the input loaded goes with it, the script and the sounds asked for, so that an input
    // frees all it allocated (see QuietInput): the next input loads its own.
    CScenarioCsv::getSingleton()->releaseData();
    audio->clearCalls();
    return 0;
}
