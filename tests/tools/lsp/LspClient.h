// A language client for the tests: storycheck --lsp as a process of its own on a pair of pipes,
// with messages framed as the protocol frames them and read back with a time limit.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace lsptest {

using json = nlohmann::json;

class LspClient {
public:
    // `environment`: NAME=value entries added to this process's.
    explicit LspClient(const std::vector<std::string>& arguments = {}, const std::vector<std::string>& environment = {})
    {
        int toServer[2], fromServer[2];
        if (pipe(toServer) != 0 || pipe(fromServer) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, toServer[0], 0);
        posix_spawn_file_actions_adddup2(&files, fromServer[1], 1);
        posix_spawn_file_actions_addclose(&files, toServer[1]);
        posix_spawn_file_actions_addclose(&files, fromServer[0]);
        std::vector<std::string> words = {STORYCHECK_PATH, "--lsp"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = environment;
        for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, STORYCHECK_PATH, &files, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
        close(toServer[0]);
        close(fromServer[1]);
        in_ = toServer[1];
        out_ = fromServer[0];
        signal(SIGPIPE, SIG_IGN);
    }
    ~LspClient()
    {
        closeInput();
        if (out_ >= 0) close(out_);
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void sendRaw(const std::string& bytes) { (void)!write(in_, bytes.data(), bytes.size()); }
    void send(const json& message)
    {
        const std::string body = message.dump();
        sendRaw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    void notify(const std::string& method, json params)
    {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }
    // Sends a request and returns its reply, keeping the notifications that came before it.
    json request(const std::string& method, json params = json::object())
    {
        const int id = nextId_++;
        send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
        for (;;) {
            json message = next();
            if (message.is_null()) return message;
            if (message.contains("id") && message["id"] == id) return message;
            notifications_.push_back(std::move(message));
        }
    }
    // The next message of the server (null after the time limit or at its end).
    json next(int timeoutMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos) {
                const size_t length = std::stoul(buffer_.substr(buffer_.find(':') + 1));
                if (buffer_.size() >= end + 4 + length) {
                    json message = json::parse(buffer_.substr(end + 4, length));
                    buffer_.erase(0, end + 4 + length);
                    return message;
                }
            }
            const long left =
                long(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                         .count());
            pollfd watched{out_, POLLIN, 0};
            if (left <= 0 || poll(&watched, 1, int(left)) <= 0) return nullptr;
            char chunk[65536];
            const ssize_t got = read(out_, chunk, sizeof chunk);
            if (got <= 0) return nullptr;
            buffer_.append(chunk, size_t(got));
        }
    }
    // The next notification of `method` (for publishDiagnostics: about `uri`), from those kept
    // or those to come; its params, or null after the time limit.
    json notification(const std::string& method, const std::string& uri = "", int timeoutMs = 10000)
    {
        auto matches = [&](const json& message) {
            return message.value("method", "") == method && (uri.empty() || message["params"].value("uri", "") == uri);
        };
        for (size_t i = 0; i < notifications_.size(); ++i) {
            if (matches(notifications_[i])) {
                json found = notifications_[i]["params"];
                notifications_.erase(notifications_.begin() + long(i));
                return found;
            }
        }
        for (;;) {
            json message = next(timeoutMs);
            if (message.is_null()) return message;
            if (matches(message)) return message["params"];
            notifications_.push_back(std::move(message));
        }
    }
    json diagnosticsFor(const std::string& uri, int timeoutMs = 10000)
    {
        const json params = notification("textDocument/publishDiagnostics", uri, timeoutMs);
        return params.is_null() ? params : params["diagnostics"];
    }
    std::vector<json>& notifications() { return notifications_; }

    void closeInput()
    {
        if (in_ >= 0) close(in_);
        in_ = -1;
    }
    // The server's exit status once it has ended (-1 if it does not within the limit).
    int exitStatus(int timeoutMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (status_ < 0 && std::chrono::steady_clock::now() < deadline) {
            int raw = 0;
            if (waitpid(pid_, &raw, WNOHANG) == pid_) status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
            else usleep(10000);
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    int nextId_ = 1;
    int status_ = -1;
    std::string buffer_;
    std::vector<json> notifications_;
};

inline std::string fileUri(const std::string& path) { return "file://" + path; }

}  // namespace lsptest
