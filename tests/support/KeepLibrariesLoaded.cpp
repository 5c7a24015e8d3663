// Linked into the test programs of a build with LeakSanitizer: dlclose keeps every library loaded
// until the process ends. SDL loads the GL driver (Mesa's EGL and its gallium driver) with dlopen
// and unloads it when the last window goes; the driver's caches, reachable only from its own
// globals, would then be reported as leaks from an unknown module, and no suppression can name an
// unloaded library. Loaded to the end, that memory stays reachable and our own leaks still show.
extern "C" int dlclose(void*) { return 0; }
