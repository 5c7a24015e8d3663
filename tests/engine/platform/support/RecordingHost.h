// The test side of the recording host: a JVM whose class path holds the recording host (the
// host class name of the build) and whose library path holds the native library. The host loads
// the library itself on first use, as the phone's activity does, so the test program and the JVM
// share the program's one copy of the library.
#pragma once

#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

namespace jvmtest {

class RecordingHost {
public:
    // Starts the JVM (once per process), initialises the host class, which loads the native
    // library, and forgets the calls recorded so far. Returns the calling thread's environment.
    static JNIEnv* start();

    static std::vector<std::string> takeCalls(JNIEnv* env);
    // What the host's fileRead returns from now on; null answers a null array.
    static void setFileReadAnswer(JNIEnv* env, const std::vector<uint8_t>* answer);
    // Whether the last string or array the host got can be garbage-collected.
    static bool lastArgumentCollectable(JNIEnv* env);
    // Raises one video report from a new Java thread and waits for that thread.
    static void reportFromJavaThread(JNIEnv* env, bool watched);
    // Starts a Java thread raising `count` reports (watched and failed in turn); join with join.
    static jobject startReporter(JNIEnv* env, int count);
    static void join(JNIEnv* env, jobject thread);

    // Lower-case hex, as the host records byte arrays.
    static std::string hex(const void* bytes, size_t length);
};

}  // namespace jvmtest
