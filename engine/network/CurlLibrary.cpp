// Loading libcurl at its first use.
#include "engine/network/CurlLibrary.h"

#include <mutex>

#include "engine/base/SharedLibrary.h"

namespace engine {

namespace {

// libcurl's current ABI: its soname on Linux; an app's own libraries on Android are unversioned.
#ifdef __ANDROID__
const char* const kCurlLibrary = "libcurl.so";
#else
const char* const kCurlLibrary = "libcurl.so.4";
#endif

template <typename Function>
bool lookUp(void* library, const char* name, Function& function, std::string& error)
{
    return SharedLibrary::lookUp(library, kCurlLibrary, name, function, error);
}

}  // namespace

const CurlLibrary* CurlLibrary::get(std::string& error)
{
    static CurlLibrary library;
    static std::string loadError;
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(once, [] { loaded = library.load(loadError); });
    if (!loaded) error = loadError;
    return loaded ? &library : nullptr;
}

bool CurlLibrary::load(std::string& error)
{
    void* library = SharedLibrary::open(kCurlLibrary, error);
    if (!library) return false;
    CURLcode (*globalInit)(long) = nullptr;
    if (!lookUp(library, "curl_global_init", globalInit, error) || !lookUp(library, "curl_easy_init", easyInit, error) ||
        !lookUp(library, "curl_easy_cleanup", easyCleanup, error) ||
        !lookUp(library, "curl_easy_setopt", easySetopt, error) ||
        !lookUp(library, "curl_easy_perform", easyPerform, error) ||
        !lookUp(library, "curl_easy_getinfo", easyGetinfo, error) ||
        !lookUp(library, "curl_easy_strerror", easyStrerror, error))
        return false;
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = std::string(kCurlLibrary) + " could not be initialised";
        return false;
    }
    return true;
}

}  // namespace engine
