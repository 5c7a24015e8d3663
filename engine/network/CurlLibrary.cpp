// Loading libcurl at its first use.
#include "engine/network/CurlLibrary.h"

#include <mutex>

#include "engine/base/SharedLibrary.h"

namespace engine {

// libcurl's current ABI.
constexpr const char* kCurlLibrary = SharedLibrary::fileNameFor("libcurl.so.4", "libcurl.so");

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
    const SharedLibrary library(kCurlLibrary, error);
    if (!library.isLoaded()) return false;
    CURLcode (*globalInit)(long) = nullptr;
    if (!library.lookUp("curl_global_init", globalInit, error) || !library.lookUp("curl_easy_init", easyInit, error)
        || !library.lookUp("curl_easy_cleanup", easyCleanup, error)
        || !library.lookUp("curl_easy_setopt", easySetopt, error)
        || !library.lookUp("curl_easy_perform", easyPerform, error)
        || !library.lookUp("curl_easy_getinfo", easyGetinfo, error)
        || !library.lookUp("curl_easy_strerror", easyStrerror, error))
        return false;
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = std::string(kCurlLibrary) + " could not be initialised";
        return false;
    }
    return true;
}

}  // namespace engine
