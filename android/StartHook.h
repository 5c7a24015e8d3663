// The start hook: the engine's platform glue calls it once when the native side starts, with the
// host's Java environment, before the engine launches.
#pragma once

#include <jni.h>

// Logs the start with the tag "main" and makes the application object, which is never destroyed.
// A later call keeps the application object that exists.
extern "C" void storyAppInit(JNIEnv* env);
