#include "engine/platform/JavaBridge.h"

#include <jni.h>

#include <algorithm>
#include <atomic>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Written once by JNI_OnLoad, read from any thread.
std::atomic<JavaVM*> javaVM{nullptr};

// A failed FindClass or GetStaticMethodID throws in the JVM; a pending exception would make the
// next JNI call on this thread undefined, so it is dropped here.
void clearPendingException(JNIEnv* env)
{
    if (env->ExceptionCheck()) env->ExceptionClear();
}

// A static method found on the calling thread. Owns the local class reference: an engine thread
// that never returns to Java would otherwise collect one per call.
class StaticMethod {
public:
    StaticMethod(JNIEnv* env, const char* className, const char* method, const char* signature)
        : env_(env),
          className_(className),
          method_(method)
    {
        if (!env_) return;
        class_ = env_->FindClass(className);
        if (!class_) {
            clearPendingException(env_);
            return;
        }
        id_ = env_->GetStaticMethodID(class_, method, signature);
        if (!id_) clearPendingException(env_);
    }
    ~StaticMethod()
    {
        if (class_) env_->DeleteLocalRef(class_);
    }
    StaticMethod(const StaticMethod&) = delete;
    StaticMethod& operator=(const StaticMethod&) = delete;

    bool found() const { return id_ != nullptr; }
    JNIEnv* env() const { return env_; }
    jclass javaClass() const { return class_; }
    jmethodID id() const { return id_; }

    // An exception thrown by the host method itself is reported and dropped for the same reason
    // as a failed lookup.
    void finishCall() const
    {
        if (!env_->ExceptionCheck()) return;
        env_->ExceptionDescribe();
        env_->ExceptionClear();
        log("JavaBridge: host method %s.%s threw; the exception was cleared and the game goes on", className_, method_);
    }

private:
    JNIEnv* env_;
    const char* className_;
    const char* method_;
    jclass class_ = nullptr;
    jmethodID id_ = nullptr;
};

}  // namespace

void JavaBridge::setJavaVM(JavaVM* vm) { javaVM.store(vm); }

JavaVM* JavaBridge::getJavaVM() { return javaVM.load(); }

JNIEnv* JavaBridge::getEnv()
{
    JavaVM* vm = javaVM.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK) return nullptr;
    return env;
}

bool JavaBridge::callStaticVoid(const char* className, const char* method, const char* signature)
{
    StaticMethod target(getEnv(), className, method, signature);
    if (!target.found()) return false;
    target.env()->CallStaticVoidMethod(target.javaClass(), target.id());
    target.finishCall();
    return true;
}

bool JavaBridge::callStaticVoid(const char* className, const char* method, const char* signature, int32_t value)
{
    StaticMethod target(getEnv(), className, method, signature);
    if (!target.found()) return false;
    target.env()->CallStaticVoidMethod(target.javaClass(), target.id(), static_cast<jint>(value));
    target.finishCall();
    return true;
}

bool JavaBridge::callStaticVoid(const char* className, const char* method, const char* signature, const char* text)
{
    StaticMethod target(getEnv(), className, method, signature);
    if (!target.found()) return false;
    JNIEnv* env = target.env();
    jstring string = nullptr;
    if (text) {
        string = env->NewStringUTF(text);
        if (!string) {
            clearPendingException(env);
            return false;
        }
    }
    env->CallStaticVoidMethod(target.javaClass(), target.id(), string);
    target.finishCall();
    if (string) env->DeleteLocalRef(string);
    return true;
}

bool JavaBridge::callStaticVoid(const char* className, const char* method, const char* signature, const void* bytes,
                                size_t length)
{
    StaticMethod target(getEnv(), className, method, signature);
    if (!target.found()) return false;
    JNIEnv* env = target.env();
    if (length > static_cast<size_t>(INT32_MAX) || (!bytes && length > 0)) return false;
    const jsize size = static_cast<jsize>(length);
    jbyteArray array = env->NewByteArray(size);
    if (!array) {
        clearPendingException(env);
        return false;
    }
    if (size > 0) env->SetByteArrayRegion(array, 0, size, static_cast<const jbyte*>(bytes));
    env->CallStaticVoidMethod(target.javaClass(), target.id(), array);
    target.finishCall();
    env->DeleteLocalRef(array);
    return true;
}

bool JavaBridge::callStaticBytes(const char* className, const char* method, const char* signature, void* buffer,
                                 size_t capacity, size_t* copied)
{
    *copied = 0;
    StaticMethod target(getEnv(), className, method, signature);
    if (!target.found()) return false;
    JNIEnv* env = target.env();
    auto array = static_cast<jbyteArray>(env->CallStaticObjectMethod(target.javaClass(), target.id()));
    target.finishCall();
    if (!array) return true;
    const size_t length = static_cast<size_t>(env->GetArrayLength(array));
    const size_t count = std::min(length, capacity);
    if (count > 0) {
        env->GetByteArrayRegion(array, 0, static_cast<jsize>(count), static_cast<jbyte*>(buffer));
    }
    env->DeleteLocalRef(array);
    *copied = count;
    return true;
}

}  // namespace engine
