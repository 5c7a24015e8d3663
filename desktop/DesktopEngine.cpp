// The desktop host's way into the engine: the host's main thread calls runEngine, which starts
// the application and runs the engine loop on that same Java thread, so every host call the game
// makes from the engine thread has a JNI environment. In a window the loop runs until the game
// ends or the window is closed; with --drive it runs headless and takes its commands from
// standard input (see HeadlessDriver).
#include <dirent.h>
#include <jni.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ads/CMyKoukoku.h"
#include "desktop/DesktopReload.h"
#include "desktop/DriverDump.h"
#include "host/HostBridge.h"
#include "desktop/DesktopNatives.h"
#include "android/StartHook.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlMixerAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/platform/DesktopRunLoop.h"
#include "engine/platform/FileWatcher.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/ObservedAudioBackend.h"
#include "engine/runtime/Director.h"

namespace {

struct EngineArguments {
    bool headless = false;
    bool drive = false;
    bool surfaceOnly = false;
    // The driver watches the asset folders only when asked; the window always does.
    bool watch = false;
    bool clockGiven = false;
    long long clock = 0;
    // The surface's first size: pixels headless, screen units in a window.
    int width = 640;
    int height = 960;
    std::vector<std::string> assetFolders;
    std::string houseAdServer;  // empty: the build's server
};

// "WxH" with each side 1 to kMaxSide.
bool parseSize(const std::string& value, int& width, int& height)
{
    constexpr long kMaxSide = 8192;
    char* end = nullptr;
    const long w = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != 'x') return false;
    const char* heightText = end + 1;
    const long h = std::strtol(heightText, &end, 10);
    if (end == heightText || *end != '\0' || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    width = int(w);
    height = int(h);
    return true;
}

std::vector<std::string> toStrings(JNIEnv* env, jobjectArray array)
{
    std::vector<std::string> strings;
    if (!array) return strings;
    const jsize count = env->GetArrayLength(array);
    for (jsize i = 0; i < count; ++i) {
        auto element = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        if (!element) continue;
        const char* chars = env->GetStringUTFChars(element, nullptr);
        if (chars) {
            strings.emplace_back(chars);
            env->ReleaseStringUTFChars(element, chars);
        }
        env->DeleteLocalRef(element);
    }
    return strings;
}

bool parseArguments(const std::vector<std::string>& words, EngineArguments& arguments)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool hasValue = i + 1 < words.size();
        if (word == "--headless") {
            arguments.headless = true;
        } else if (word == "--drive") {
            arguments.drive = true;
            arguments.headless = true;
        } else if (word == "--surface-only") {
            arguments.surfaceOnly = true;
        } else if (word == "--watch") {
            arguments.watch = true;
        } else if (word == "--assets" && hasValue) {
            arguments.assetFolders.push_back(words[++i]);
        } else if (word == "--size" && hasValue) {
            const std::string& value = words[++i];
            if (!parseSize(value, arguments.width, arguments.height)) {
                engine::log("engine: --size needs WIDTHxHEIGHT, each 1 to 8192, not '%s'", value.c_str());
                return false;
            }
        } else if (word == "--house-ad-server" && hasValue) {
            arguments.houseAdServer = words[++i];
            if (!CMyKoukoku::isServerAddress(arguments.houseAdServer)) {
                engine::log(
                    "engine: --house-ad-server needs a scheme and host such as http://127.0.0.1:8080 or "
                    "https://ads.example.com (http or https, no path, no trailing /), not '%s'",
                    arguments.houseAdServer.c_str());
                return false;
            }
        } else if (word == "--clock" && hasValue) {
            const std::string& value = words[++i];
            char* end = nullptr;
            arguments.clock = std::strtoll(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || arguments.clock < 0) {
                engine::log("engine: --clock needs whole seconds since the epoch, not '%s'", value.c_str());
                return false;
            }
            arguments.clockGiven = true;
        } else {
            engine::log("engine: unknown or incomplete argument '%s'", word.c_str());
            return false;
        }
    }
    return true;
}

// Whether a folder holds a scenario file (scenario<digits...>.txt), which makes it a story.
bool holdsScenarioFiles(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        found = name.size() > 12 && name.compare(0, 8, "scenario") == 0 && name[8] >= '0' && name[8] <= '9'
            && name.compare(name.size() - 4, 4, ".txt") == 0;
        if (found) break;
    }
    closedir(dir);
    return found;
}

// The built-in asset folders: the built assets, then the source folders by kind. The sample
// story's scripts are left out when a given folder is a story of its own, so a file that story
// lacks is missing (as the checker reports it), not the sample's file of that number.
std::vector<std::string> defaultAssetFolders(const std::vector<std::string>& givenFolders)
{
    std::vector<std::string> folders;
#ifdef STORY_BUILT_ASSETS_DIR
    folders.push_back(STORY_BUILT_ASSETS_DIR);
#endif
#ifdef STORY_SOURCE_ASSETS_DIR
    const bool storyOfItsOwn = std::any_of(givenFolders.begin(), givenFolders.end(), holdsScenarioFiles);
    for (const char* kind : {"scenario", "sounds", "pictures", "fonts"})
        if (!storyOfItsOwn || std::string(kind) != "scenario")
            folders.push_back(std::string(STORY_SOURCE_ASSETS_DIR) + "/" + kind);
#endif
    return folders;
}

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x11 && *x11) || (wayland && *wayland) || (driver && *driver);
}

// Static methods of the desktop host that only the driver calls; none of them is a host call of
// the game, so none is recorded among the host's calls.
jclass hostClass(JNIEnv* env)
{
    jclass host = env->FindClass(STORY_HOST_CLASS);
    if (!host) env->ExceptionClear();
    return host;
}

bool heldRecord(std::vector<uint8_t>& bytes)
{
    JNIEnv* env = engine::JavaBridge::getEnv();
    if (!env) return false;
    jclass host = hostClass(env);
    if (!host) return false;
    jmethodID method = env->GetStaticMethodID(host, "driverHeldRecord", "()[B");
    bool held = false;
    if (!method) {
        env->ExceptionClear();
    } else {
        auto array = static_cast<jbyteArray>(env->CallStaticObjectMethod(host, method));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (array) {
            const jsize length = env->GetArrayLength(array);
            bytes.resize(static_cast<size_t>(length));
            if (length > 0) env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(bytes.data()));
            env->DeleteLocalRef(array);
            held = true;
        }
    }
    env->DeleteLocalRef(host);
    return held;
}

std::vector<std::string> takeHostCalls()
{
    std::vector<std::string> calls;
    JNIEnv* env = engine::JavaBridge::getEnv();
    if (!env) return calls;
    jclass host = hostClass(env);
    if (!host) return calls;
    jmethodID method = env->GetStaticMethodID(host, "driverTakeCalls", "()[Ljava/lang/String;");
    if (!method) {
        env->ExceptionClear();
    } else {
        auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(host, method));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (array) {
            calls = toStrings(env, array);
            env->DeleteLocalRef(array);
        }
    }
    env->DeleteLocalRef(host);
    return calls;
}

int drive(engine::DesktopRunLoop& loop, engine::ObservedAudioBackend* audio)
{
    engine::HeadlessDriver::Hooks hooks;
    hooks.videoPending = [] { return adMovieTarget != nullptr; };
    hooks.reportVideo = [](bool watched) {
        // The host starts a thread of its own for the report and returns once it has run.
        engine::JavaBridge::callStaticVoid(STORY_HOST_CLASS, "driverReportVideo", "(I)V", watched ? 1 : 0);
    };
    hooks.hostRecord = heldRecord;
    hooks.takeHostCalls = takeHostCalls;
    hooks.gameFields = addGameDumpFields;
    hooks.reload = [] { return DesktopReload::run({}); };
    engine::HeadlessDriver driver(loop, hooks, audio);
    return driver.run(std::cin, std::cout);
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL STORY_HOST_NATIVE(runEngine)(JNIEnv* env, jclass, jobjectArray argumentArray)
{
    EngineArguments arguments;
    if (!parseArguments(toStrings(env, argumentArray), arguments)) return 2;
    if (engine::DesktopRunLoop::getInstance() || engine::DesktopRunLoop::isStopRequested()) {
        engine::log("engine: the engine loop runs already or the host is shutting down; the start is refused");
        return 1;
    }
    if (!arguments.headless && !hasDisplay()) {
        engine::log(
            "engine: there is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so no "
            "window can open; to play without one run the headless driver: ./drive");
        return 1;
    }

    if (arguments.surfaceOnly) {
        // The start-up cost that is not the game's: the JVM, the native library and the GL
        // surface with its back end, then an exit without starting the application.
        engine::DesktopRunOptions options;
        options.headless = arguments.headless;
        options.width = arguments.width;
        options.height = arguments.height;
        return engine::DesktopRunLoop::create(options) ? 0 : 1;
    }

    engine::ObservedAudioBackend* audio = nullptr;
    if (arguments.drive) {
        // The driver's clock moves only by its commands.
        engine::WallClock::setFixed(arguments.clockGiven ? static_cast<time_t>(arguments.clock) : std::time(nullptr));
        // Without a sound device the dummy driver keeps SDL_mixer's timing; the caller may name another.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto observed =
            std::make_unique<engine::ObservedAudioBackend>(std::make_unique<engine::SdlMixerAudioBackend>());
        audio = observed.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(observed));
    } else if (arguments.clockGiven) {
        engine::WallClock::setFixed(static_cast<time_t>(arguments.clock));
    }

    // SDL2_mixer loads on a worker while the surface comes up; the first sound comes a few frames
    // later. The worker starts after the setenv above: the libraries it loads may read the
    // environment while they initialise, and setenv may move it under them.
    engine::SdlMixerAudioBackend::preloadLibrary();

    if (!arguments.houseAdServer.empty()) {
        CMyKoukoku::setHouseAdServer(arguments.houseAdServer);
        engine::log("engine: house adverts come from %s", CMyKoukoku::getHouseAdListUrl());
    }
    storyAppInit(env);

    engine::DesktopRunOptions options;
    options.title = "Story";
    options.headless = arguments.headless;
    options.width = arguments.width;
    options.height = arguments.height;
    // Tests set this to have every frame skipped as unchanged checked against the last one drawn.
    const char* check = std::getenv("STORY_CHECK_UNCHANGED_FRAMES");
    options.checkUnchangedFrames = check && *check && std::string(check) != "0";
    // The host's folders are searched before the built-in ones.
    options.assetFolders = arguments.assetFolders;
    for (const std::string& folder : defaultAssetFolders(arguments.assetFolders))
        options.assetFolders.push_back(folder);
    std::unique_ptr<engine::DesktopRunLoop> loop = engine::DesktopRunLoop::create(options);
    if (!loop) return 1;
    if (!loop->launchApplication()) return 1;

    // Live reload: a changed asset is picked up by the folder watcher, F5 forces it.
    loop->setReloadHook([] { DesktopReload::run({}); });
    std::unique_ptr<engine::FileWatcher> watcher;
    if (!arguments.drive || arguments.watch)
        watcher = engine::FileWatcher::create(DesktopReload::watchedFolders(options.assetFolders),
                                              [](const std::vector<std::string>& paths) { DesktopReload::run(paths); });

    int status = 0;
    if (arguments.drive) {
        status = drive(*loop, audio);
    } else {
        loop->run();
    }
    if (engine::DesktopRunLoop::isStopRequested()) engine::log("engine: stopped because the host is shutting down");
    // The host exits once this returns: the sound stops now, and the device goes with the process
    // rather than being closed, which waits some 50-70 ms for it to drain (bench/pair_table.sh's
    // start row: 184 ms with the close, 113 without).
    engine::AudioEngine::getInstance()->endForExit();
    return status;
}

extern "C" JNIEXPORT void JNICALL STORY_HOST_NATIVE(stopEngine)(JNIEnv*, jclass)
{
    engine::DesktopRunLoop::requestStop();
}

extern "C" JNIEXPORT void JNICALL STORY_HOST_NATIVE(exitNow)(JNIEnv*, jclass, jint status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
