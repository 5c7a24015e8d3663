#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

void* SharedLibrary::open(const char* soname, std::string& error)
{
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = std::string("cannot load ") + soname + ": " + (reason ? reason : "unknown reason");
    }
    return library;
}

void* SharedLibrary::symbol(void* library, const char* name) { return dlsym(library, name); }

}  // namespace engine
