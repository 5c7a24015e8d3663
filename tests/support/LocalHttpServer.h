// A small HTTP/1.1 server on 127.0.0.1 for tests of code that downloads: it listens on an
// ephemeral port, serves each connection on a thread of its own with canned responses by path,
// and records the paths asked for. One request per connection (it always answers
// "Connection: close").
//
// A route can be held: its answer waits until the test calls release(path) or the server stops,
// which lets a test act while that download is in flight, without sleeping.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LocalHttpServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::string extraHeaders;  // whole header lines, each ending in "\r\n"
        bool held = false;         // answer only after release(path)
        bool sendLength = true;    // false: no Content-Length, the body ends when the connection does
    };

    LocalHttpServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 16) != 0) {
            ::close(listener_);
            listener_ = -1;
            return;
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~LocalHttpServer() { stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool isRunning() const { return port_ != 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    void route(const std::string& path, int status, const std::string& body, const std::string& extraHeaders = "")
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Response& response = routes_[path];
        response.status = status;
        response.body = body;
        response.extraHeaders = extraHeaders;
        response.held = false;
    }
    // A body the client cannot size in advance: no Content-Length header.
    void routeWithoutLength(const std::string& path, const std::string& body)
    {
        route(path, 200, body);
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path].sendLength = false;
    }
    void redirect(const std::string& path, const std::string& location)
    {
        route(path, 302, "", "Location: " + location + "\r\n");
    }
    void hold(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path].held = true;
    }
    void release(const std::string& path)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            routes_[path].held = false;
        }
        changed_.notify_all();
    }

    // Paths asked for so far, in order of arrival.
    std::vector<std::string> requests() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    size_t requestCount(const std::string& path) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t count = 0;
        for (const auto& asked : requests_) count += asked == path;
        return count;
    }
    // Connections that the client closed while their answer was held.
    size_t hungUpCount(const std::string& path) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = hungUp_.find(path);
        return found == hungUp_.end() ? 0 : found->second;
    }
    // Connections whose answer has been written completely.
    size_t answeredCount(const std::string& path) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = answered_.find(path);
        return found == answered_.end() ? 0 : found->second;
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
        }
        changed_.notify_all();
        if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
        if (acceptor_.joinable()) acceptor_.join();
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        std::vector<std::thread> connections;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            connections.swap(connections_);
        }
        for (auto& connection : connections) connection.join();
    }

private:
    void acceptLoop()
    {
        for (;;) {
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                ::close(client);
                return;
            }
            connections_.emplace_back([this, client] { serve(client); });
        }
    }

    void serve(int client)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            head.append(buffer, size_t(got));
        }
        std::string path;
        size_t firstSpace = head.find(' ');
        size_t secondSpace = firstSpace == std::string::npos ? firstSpace : head.find(' ', firstSpace + 1);
        if (secondSpace != std::string::npos) path = head.substr(firstSpace + 1, secondSpace - firstSpace - 1);

        Response response;
        bool known = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            requests_.push_back(path);
            auto ready = [&] {
                auto found = routes_.find(path);
                return stopping_ || found == routes_.end() || !found->second.held;
            };
            while (!ready()) {
                // While held, watch for the client giving up on the connection.
                if (clientHungUp(client)) {
                    ++hungUp_[path];
                    ::close(client);
                    return;
                }
                changed_.wait_for(lock, std::chrono::milliseconds(5));
            }
            if (stopping_) {
                ::close(client);
                return;
            }
            auto found = routes_.find(path);
            known = found != routes_.end();
            if (known) response = found->second;
        }
        if (!known) response.status = 404, response.body = "not found";

        std::string answer = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n"
            + (response.sendLength ? "Content-Length: " + std::to_string(response.body.size()) + "\r\n" : "")
            + "Connection: close\r\n" + response.extraHeaders + "\r\n" + response.body;
        size_t sent = 0;
        while (sent < answer.size()) {
            ssize_t wrote = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) break;
            sent += size_t(wrote);
        }
        ::shutdown(client, SHUT_WR);
        ::close(client);
        if (sent == answer.size()) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++answered_[path];
        }
    }

    static bool clientHungUp(int client)
    {
        pollfd watched{client, POLLIN | POLLRDHUP, 0};
        if (::poll(&watched, 1, 0) <= 0) return false;
        if (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
        char byte;
        return ::recv(client, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    static const char* reason(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, Response> routes_;
    std::vector<std::string> requests_;
    std::map<std::string, size_t> answered_;
    std::map<std::string, size_t> hungUp_;
    std::vector<std::thread> connections_;
};

}  // namespace testsupport
