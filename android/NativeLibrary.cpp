// The native library's own entry point. The game and the engine are linked in whole from their
// static libraries; the host bridge and the natives live beside this file.
#include <jni.h>

#include "engine/platform/JavaBridge.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*)
{
    engine::JavaBridge::setJavaVM(vm);
    return JNI_VERSION_1_4;
}
