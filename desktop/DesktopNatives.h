// The natives only the desktop host has: on a phone the activity owns the loop, so these are not
// part of the phone's library.
#pragma once

#include <jni.h>

#include "android/HostClass.h"

extern "C" {
// Starts the application and runs the engine loop on the calling Java thread until the game
// ends; the arguments are --headless, --drive (headless, commands from standard input),
// --assets DIR (searched before the built-in assets; repeatable) and --clock N (the wall clock
// fixed at N). Returns the exit status: 0, 1 when the engine cannot start, 2 for bad arguments.
JNIEXPORT jint JNICALL STORY_HOST_NATIVE(runEngine)(JNIEnv* env, jclass caller, jobjectArray arguments);
// From any thread, when the host process is ending: runEngine returns after the frame under way
// (or the driver command under way), and a later runEngine returns at once.
JNIEXPORT void JNICALL STORY_HOST_NATIVE(stopEngine)(JNIEnv* env, jclass caller);
// The host's last resort when the engine thread does not stop: ends the process at once with
// `status`, after flushing standard output and error, without running exit handlers or static
// destructors, which would destroy the library's objects under the still running engine thread.
JNIEXPORT void JNICALL STORY_HOST_NATIVE(exitNow)(JNIEnv* env, jclass caller, jint status);
}
