#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* fileName, std::string& error)
    : fileName_(fileName), handle_(dlopen(fileName, RTLD_NOW | RTLD_LOCAL))
{
    if (handle_) return;
    const char* reason = dlerror();
    error = std::string("cannot load ") + fileName + ": " + (reason ? reason : "unknown reason");
}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace engine
