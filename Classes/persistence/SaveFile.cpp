#include "persistence/SaveFile.h"

#include "engine/platform/JavaBridge.h"

using engine::JavaBridge;

void writeFile(const void* bytes, int length)
{
    if (length < 0) return;
    JavaBridge::callStaticVoid(STORY_HOST_CLASS, "fileSave", "([B)V", bytes, static_cast<size_t>(length));
}

void readFile(void* buffer, int* length, int capacity)
{
    *length = 0;
    if (capacity < 0) return;
    size_t copied = 0;
    JavaBridge::callStaticBytes(STORY_HOST_CLASS, "fileRead", "()[B", buffer, static_cast<size_t>(capacity), &copied);
    *length = static_cast<int>(copied);
}
