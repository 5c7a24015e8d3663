// An Xvfb of one screen of the given size, on a display number it picks itself, for tests that
// open real windows (SDL's x11 driver). A window must go before its display: Xlib ends the
// process when its server goes first.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace testsupport {

class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& screen)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        const std::string fd = std::to_string(pipeEnds[1]);
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              screen.c_str(), "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        // Xvfb writes its display number once it takes connections.
        char text[32] = {};
        ssize_t got = 0, length = 0;
        while (length < ssize_t(sizeof text - 1) && (got = read(pipeEnds[0], text + length, 1)) == 1) {
            if (text[length] == '\n') break;
            ++length;
        }
        close(pipeEnds[0]);
        if (pid_ > 0 && length > 0) display_ = ":" + std::string(text, size_t(length));
    }
    ~VirtualDisplay()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    // Empty when Xvfb did not start.
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace testsupport
