// A real JVM inside a test program, created with the invocation API. A process can create only
// one JVM, so the first startJvm fixes its class path and library path for the whole process;
// CTest runs every test case in a process of its own.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace jvmtest {

// Creates the JVM on first call and returns the calling thread's environment (the creating
// thread is attached). Later calls must ask for the same paths. JNI use is checked (-Xcheck:jni),
// so a JNI call with an exception pending aborts the program.
JNIEnv* startJvm(const std::string& classPath, const std::string& libraryPath);
JavaVM* jvm();

// The class (loaded, not yet initialised), or null and a failed test.
jclass findClass(JNIEnv* env, const char* name);
std::vector<std::string> toStrings(JNIEnv* env, jobjectArray array);

// Attaches the constructing thread for the object's lifetime.
class AttachedThread {
public:
    AttachedThread();
    ~AttachedThread();
    AttachedThread(const AttachedThread&) = delete;
    AttachedThread& operator=(const AttachedThread&) = delete;
    JNIEnv* env() const { return env_; }

private:
    JNIEnv* env_ = nullptr;
};

// Whether the calling thread has a JNI environment.
bool threadIsAttached();

}  // namespace jvmtest
