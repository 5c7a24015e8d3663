#include "engine/platform/support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/platform/support/JvmHarness.h"

namespace jvmtest {

namespace {

jclass hostClass(JNIEnv* env) { return findClass(env, STORY_HOST_CLASS); }

jmethodID staticMethod(JNIEnv* env, jclass host, const char* name, const char* signature)
{
    jmethodID method = env->GetStaticMethodID(host, name, signature);
    if (!method) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << "the recording host has no " << name << signature;
    }
    return method;
}

void checkNoException(JNIEnv* env, const char* what)
{
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << "the recording host threw in " << what;
}

}  // namespace

JNIEnv* RecordingHost::start()
{
    JNIEnv* env = startJvm(RECORDING_HOST_JAR, NATIVE_LIBRARY_DIR);
    takeCalls(env);
    return env;
}

std::vector<std::string> RecordingHost::takeCalls(JNIEnv* env)
{
    jclass host = hostClass(env);
    jmethodID method = staticMethod(env, host, "takeCalls", "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(host, method));
    checkNoException(env, "takeCalls");
    std::vector<std::string> calls = toStrings(env, array);
    env->DeleteLocalRef(array);
    env->DeleteLocalRef(host);
    return calls;
}

void RecordingHost::setFileReadAnswer(JNIEnv* env, const std::vector<uint8_t>* answer)
{
    jclass host = hostClass(env);
    jmethodID method = staticMethod(env, host, "setFileReadAnswer", "([B)V");
    jbyteArray array = nullptr;
    if (answer) {
        array = env->NewByteArray(static_cast<jsize>(answer->size()));
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(answer->size()),
                                reinterpret_cast<const jbyte*>(answer->data()));
    }
    env->CallStaticVoidMethod(host, method, array);
    checkNoException(env, "setFileReadAnswer");
    if (array) env->DeleteLocalRef(array);
    env->DeleteLocalRef(host);
}

bool RecordingHost::lastArgumentCollectable(JNIEnv* env)
{
    jclass host = hostClass(env);
    jmethodID method = staticMethod(env, host, "lastArgumentCollectable", "()Z");
    const bool collectable = env->CallStaticBooleanMethod(host, method);
    checkNoException(env, "lastArgumentCollectable");
    env->DeleteLocalRef(host);
    return collectable;
}

void RecordingHost::reportFromJavaThread(JNIEnv* env, bool watched)
{
    jclass host = hostClass(env);
    jmethodID method = staticMethod(env, host, "reportFromJavaThread", "(Z)V");
    env->CallStaticVoidMethod(host, method, static_cast<jboolean>(watched));
    checkNoException(env, "reportFromJavaThread");
    env->DeleteLocalRef(host);
}

jobject RecordingHost::startReporter(JNIEnv* env, int count)
{
    jclass host = hostClass(env);
    jmethodID method = staticMethod(env, host, "startReporter", "(I)Ljava/lang/Thread;");
    jobject thread = env->CallStaticObjectMethod(host, method, static_cast<jint>(count));
    checkNoException(env, "startReporter");
    env->DeleteLocalRef(host);
    return thread;
}

void RecordingHost::join(JNIEnv* env, jobject thread)
{
    jclass threadClass = env->GetObjectClass(thread);
    jmethodID joinMethod = env->GetMethodID(threadClass, "join", "()V");
    env->CallVoidMethod(thread, joinMethod);
    checkNoException(env, "Thread.join");
    env->DeleteLocalRef(threadClass);
    env->DeleteLocalRef(thread);
}

std::string RecordingHost::hex(const void* bytes, size_t length)
{
    std::string text;
    const auto* data = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", data[i]);
        text += pair;
    }
    return text;
}

}  // namespace jvmtest
