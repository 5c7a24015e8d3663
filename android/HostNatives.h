// The native methods of the host class that a phone build exports, under their standard JNI
// names. The two video reports ignore both arguments, so they may be called with null ones.
#pragma once

#include <jni.h>

#include "android/HostClass.h"

extern "C" {
JNIEXPORT void JNICALL STORY_HOST_NATIVE(koukokuAdfurikunMovieOk)(JNIEnv* env, jobject caller);
JNIEXPORT void JNICALL STORY_HOST_NATIVE(koukokuAdfurikunMovieNg)(JNIEnv* env, jobject caller);
}
