// The native methods of the host class, exported under their standard JNI names. The two video
// reports ignore both arguments, so they may be called with null ones.
#pragma once

#include <jni.h>

#include "android/HostClass.h"

extern "C" {
JNIEXPORT void JNICALL STORY_HOST_NATIVE(koukokuAdfurikunMovieOk)(JNIEnv* env, jobject caller);
JNIEXPORT void JNICALL STORY_HOST_NATIVE(koukokuAdfurikunMovieNg)(JNIEnv* env, jobject caller);
// Starts the application and runs the engine loop on the calling Java thread until the game
// ends; the arguments are --headless, --drive (headless, commands from standard input),
// --assets DIR (searched before the built-in assets; repeatable) and --clock N (the wall clock
// fixed at N). Returns the exit status: 0, 1 when the engine cannot start, 2 for bad arguments.
JNIEXPORT jint JNICALL STORY_HOST_NATIVE(runEngine)(JNIEnv* env, jclass caller, jobjectArray arguments);
// From any thread, when the host process is ending: runEngine returns after the frame under way
// (or the driver command under way), and a later runEngine returns at once.
JNIEXPORT void JNICALL STORY_HOST_NATIVE(stopEngine)(JNIEnv* env, jclass caller);
}
