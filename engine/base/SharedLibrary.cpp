#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

// Bound lazily, as a linked library is: each function is resolved at its first call, so the load
// does not resolve every function of the library and of each library it brings, most of which
// never run. The load holds the process's loader lock throughout, stalling any other thread that
// loads a library or looks a symbol up meanwhile.
SharedLibrary::SharedLibrary(const char* fileName, std::string& error)
    : fileName_(fileName),
      handle_(dlopen(fileName, RTLD_LAZY | RTLD_LOCAL))
{
    if (handle_) return;
    const char* reason = dlerror();
    error = std::string("cannot load ") + fileName + ": " + (reason ? reason : "unknown reason");
}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace engine
