// A system library loaded at run time rather than linked: for libraries whose load (with the
// chain of libraries each brings) would otherwise be paid by every start, while only some runs
// or only later moments need them. A loaded library is never unloaded, so the functions looked up
// in it stay valid for the rest of the process.
#pragma once

#include <string>

namespace engine {

class SharedLibrary {
public:
    // The name to load a library by: its versioned soname on Linux, the unversioned name an app
    // ships its own libraries under on Android.
    static constexpr const char* fileNameFor(const char* linuxSoname, [[maybe_unused]] const char* androidName)
    {
#ifdef __ANDROID__
        return androidName;
#else
        return linuxSoname;
#endif
    }

    // Loads the library by its file name, keeping its symbols to itself; on failure isLoaded() is
    // false and `error` says why.
    SharedLibrary(const char* fileName, std::string& error);

    bool isLoaded() const { return handle_ != nullptr; }

    // Sets `function` to the library's symbol `name`; false, with the reason in `error`, when
    // the library has no such symbol or was not loaded.
    template <typename Function>
    bool lookUp(const char* name, Function& function, std::string& error) const
    {
        function = reinterpret_cast<Function>(symbol(name));
        if (!function) error = std::string(fileName_) + " has no " + name;
        return function != nullptr;
    }

private:
    void* symbol(const char* name) const;

    const char* fileName_;
    void* handle_;
};

}  // namespace engine
