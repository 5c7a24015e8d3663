// The native library's own translation unit. The game and the engine are linked in whole from
// their static libraries; the host bridge and the JNI entry points live beside this file.
