// The pending rewarded-video request and the host's two reports on it.
#include <atomic>
#include <cstdint>

#include "host/HostBridge.h"
#include "android/HostNatives.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/platform/JavaBridge.h"

using engine::JavaBridge;

engine::Ref* adMovieTarget = nullptr;
AdMovieFunc adMovieOkFunc = nullptr;
AdMovieFunc adMovieNgFunc = nullptr;

namespace {

// Number of the request the three globals hold, 0 when none. Engine thread only.
uint32_t liveRequest = 0;
uint32_t lastRequest = 0;
// Number of the request the host may still report on: set by start, taken (swapped for 0) by the
// first report, cleared by reset. The only value both threads touch.
std::atomic<uint32_t> reportableRequest{0};

uint32_t nextRequestNumber()
{
    if (++lastRequest == 0) ++lastRequest;
    return lastRequest;
}

// Runs on the engine thread. A request reset, cancelled or replaced after the report was taken is
// no longer live, so its report does nothing.
void deliverReport(uint32_t request, bool watched)
{
    if (request != liveRequest) return;
    engine::Ref* target = adMovieTarget;
    AdMovieFunc func = watched ? adMovieOkFunc : adMovieNgFunc;
    // Reset first, so a callback that starts the next video keeps its request.
    koukokuAdfurikunMovieReset();
    if (target && func) (target->*func)();
}

// Runs on the host's thread.
void takeReport(bool watched)
{
    const uint32_t request = reportableRequest.exchange(0);
    if (request == 0) return;
    engine::EngineThreadQueue::getInstance().post([request, watched] { deliverReport(request, watched); });
}

}  // namespace

extern "C" {

bool koukokuAdfurikunMovieInitial()
{
    return JavaBridge::callStaticVoid(STORY_HOST_CLASS, "koukokuAdfurikunMovieInitial", "()V");
}

void koukokuAdfurikunMovieStart(engine::Ref* target, AdMovieFunc okFunc, AdMovieFunc ngFunc)
{
    adMovieTarget = target;
    adMovieOkFunc = okFunc;
    adMovieNgFunc = ngFunc;
    liveRequest = nextRequestNumber();
    reportableRequest.store(liveRequest);
    JavaBridge::callStaticVoid(STORY_HOST_CLASS, "koukokuAdfurikunMovieStart", "()V");
}

void koukokuAdfurikunMovieReset()
{
    adMovieNgFunc = nullptr;
    adMovieOkFunc = nullptr;
    adMovieTarget = nullptr;
    liveRequest = 0;
    reportableRequest.store(0);
}

void koukokuAdfurikunMovieCancel()
{
    if (JavaBridge::callStaticVoid(STORY_HOST_CLASS, "koukokuAdfurikunMovieCancel", "()V")) {
        koukokuAdfurikunMovieReset();
    }
}

JNIEXPORT void JNICALL STORY_HOST_NATIVE(koukokuAdfurikunMovieOk)(JNIEnv*, jobject) { takeReport(true); }

JNIEXPORT void JNICALL STORY_HOST_NATIVE(koukokuAdfurikunMovieNg)(JNIEnv*, jobject) { takeReport(false); }

}  // extern "C"
