// What the ./drive suites share: running a command as its own process with a script on standard
// input and collecting what it printed, and reading fields out of the driver's JSON dumps.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/TemporaryFolder.h"

extern char** environ;

namespace drive_test {

struct DriveRun {
    int status = -1;                 // the exit status, or -1 when the process did not exit normally
    std::vector<std::string> lines;  // standard output
    std::string errors;              // standard error
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `command` (the program and its arguments) with `environment` (NAME=value entries replacing
// or adding to this process's; "NAME=" removes NAME), the script on standard input.
inline DriveRun runProcess(const std::vector<std::string>& command, const std::string& script,
                           const std::vector<std::string>& environment)
{
    testsupport::TemporaryFolder io("drive-io");
    io.write("in", script);
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const std::string& change : environment)
            replaced = replaced || text.compare(0, change.find('=') + 1, change, 0, change.find('=') + 1) == 0;
        if (!replaced) env.push_back(text);
    }
    for (const std::string& change : environment)
        if (change.back() != '=') env.push_back(change);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, io.file("in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, io.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, io.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    DriveRun run;
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "could not start " << argv[0];
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream out(readFile(io.file("out")));
    for (std::string line; std::getline(out, line);) run.lines.push_back(line);
    run.errors = readFile(io.file("err"));
    return run;
}

// ./drive with `options`, the script on standard input, this build as its build folder.
inline DriveRun drive(const std::string& script, const std::vector<std::string>& options = {})
{
    std::vector<std::string> command = {"/bin/bash", DRIVE_COMMAND};
    command.insert(command.end(), options.begin(), options.end());
    return runProcess(command, script, {std::string("BUILD_DIR=") + PROJECT_BINARY_DIR});
}

// ./drive kept running between batches of commands, so a test can change files while the game
// plays. Standard error goes to a file in the session's own folder.
class DriveSession {
public:
    explicit DriveSession(const std::vector<std::string>& options)
    {
        std::vector<std::string> args = {"/bin/bash", DRIVE_COMMAND};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string build = std::string("BUILD_DIR=") + PROJECT_BINARY_DIR;
        std::vector<char*> envp;
        for (char** entry = environ; *entry; ++entry)
            if (std::string(*entry).compare(0, 10, "BUILD_DIR=") != 0) envp.push_back(*entry);
        envp.push_back(const_cast<char*>(build.c_str()));
        envp.push_back(nullptr);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            ADD_FAILURE() << "no pipes for ./drive";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, io_.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            ADD_FAILURE() << "could not start ./drive";
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        commands_ = fdopen(in[1], "w");
        output_ = fdopen(out[0], "r");
    }
    ~DriveSession()
    {
        if (commands_) fclose(commands_);
        if (output_) fclose(output_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    DriveSession(const DriveSession&) = delete;
    DriveSession& operator=(const DriveSession&) = delete;

    // Sends the commands and then "dump"; the lines printed up to and including that dump line.
    std::vector<std::string> send(const std::string& commands)
    {
        std::vector<std::string> lines;
        if (!commands_ || !output_) return lines;
        std::fputs((commands + "\ndump\n").c_str(), commands_);
        std::fflush(commands_);
        char buffer[1 << 16];
        std::string line;
        while (std::fgets(buffer, sizeof buffer, output_)) {
            line += buffer;
            if (line.back() != '\n') continue;
            line.pop_back();
            lines.push_back(line);
            if (line.compare(0, 10, "{\"screen\":") == 0) break;
            line.clear();
        }
        return lines;
    }
    std::string errors() const { return readFile(io_.file("err")); }

private:
    testsupport::TemporaryFolder io_{"drive-session"};
    pid_t pid_ = -1;
    FILE* commands_ = nullptr;
    FILE* output_ = nullptr;
};

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text of a JSON key's value (the first key of that name) up to the next comma or closing
// brace at its own level: enough for numbers, booleans and strings without commas.
inline std::string field(const std::string& json, const std::string& key)
{
    const std::string quoted = "\"" + key + "\":";
    const size_t start = json.find(quoted);
    if (start == std::string::npos) return "<missing " + key + ">";
    size_t end = start + quoted.size();
    int depth = 0;
    bool inString = false;
    for (; end < json.size(); ++end) {
        const char c = json[end];
        if (inString) {
            if (c == '\\') ++end;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') ++depth;
        else if ((c == ']' || c == '}') && depth > 0) --depth;
        else if ((c == ',' || c == '}') && depth == 0) break;
    }
    return json.substr(start + quoted.size(), end - start - quoted.size());
}

}  // namespace drive_test
