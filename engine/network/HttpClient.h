// The engine's HTTP client: GET requests transferred on a worker thread of its own, completions
// delivered on the engine thread at the next main-loop step (through EngineThreadQueue).
//
// Only http and https are spoken, also when following redirects. A request's body is capped by
// its own limit. Sending retains the request (and the request retains its target) until its
// completion has run; the worker itself never touches a Ref, so reference counts are changed on
// the engine thread only.
//
// destroyInstance never waits for a transfer in flight: it drops every request not yet completed
// without calling back, tells the worker to abort and lets it finish on its own. At process exit
// every worker still running is told to stop and joined (for at most kExitWait), so none is left
// inside libcurl or its TLS library while the process tears down.
#pragma once

#include <cstddef>
#include <chrono>
#include <memory>

namespace engine {

class HttpRequest;
class HttpResponse;

class HttpClient {
public:
    // Created on first use; call from the engine thread.
    static HttpClient* getInstance();
    static void destroyInstance();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Seconds allowed for connecting; applies to requests sent afterwards. Default 30.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const { return connectTimeout_; }
    // Seconds allowed for a whole transfer; applies to requests sent afterwards. Default 60.
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const { return readTimeout_; }

    // Queues the request behind those already sent. Null is ignored.
    void send(HttpRequest* request);
    // Requests sent whose completion has not run yet.
    size_t getPendingCount() const;

    // How long exit waits for the workers to end: a transfer notices the stop at curl's next
    // progress check, which comes at least about once a second.
    static constexpr std::chrono::milliseconds kExitWait{2000};

    struct Shared;

private:
    HttpClient();
    ~HttpClient();
    void shutdown();
    static void completeRequest(HttpClient* client, HttpRequest* request, HttpResponse* response);
    static void dropRequest(HttpRequest* request);

    std::shared_ptr<Shared> shared_;  // also held by the worker and by posted completions
    bool workerStarted_ = false;      // by the first send; the worker's thread is kept until it ends
    int connectTimeout_ = 30;
    int readTimeout_ = 60;
};

}  // namespace engine
