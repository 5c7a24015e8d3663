// The two native methods of the host class, exported under their standard JNI names. They ignore
// both arguments, so they may be called with null ones.
#pragma once

#include <jni.h>

#include "android/HostClass.h"

extern "C" {
JNIEXPORT void JNICALL STORY_HOST_NATIVE(koukokuAdfurikunMovieOk)(JNIEnv* env, jobject caller);
JNIEXPORT void JNICALL STORY_HOST_NATIVE(koukokuAdfurikunMovieNg)(JNIEnv* env, jobject caller);
}
