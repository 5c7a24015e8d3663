// The bridge in a browser page: no JVM, but the page's JavaScript host has the desktop host's
// static methods under the same names, so each call goes to window.storyHost by method name with
// the same arguments. The class name and the JNI signature say nothing more here: the host object
// is the one host class, and each method's arguments are known by its kind.
// The scripts inside EM_JS compare with == and !=: clang-format would split === apart.
#include "engine/platform/JavaBridge.h"

#include <emscripten/emscripten.h>

#include <cstring>

namespace engine {

namespace {

// Kinds of argument: none, an int, a string (or null), bytes.
enum ArgumentKind { kNone = 0, kInt = 1, kText = 2, kBytes = 3 };

// 1 when the host has the method and it ran; a method that throws is logged by the host and
// counts as called, as a Java exception in a host method does.
EM_JS(int, jsHostCall, (const char* method, int kind, int value, const char* text, const void* bytes, int length), {
    const host = globalThis.storyHost;
    const name = UTF8ToString(method);
    if (!host || typeof host[name] != "function") return 0;
    let argument;
    if (kind == 1) argument = value;
    else if (kind == 2) argument = text ? UTF8ToString(text) : null;
    else if (kind == 3) argument = HEAPU8.slice(bytes, bytes + length);
    try {
        if (kind == 0) host[name]();
        else host[name](argument);
    } catch (error) {
        console.warn("host: " + name + " threw " + error);
    }
    return 1;
});

// The number of bytes copied, or -1 when the host lacks the method.
EM_JS(int, jsHostBytes, (const char* method, void* buffer, int capacity), {
    const host = globalThis.storyHost;
    const name = UTF8ToString(method);
    if (!host || typeof host[name] != "function") return -1;
    let bytes = null;
    try {
        bytes = host[name]();
    } catch (error) {
        console.warn("host: " + name + " threw " + error);
    }
    if (!bytes || !bytes.length) return 0;
    const count = Math.min(bytes.length, capacity);
    HEAPU8.set(bytes.subarray(0, count), buffer);
    return count;
});

}  // namespace

void JavaBridge::setJavaVM(JavaVM*) {}

JavaVM* JavaBridge::getJavaVM() { return nullptr; }

JNIEnv* JavaBridge::getEnv() { return nullptr; }

bool JavaBridge::callStaticVoid(const char*, const char* method, const char*)
{
    return jsHostCall(method, kNone, 0, nullptr, nullptr, 0) != 0;
}

bool JavaBridge::callStaticVoid(const char*, const char* method, const char*, int32_t value)
{
    return jsHostCall(method, kInt, value, nullptr, nullptr, 0) != 0;
}

bool JavaBridge::callStaticVoid(const char*, const char* method, const char*, const char* text)
{
    return jsHostCall(method, kText, 0, text, nullptr, 0) != 0;
}

bool JavaBridge::callStaticVoid(const char*, const char* method, const char*, const void* bytes, size_t length)
{
    return jsHostCall(method, kBytes, 0, nullptr, bytes, int(length)) != 0;
}

bool JavaBridge::callStaticBytes(const char*, const char* method, const char*, void* buffer, size_t capacity,
                                 size_t* copied)
{
    *copied = 0;
    const int count = jsHostBytes(method, buffer, int(capacity));
    if (count < 0) return false;
    *copied = size_t(count);
    return true;
}

}  // namespace engine
