#include "engine/platform/support/JvmHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace jvmtest {

namespace {

std::mutex jvmMutex;
JavaVM* processJvm = nullptr;
std::string createdClassPath;
std::string createdLibraryPath;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "JvmHarness: %s\n", what);
    std::abort();
}

}  // namespace

JNIEnv* startJvm(const std::string& classPath, const std::string& libraryPath)
{
    std::lock_guard<std::mutex> lock(jvmMutex);
    if (!processJvm) {
        std::string classOption = "-Djava.class.path=" + classPath;
        std::string libraryOption = "-Djava.library.path=" + libraryPath;
        std::vector<std::string> texts = {classOption, libraryOption,      "-Xcheck:jni",
                                          "-Xmx64m",   "-XX:+UseSerialGC", "-Xshare:auto"};
        std::vector<JavaVMOption> options(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            options[i].optionString = texts[i].data();
            options[i].extraInfo = nullptr;
        }
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_10;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&processJvm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
            fail("JNI_CreateJavaVM failed");
        }
        createdClassPath = classPath;
        createdLibraryPath = libraryPath;
        return env;
    }
    if (classPath != createdClassPath || libraryPath != createdLibraryPath) {
        fail("this process's JVM was created with other paths");
    }
    JNIEnv* env = nullptr;
    if (processJvm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_10) != JNI_OK) {
        fail("startJvm called on a thread that is not attached");
    }
    return env;
}

JavaVM* jvm()
{
    std::lock_guard<std::mutex> lock(jvmMutex);
    return processJvm;
}

jclass findClass(JNIEnv* env, const char* name)
{
    jclass found = env->FindClass(name);
    if (!found) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << "class " << name << " is not on the test's class path";
        return nullptr;
    }
    return found;
}

std::vector<std::string> toStrings(JNIEnv* env, jobjectArray array)
{
    std::vector<std::string> result;
    if (!array) return result;
    const jsize count = env->GetArrayLength(array);
    for (jsize i = 0; i < count; ++i) {
        auto text = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        const char* chars = env->GetStringUTFChars(text, nullptr);
        result.emplace_back(chars);
        env->ReleaseStringUTFChars(text, chars);
        env->DeleteLocalRef(text);
    }
    return result;
}

AttachedThread::AttachedThread()
{
    JavaVM* vm = jvm();
    if (!vm || vm->AttachCurrentThread(reinterpret_cast<void**>(&env_), nullptr) != JNI_OK) {
        fail("AttachCurrentThread failed");
    }
}

AttachedThread::~AttachedThread() { jvm()->DetachCurrentThread(); }

bool threadIsAttached()
{
    JavaVM* vm = jvm();
    JNIEnv* env = nullptr;
    return vm && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK;
}

}  // namespace jvmtest

#if defined(__SANITIZE_ADDRESS__)
#define JVM_HARNESS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JVM_HARNESS_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef JVM_HARNESS_ADDRESS_SANITIZER
// Every program that hosts a JVM links this file. The JVM catches SIGSEGV on purpose (implicit null
// checks, safepoint polls), so AddressSanitizer must leave that signal to the JVM's handler; the
// JVM's own memory is never freed before exit and is not a leak of ours. ASAN_OPTIONS given to the
// program still override these.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0"; }
#endif
