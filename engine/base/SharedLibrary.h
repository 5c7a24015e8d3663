// A system library loaded at run time rather than linked: for libraries whose load (with the
// chain of libraries each brings) would otherwise be paid by every start, while only some runs
// or only later moments need them. Loaded libraries are never unloaded.
#pragma once

#include <string>

namespace engine {

class SharedLibrary {
public:
    // Loads the library by its soname, keeping its symbols to itself; null, with the reason in
    // `error`, when it cannot be loaded.
    static void* open(const char* soname, std::string& error);

    // Sets `function` to the library's symbol `name`; false, with the reason in `error`, when
    // the library has no such symbol.
    template <typename Function>
    static bool lookUp(void* library, const char* soname, const char* name, Function& function, std::string& error)
    {
        function = reinterpret_cast<Function>(symbol(library, name));
        if (!function) error = std::string(soname) + " has no " + name;
        return function != nullptr;
    }

private:
    static void* symbol(void* library, const char* name);
};

}  // namespace engine
