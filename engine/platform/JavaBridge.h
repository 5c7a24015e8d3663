// The engine's way into the Java host: keeps the JavaVM that loaded the native library and makes
// calls of static host methods without exposing JNI types to the rest of the code.
//
// Every call looks the class and the method up anew on the calling thread and reports whether the
// host method was actually called. A failed lookup leaves no Java exception pending, so the next
// call on the thread works. The bridge never attaches a thread: a thread without a JNI environment
// gets no calls at all.
#pragma once

#include <cstddef>
#include <cstdint>

// JNI's two handle types, declared as jni.h declares them, so this header needs no jni.h.
#if defined(__ANDROID__)
struct _JNIEnv;
struct _JavaVM;
typedef _JNIEnv JNIEnv;
typedef _JavaVM JavaVM;
#else
struct JNIEnv_;
struct JavaVM_;
typedef JNIEnv_ JNIEnv;
typedef JavaVM_ JavaVM;
#endif

namespace engine {

class JavaBridge {
public:
    // JNI 1.4, the version every environment is requested with.
    static constexpr int kJniVersion = 0x10004;

    // Called from JNI_OnLoad; the VM lives as long as the process.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment, or null when there is no VM or the thread is not attached.
    static JNIEnv* getEnv();

    // Static void methods with no argument, one int, one string (from a NUL-terminated UTF-8
    // text; null passes a null string) or one byte array. Each returns true when the method was
    // called, false when the environment, class or method was missing.
    static bool callStaticVoid(const char* className, const char* method, const char* signature);
    static bool callStaticVoid(const char* className, const char* method, const char* signature, int32_t value);
    static bool callStaticVoid(const char* className, const char* method, const char* signature, const char* text);
    static bool callStaticVoid(const char* className, const char* method, const char* signature, const void* bytes,
                               size_t length);

    // A static method returning a byte array. Copies at most `capacity` bytes into `buffer` and
    // stores the number copied in `copied` (0 for a null or empty array). Returns true when the
    // method was called; on false `copied` is 0 and the buffer untouched.
    static bool callStaticBytes(const char* className, const char* method, const char* signature, void* buffer,
                                size_t capacity, size_t* copied);
};

}  // namespace engine
