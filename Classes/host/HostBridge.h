// The game's calls into the Java host activity, one C function per host operation, and the pending
// rewarded-video request. Scene code calls these and never touches JNI; the phone glue in
// android/ implements them over JNI.
//
// Every function returns quietly without effect when the calling thread has no Java environment or
// the host class or method is missing.
#pragma once

#include <cstdint>

#include "engine/base/Ref.h"

// A member function of the screen that asked for a video, run when the video's result arrives.
using AdMovieFunc = void (engine::Ref::*)();

// Converts a screen's own member function for koukokuAdfurikunMovieStart.
template <typename Screen>
AdMovieFunc adMovieFunc(void (Screen::*function)())
{
    return static_cast<AdMovieFunc>(function);
}

extern "C" {

void viewReview();
void goAppView();
void goLineView();
void koukokuView();
void visibleKoukoku();
void setCenterKoukoku();
void koukokuAstaView();
void koukokuCenterAstaView();
void visibleAstaView();
void createTweeterView(int32_t value);
// `url` is NUL-terminated UTF-8.
void goOpenUrl(const char* url);
void koukokuAdfurikunBanner(bool up);
void koukokuAdfurikunIcon(bool up);
void koukokuAdfurikunPopview();
void visibleAdfurikun();

// The pending rewarded-video request. Start, reset, cancel and initial belong to the engine thread,
// and only the engine thread reads or writes the three globals. The host's report arrives on a
// host thread: it takes the request's number in one atomic step and posts the result to the
// engine thread's queue, where the member function runs only if that request is still the live
// one (not reset, cancelled or replaced meanwhile). So each request gets at most one callback, at
// the next main-loop step.
//
// The target is borrowed: a screen that goes away while it is `adMovieTarget` must call
// koukokuAdfurikunMovieReset first.
extern engine::Ref* adMovieTarget;
extern AdMovieFunc adMovieOkFunc;
extern AdMovieFunc adMovieNgFunc;

// Returns true when the host method was called.
bool koukokuAdfurikunMovieInitial();
// Stores the request (replacing one still pending), then asks the host to play a video. The
// request stays stored even when the host cannot be reached.
void koukokuAdfurikunMovieStart(engine::Ref* target, AdMovieFunc okFunc, AdMovieFunc ngFunc);
// Forgets the pending request; no host call.
void koukokuAdfurikunMovieReset();
// Asks the host to cancel, and forgets the request only when that call was made.
void koukokuAdfurikunMovieCancel();

}  // extern "C"
