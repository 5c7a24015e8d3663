#include "engine/network/HttpClient.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/EngineThreadQueue.h"
#include "engine/network/CurlLibrary.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace engine {
namespace {

// What the worker needs of a request, copied on the engine thread when it is sent.
struct Job {
    uint64_t id = 0;
    std::string url;
    size_t maxBodySize = 0;
    long connectTimeout = 0;
    long readTimeout = 0;
    HttpRequest::BodyProcessor bodyProcessor;
};

struct Outcome {
    bool succeeded = false;
    long responseCode = 0;
    std::vector<char> body;
    std::string errorText;
};

struct Transfer {
    std::vector<char> body;
    size_t maxBodySize = 0;
    bool overflowed = false;
    const std::atomic<bool>* stopping = nullptr;
};

std::string bodyTooLargeText(size_t cap) { return "body larger than " + std::to_string(cap) + " bytes"; }

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (transfer->stopping->load()) return 0;
    if (bytes > transfer->maxBodySize - transfer->body.size()) {
        transfer->overflowed = true;
        return 0;  // anything but `bytes` makes curl abort the transfer
    }
    transfer->body.insert(transfer->body.end(), data, data + bytes);
    return bytes;
}

int checkStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

// Restricts the request and its redirects to http and https. False if this libcurl cannot.
bool restrictProtocols(const CurlLibrary& lib, CURL* curl)
{
#if LIBCURL_VERSION_NUM >= 0x075500
    return lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
        && lib.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
    long allowed = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    return lib.easySetopt(curl, CURLOPT_PROTOCOLS, allowed) == CURLE_OK
        && lib.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS, allowed) == CURLE_OK;
#endif
}

Outcome perform(const Job& job, const std::atomic<bool>& stopping)
{
    Outcome outcome;
    // The first request loads libcurl, here on the worker thread.
    const CurlLibrary* lib = CurlLibrary::get(outcome.errorText);
    if (!lib) return outcome;
    CURL* curl = lib->easyInit();
    if (!curl) {
        outcome.errorText = "could not create a curl handle";
        return outcome;
    }
    if (!restrictProtocols(*lib, curl)) {
        lib->easyCleanup(curl);
        outcome.errorText = "this libcurl cannot restrict protocols to http and https; request refused";
        return outcome;
    }

    Transfer transfer;
    transfer.maxBodySize = job.maxBodySize;
    transfer.stopping = &stopping;
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    lib->easySetopt(curl, CURLOPT_URL, job.url.c_str());
    lib->easySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    lib->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    lib->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, job.connectTimeout);
    lib->easySetopt(curl, CURLOPT_TIMEOUT, job.readTimeout);
    lib->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBodySize));
    lib->easySetopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    lib->easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, checkStop);
    lib->easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);

    CURLcode result = lib->easyPerform(curl);
    lib->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.responseCode);
    lib->easyCleanup(curl);

    if (transfer.overflowed || result == CURLE_FILESIZE_EXCEEDED) {
        outcome.errorText = bodyTooLargeText(job.maxBodySize);
    } else if (result != CURLE_OK) {
        outcome.errorText = errorBuffer[0] ? errorBuffer : lib->easyStrerror(result);
    } else if (outcome.responseCode < 200 || outcome.responseCode > 299) {
        outcome.errorText = "HTTP status " + std::to_string(outcome.responseCode);
        outcome.body = std::move(transfer.body);
    } else {
        outcome.succeeded = true;
        outcome.body = std::move(transfer.body);
    }
    return outcome;
}

HttpClient* instance = nullptr;

}  // namespace

struct HttpClient::Shared {
    // Between the engine thread and the worker.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::atomic<bool> stopping{false};  // written under `mutex`; read by transfers without it

    // Engine thread only.
    HttpClient* client = nullptr;                     // null once the client has shut down
    std::unordered_map<uint64_t, HttpRequest*> sent;  // each retained until completed or dropped
    uint64_t nextId = 1;

    // Runs on the engine thread at the step after the worker posted the outcome.
    void deliver(uint64_t id, Outcome& outcome)
    {
        if (!client) return;
        auto found = sent.find(id);
        if (found == sent.end()) return;
        HttpRequest* request = found->second;
        sent.erase(found);

        auto* response = new HttpResponse(request);
        response->setSucceed(outcome.succeeded);
        response->setResponseCode(outcome.responseCode);
        response->setBody(std::move(outcome.body));
        response->setErrorBuffer(outcome.errorText);
        completeRequest(client, request, response);
        response->release();
        request->release();
    }
};

namespace {

// Every worker thread not joined yet, with the state it shares with its client. A client that
// shuts down lets its worker end on its own; the thread stays here until a later client, or the
// exit, joins it.
class WorkerThreads {
public:
    // Never destroyed: the exit hook uses it after static destructors may have run.
    static WorkerThreads& get()
    {
        static auto* threads = new WorkerThreads();
        return *threads;
    }

    void start(const std::shared_ptr<HttpClient::Shared>& shared, void (*loop)(std::shared_ptr<HttpClient::Shared>))
    {
        std::lock_guard<std::mutex> lock(mutex_);
        joinEndedLocked();
        Worker& worker = workers_.emplace_back();
        worker.shared = shared;
        // The entry exists before the thread can end: ended() takes the same lock.
        worker.thread = std::thread([this, shared, loop] {
            loop(shared);
            ended(shared.get());
        });
    }

    // Tells every worker to stop, waits up to `wait` for them to end and joins those that did;
    // any still running (a transfer that did not notice in time) is let go.
    void stopAll(std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (Worker& worker : workers_) {
            {
                std::lock_guard<std::mutex> sharedLock(worker.shared->mutex);
                worker.shared->stopping.store(true);
            }
            worker.shared->wake.notify_all();
        }
        allEnded_.wait_for(lock, wait, [this] {
            for (const Worker& worker : workers_)
                if (!worker.ended) return false;
            return true;
        });
        for (Worker& worker : workers_) {
            if (worker.ended) worker.thread.join();
            else worker.thread.detach();
        }
        workers_.clear();
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<HttpClient::Shared> shared;
        bool ended = false;
    };

    // The last thing a worker does; after it the thread only runs its thread-exit clean-up.
    void ended(const HttpClient::Shared* shared)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Worker& worker : workers_)
            if (worker.shared.get() == shared) worker.ended = true;
        allEnded_.notify_all();
    }

    void joinEndedLocked()
    {
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (it->ended) {
                it->thread.join();
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable allEnded_;
    std::list<Worker> workers_;
};

void workerLoop(std::shared_ptr<HttpClient::Shared> shared)
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stopping.load() || !shared->jobs.empty(); });
            if (shared->stopping.load()) return;
            job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
        }
        Outcome outcome = perform(job, shared->stopping);
        // Nothing is processed for a client that is shutting down: at exit that work would race
        // the destruction of what it uses.
        if (outcome.succeeded && job.bodyProcessor && !shared->stopping.load()) job.bodyProcessor(outcome.body);
        // Posting under the lock: once shutdown has set `stopping` under it, nothing more is posted,
        // so no completion reaches a queue that is being torn down at exit.
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->stopping.load()) return;
        uint64_t id = job.id;
        EngineThreadQueue::getInstance().post(
            [shared, id, outcome = std::move(outcome)]() mutable { shared->deliver(id, outcome); });
    }
}

}  // namespace

HttpClient* HttpClient::getInstance()
{
    if (!instance) instance = new HttpClient();
    return instance;
}

void HttpClient::destroyInstance()
{
    HttpClient* client = instance;
    instance = nullptr;
    delete client;
}

HttpClient::HttpClient() : shared_(std::make_shared<Shared>())
{
    shared_->client = this;
    // The queue is created before the exit hook is registered, so the hook runs before the queue is
    // destroyed: a worker still transferring at exit never posts into a destroyed queue. The hook
    // stops every worker and joins it, so none is still inside libcurl or its libraries while the
    // process tears down what they use.
    EngineThreadQueue::getInstance();
    WorkerThreads::get();
    static const bool exitHookSet = std::atexit([] { WorkerThreads::get().stopAll(kExitWait); }) == 0;
    (void)exitHookSet;
}

HttpClient::~HttpClient() { shutdown(); }

void HttpClient::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping.store(true);
        shared_->jobs.clear();
    }
    shared_->wake.notify_all();
    // The worker aborts its transfer at curl's next progress check and ends by itself; it holds
    // its own share of the state, so nothing here has to wait for it.

    shared_->client = nullptr;
    auto sent = std::move(shared_->sent);
    shared_->sent.clear();
    for (auto& entry : sent) {
        dropRequest(entry.second);
        entry.second->release();
    }
}

void HttpClient::setTimeoutForConnect(int seconds) { connectTimeout_ = seconds; }

void HttpClient::setTimeoutForRead(int seconds) { readTimeout_ = seconds; }

void HttpClient::send(HttpRequest* request)
{
    if (!request) return;
    request->retain();
    Job job;
    job.id = shared_->nextId++;
    job.url = request->getUrl();
    job.maxBodySize = request->getMaxBodySize();
    job.connectTimeout = connectTimeout_;
    job.readTimeout = readTimeout_;
    job.bodyProcessor = request->getBodyProcessor();
    shared_->sent.emplace(job.id, request);
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->jobs.push_back(std::move(job));
    }
    shared_->wake.notify_one();
    if (!workerStarted_) {
        workerStarted_ = true;
        WorkerThreads::get().start(shared_, workerLoop);
    }
}

size_t HttpClient::getPendingCount() const { return shared_->sent.size(); }

void HttpClient::completeRequest(HttpClient* client, HttpRequest* request, HttpResponse* response)
{
    request->complete(client, response);
}

void HttpClient::dropRequest(HttpRequest* request) { request->dropCallback(); }

}  // namespace engine
