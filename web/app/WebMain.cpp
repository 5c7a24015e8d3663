// The page's way into the engine: the page's script loads the site's assets into the module's
// file system, sets up its host and calls main. main makes the application as the phone's start
// hook does, opens the WebGL canvas and returns; from then on the browser calls in for frames and
// input. With the page's driver on, no frame runs by itself: storyDriveLine carries out one
// command of the headless driver's and returns what it prints.
#include <emscripten/emscripten.h>

#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ads/CMyKoukoku.h"
#include "android/StartHook.h"
#include "desktop/DriverDump.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/WebAudioBackend.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/ObservedAudioBackend.h"
#include "engine/platform/WebRunLoop.h"
#include "host/HostBridge.h"

namespace {

// Where the page puts the site's assets in the module's file system.
constexpr const char* kAssetFolder = "/assets";

std::unique_ptr<engine::WebRunLoop> loop;
std::unique_ptr<engine::HeadlessDriver> driver;

EM_JS(int, jsPageDriven, (), { return storyPage.driven ? 1 : 0; });
EM_JS(int, jsPageWidth, (), { return storyPage.width | 0; });
EM_JS(int, jsPageHeight, (), { return storyPage.height | 0; });
EM_JS(int, jsPageWholeFrames, (), { return storyPage.wholeFrames ? 1 : 0; });
EM_JS(int, jsPageCheckFrames, (), { return storyPage.checkFrames ? 1 : 0; });
EM_JS(double, jsPageClock, (), { return storyPage.clock; });
EM_JS(char*, jsPageHouseAdServer, (), { return allocateUTF8(storyPage.houseAdServer || ""); });
EM_JS(void, jsPageEnded, (), { storyPage.ended(); });
EM_JS(void, jsHostReportVideo, (int watched), { storyHost.driverReportVideo(!!watched); });

// The host's driver-only methods: neither is a host call of the game, so neither is recorded.
EM_JS(char*, jsHostTakeCalls, (), { return allocateUTF8(storyHost.driverTakeCalls().join("\n")); });
EM_JS(int, jsHostHeldRecord, (unsigned char* buffer, int capacity), {
    const bytes = storyHost.driverHeldRecord();
    if (!bytes) return -1;
    const count = Math.min(bytes.length, capacity);
    HEAPU8.set(bytes.subarray(0, count), buffer);
    return bytes.length;
});

std::string takeString(char* text)
{
    std::string copy = text ? text : "";
    free(text);
    return copy;
}

engine::HeadlessDriver::Hooks driverHooks()
{
    engine::HeadlessDriver::Hooks hooks;
    hooks.videoPending = [] { return adMovieTarget != nullptr; };
    hooks.reportVideo = [](bool watched) { jsHostReportVideo(watched ? 1 : 0); };
    hooks.hostRecord = [](std::vector<uint8_t>& bytes) {
        bytes.resize(4096);
        const int length = jsHostHeldRecord(bytes.data(), int(bytes.size()));
        if (length < 0) return false;
        bytes.resize(std::min(size_t(length), bytes.size()));
        return true;
    };
    hooks.takeHostCalls = [] {
        std::vector<std::string> calls;
        std::istringstream lines(takeString(jsHostTakeCalls()));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) calls.push_back(line);
        return calls;
    };
    hooks.gameFields = addGameDumpFields;
    return hooks;
}

}  // namespace

// One driver command line; returns what it prints (valid until the next call). "quit" is the
// page's to handle: it stops taking lines.
extern "C" EMSCRIPTEN_KEEPALIVE const char* storyDriveLine(const char* line)
{
    static std::string printed;
    printed.clear();
    if (!driver) return printed.c_str();
    std::ostringstream out;
    driver->execute(line ? line : "", out);
    printed = out.str();
    return printed.c_str();
}

// The browser's back button: the back key pressed and released, as the phone's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void storyBackButton()
{
    if (!loop) return;
    loop->queueBackKey(true);
    loop->queueBackKey(false);
}

extern "C" EMSCRIPTEN_KEEPALIVE unsigned long storyDrawnFrames() { return loop ? loop->getDrawnFrameCount() : 0; }
extern "C" EMSCRIPTEN_KEEPALIVE unsigned long storyFramesDrawnInPart()
{
    return loop ? loop->getFramesDrawnInPart() : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE unsigned long storyPartFramesChecked()
{
    return loop ? loop->getPartFramesChecked() : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE unsigned long storyPartFramesDiffering()
{
    return loop ? loop->getPartFramesDiffering() : 0;
}

int main()
{
    const bool driven = jsPageDriven() != 0;
    engine::ObservedAudioBackend* observed = nullptr;
    if (driven) {
        // The driver's clock moves only by its commands.
        const double clock = jsPageClock();
        engine::WallClock::setFixed(clock >= 0 ? static_cast<time_t>(clock) : std::time(nullptr));
        auto backend = std::make_unique<engine::ObservedAudioBackend>(std::make_unique<engine::WebAudioBackend>());
        observed = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
    } else {
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::WebAudioBackend>());
    }

    const std::string server = takeString(jsPageHouseAdServer());
    if (!server.empty()) {
        if (CMyKoukoku::setHouseAdServer(server))
            engine::log("engine: house adverts come from %s", CMyKoukoku::getHouseAdListUrl());
        else engine::log("engine: '%s' is no advert server address; the build's is kept", server.c_str());
    }
    storyAppInit(nullptr);

    engine::WebRunOptions options;
    options.driven = driven;
    options.wholeFrames = jsPageWholeFrames() != 0;
    options.checkPartFrames = jsPageCheckFrames() != 0;
    if (driven) {
        options.width = jsPageWidth();
        options.height = jsPageHeight();
    }
    loop = engine::WebRunLoop::create(options);
    if (!loop) return 1;
    engine::FileUtils::getInstance().setSearchPaths({kAssetFolder});
    if (!loop->launchApplication()) return 1;
    loop->setEndedHook([] {
        engine::AudioEngine::getInstance()->end();
        jsPageEnded();
    });
    if (driven) driver = std::make_unique<engine::HeadlessDriver>(*loop, driverHooks(), observed);
    else loop->start();
    return 0;
}
