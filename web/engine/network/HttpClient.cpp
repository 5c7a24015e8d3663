// The HTTP client in a browser page: each request is the page's fetch, which the browser runs
// off the page's thread, and whose outcome comes back as a call into the module between frames.
// The completion is then posted to the engine thread's queue, so it runs at the next main-loop
// step as on the desktop. The body processor runs there too, just before the completion: the
// page has one thread.
#include "engine/network/HttpClient.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/EngineThreadQueue.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace engine {

namespace {

HttpClient* instance = nullptr;

// Starts a fetch; the page calls storyHttpDone(id, ...) when it ends, unless it was dropped.
EM_JS(void, jsFetch, (int id, const char* url, int maxBody, int connectSeconds, int readSeconds),
      { storyNet.fetch(id, UTF8ToString(url), maxBody, connectSeconds, readSeconds); });

EM_JS(void, jsFetchAbortAll, (), {
    if (globalThis.storyNet) storyNet.abortAll();
});

}  // namespace

struct HttpClient::Shared {
    HttpClient* client = nullptr;
    std::unordered_map<uint64_t, HttpRequest*> sent;  // each retained until completed or dropped
    uint64_t nextId = 1;

    void deliver(uint64_t id, bool succeeded, long code, std::vector<char> body, const std::string& errorText)
    {
        if (!client) return;
        auto found = sent.find(id);
        if (found == sent.end()) return;
        HttpRequest* request = found->second;
        sent.erase(found);
        if (succeeded && request->getBodyProcessor()) request->getBodyProcessor()(body);
        auto* response = new HttpResponse(request);
        response->setSucceed(succeeded);
        response->setResponseCode(code);
        response->setBody(std::move(body));
        response->setErrorBuffer(errorText);
        completeRequest(client, request, response);
        response->release();
        request->release();
    }
};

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

namespace {
// The live client's state, for the page's reports.
std::weak_ptr<HttpClient::Shared> liveShared;
}  // namespace

HttpClient::HttpClient() : shared_(std::make_shared<Shared>())
{
    shared_->client = this;
    liveShared = shared_;
}

HttpClient::~HttpClient() { shutdown(); }

void HttpClient::shutdown()
{
    jsFetchAbortAll();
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
    const uint64_t id = shared_->nextId++;
    shared_->sent.emplace(id, request);
    const size_t cap = request->getMaxBodySize();
    jsFetch(int(id), request->getUrl().c_str(), int(cap > 0x7fffffff ? 0x7fffffff : cap), connectTimeout_,
            readTimeout_);
}

size_t HttpClient::getPendingCount() const { return shared_->sent.size(); }

void HttpClient::completeRequest(HttpClient* client, HttpRequest* request, HttpResponse* response)
{
    request->complete(client, response);
}

void HttpClient::dropRequest(HttpRequest* request) { request->dropCallback(); }

}  // namespace engine

// The page's report of a fetch: `succeeded` for a 2xx answer whose body fits; the body (owned by
// the caller) is copied.
extern "C" EMSCRIPTEN_KEEPALIVE void storyHttpDone(int id, int succeeded, int code, const char* body, int length,
                                                   const char* errorText)
{
    std::shared_ptr<engine::HttpClient::Shared> shared = engine::liveShared.lock();
    if (!shared) return;
    std::vector<char> bytes(body, body + (length > 0 ? length : 0));
    std::string error = errorText ? errorText : "";
    engine::EngineThreadQueue::getInstance().post(
        [shared, id, succeeded, code, bytes = std::move(bytes), error]() mutable {
            shared->deliver(uint64_t(id), succeeded != 0, code, std::move(bytes), error);
        });
}
