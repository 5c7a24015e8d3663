// libcurl, loaded the first time a request is made rather than with the program: the library
// and the chain it brings (TLS, Kerberos, LDAP, SSH, ...) cost the start of every run, while the
// first screen needs none of it. Only the calls the HTTP client makes are looked up.
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

class CurlLibrary {
public:
    // Loads libcurl and initialises it once for the process, from any thread; null (with the
    // reason in `error`) when it cannot be loaded or initialised. Never unloaded.
    static const CurlLibrary* get(std::string& error);

    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;

private:
    CurlLibrary() = default;
    bool load(std::string& error);
};

}  // namespace engine
