#include "engine/base/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

std::mutex& logMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<LogCapture*>& liveCaptures()
{
    static std::vector<LogCapture*> captures;
    return captures;
}

}  // namespace

void log(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, arguments);
    va_end(arguments);

    std::lock_guard<std::mutex> lock(logMutex());
    bool quiet = false;
    for (LogCapture* capture : liveCaptures()) {
        capture->lines_.push_back(line);
        quiet = quiet || capture->quiet_;
    }
    if (!quiet) std::fprintf(stderr, "%s\n", line.c_str());
}

LogCapture::LogCapture(bool quiet) : quiet_(quiet)
{
    std::lock_guard<std::mutex> lock(logMutex());
    liveCaptures().push_back(this);
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(logMutex());
    auto& captures = liveCaptures();
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(logMutex());
    return lines_;
}

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

size_t LogCapture::count(const std::string& fragment) const
{
    std::lock_guard<std::mutex> lock(logMutex());
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
        return line.find(fragment) != std::string::npos;
    }));
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(logMutex());
    lines_.clear();
}

}  // namespace engine
