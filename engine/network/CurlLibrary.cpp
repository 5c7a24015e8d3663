// Loading libcurl at its first use.
#include "engine/network/CurlLibrary.h"

#include <cstdint>
#include <mutex>

#include "engine/base/SharedLibrary.h"

namespace engine {

// libcurl's current ABI.
constexpr const char* kCurlLibrary = SharedLibrary::fileNameFor("libcurl.so.4", "libcurl.so");

// OpenSSL's OPENSSL_init_crypto and its option OPENSSL_INIT_NO_ATEXIT (OpenSSL 1.1.1 and later).
using OpensslInit = int (*)(uint64_t options, const void* settings);
constexpr uint64_t kOpensslNoAtExit = 0x00080000;

const CurlLibrary* CurlLibrary::get(std::string& error)
{
    static CurlLibrary library;
    // Never destroyed: a worker may still read it while the process exits.
    static std::string& loadError = *new std::string();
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
    // Where libcurl's TLS library is OpenSSL, it would register an exit clean-up of its own while
    // libcurl initialises it, on the HTTP worker. At exit that clean-up runs on the exiting thread
    // while a worker may still be initialising OpenSSL (a crash) or about to end (its per-thread
    // state is then never freed). Initialised first without it, OpenSSL keeps its state to the end
    // of the process, like the rest of the loaded library. Other TLS libraries have no such symbol.
    OpensslInit opensslInit = nullptr;
    std::string noOpenssl;
    if (library.lookUp("OPENSSL_init_crypto", opensslInit, noOpenssl)) opensslInit(kOpensslNoAtExit, nullptr);
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = std::string(kCurlLibrary) + " could not be initialised";
        return false;
    }
    return true;
}

}  // namespace engine
