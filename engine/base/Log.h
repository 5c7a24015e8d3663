// The engine's log call. Lines go to standard error; a LogCapture records them for tests.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Writes one line (a line feed is added). Safe from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Records every line logged while it exists. Captures nest: each live capture sees every line.
// A quiet capture also keeps lines off standard error while it lives (a tool that reports the
// game's log lines in its own words).
class LogCapture {
public:
    explicit LogCapture(bool quiet = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& fragment) const;
    size_t count(const std::string& fragment) const;
    void clear();

private:
    friend void log(const char* format, ...);
    std::vector<std::string> lines_;
    bool quiet_;
};

}  // namespace engine
