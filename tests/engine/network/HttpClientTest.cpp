#include "engine/network/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "support/EngineQueuePump.h"
#include "support/LoadedLibraries.h"
#include "support/LocalHttpServer.h"

using engine::EngineThreadQueue;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

namespace {

// Records whether it is still alive, so a test can see when the last reference went.
class Watched : public engine::Ref {
public:
    explicit Watched(bool* destroyed) : destroyed_(destroyed) {}
    ~Watched() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

struct Received {
    int calls = 0;
    bool succeeded = false;
    long status = -1;
    std::string body;
    std::string error;
    std::string tag;
    std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        HttpClient::destroyInstance();
        EngineThreadQueue::getInstance().runPending();
        engine::AutoreleasePool::getInstance().drain();
    }

    HttpRequest* get(const std::string& url, Received& into, size_t cap = HttpRequest::kListBodyLimit,
                     engine::Ref* target = nullptr)
    {
        HttpRequest* request = HttpRequest::create();
        request->setUrl(url);
        request->setTag("tag:" + url);
        request->setMaxBodySize(cap);
        request->setResponseCallback(target, [&into](HttpClient*, HttpResponse* response) {
            ++into.calls;
            into.succeeded = response->isSucceed();
            into.status = response->getResponseCode();
            into.body.assign(response->getBody().begin(), response->getBody().end());
            into.error = response->getErrorBuffer();
            into.tag = response->getHttpRequest()->getTag();
            into.thread = std::this_thread::get_id();
        });
        HttpClient::getInstance()->send(request);
        return request;
    }

    Received fetch(const std::string& url, size_t cap = HttpRequest::kListBodyLimit)
    {
        Received received;
        get(url, received, cap);
        EXPECT_TRUE(testsupport::pumpEngineQueueUntil([&] { return received.calls > 0; })) << url;
        return received;
    }

    testsupport::LocalHttpServer server_;
};

bool curlLoaded() { return testsupport::isLibraryLoaded("libcurl"); }

TEST_F(HttpClientTest, LibcurlIsLoadedByTheFirstRequestNotBefore)
{
    ASSERT_TRUE(server_.isRunning());
    server_.route("/ok", 200, "hello");
    HttpClient::getInstance();
    EXPECT_FALSE(curlLoaded()) << "a client alone loads nothing";
    const Received received = fetch(server_.url("/ok"));
    EXPECT_TRUE(received.succeeded) << received.error;
    EXPECT_EQ(received.body, "hello");
    EXPECT_TRUE(curlLoaded());
}

TEST_F(HttpClientTest, ResponsesCarryStatusBodyAndErrorText)
{
    ASSERT_TRUE(server_.isRunning());
    const std::string mebibyte(HttpRequest::kListBodyLimit, 'x');
    server_.route("/ok", 200, "hello");
    server_.route("/missing", 404, "nothing here");
    server_.redirect("/moved", server_.url("/ok"));
    server_.redirect("/to-file", "file:///etc/hostname");
    server_.redirect("/to-ftp", "ftp://127.0.0.1:" + std::to_string(server_.port()) + "/ok");
    server_.route("/exact", 200, mebibyte);
    server_.route("/big", 200, mebibyte + "y");
    server_.routeWithoutLength("/big-unsized", mebibyte + "y");
    server_.route("/picture", 200, std::string(3 << 20, 'p'));

    struct Case {
        std::string url;
        size_t cap;
        bool succeeded;
        long status;
        std::string body;   // compared when the request succeeded
        std::string error;  // a fragment of the error text; empty: no error text at all
    };
    const std::string refused = "http://127.0.0.1:" + std::to_string([] {
                                    testsupport::LocalHttpServer gone;  // its port is closed again at once
                                    return gone.port();
                                }());
    const Case cases[] = {
        {server_.url("/ok"), HttpRequest::kListBodyLimit, true, 200, "hello", ""},
        {server_.url("/missing"), HttpRequest::kListBodyLimit, false, 404, "", "HTTP status 404"},
        {server_.url("/moved"), HttpRequest::kListBodyLimit, true, 200, "hello", ""},
        {server_.url("/to-file"), HttpRequest::kListBodyLimit, false, 302, "", "file"},
        {server_.url("/to-ftp"), HttpRequest::kListBodyLimit, false, 302, "", "ftp"},
        {"file:///etc/hostname", HttpRequest::kListBodyLimit, false, 0, "", "file"},
        {server_.url("/exact"), HttpRequest::kListBodyLimit, true, 200, mebibyte, ""},
        {server_.url("/big"), HttpRequest::kListBodyLimit, false, 200, "", "body larger than 1048576 bytes"},
        {server_.url("/big-unsized"), HttpRequest::kListBodyLimit, false, 200, "", "body larger than 1048576 bytes"},
        {server_.url("/picture"), HttpRequest::kListBodyLimit, false, 200, "", "body larger than 1048576 bytes"},
        {server_.url("/picture"), HttpRequest::kImageBodyLimit, true, 200, std::string(3 << 20, 'p'), ""},
        {refused, HttpRequest::kListBodyLimit, false, 0, "", "onnect"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.url + " cap " + std::to_string(test.cap));
        Received received = fetch(test.url, test.cap);
        EXPECT_EQ(received.calls, 1);
        EXPECT_EQ(received.succeeded, test.succeeded);
        EXPECT_EQ(received.status, test.status);
        if (test.succeeded) {
            EXPECT_TRUE(received.body == test.body);
        }
        if (test.error.empty()) {
            EXPECT_EQ(received.error, "");
        } else {
            EXPECT_NE(received.error.find(test.error), std::string::npos) << received.error;
        }
        EXPECT_EQ(received.tag, "tag:" + test.url);
    }
    // Refused redirects were never followed.
    EXPECT_EQ(server_.requestCount("/ok"), 2u);
}

TEST_F(HttpClientTest, CompletionRunsOnTheEngineThreadAtTheNextStepOnly)
{
    server_.route("/ok", 200, "hello");
    Received received;
    get(server_.url("/ok"), received);
    EXPECT_EQ(HttpClient::getInstance()->getPendingCount(), 1u);

    // The worker has finished and posted; nothing runs until the engine thread's next step.
    ASSERT_TRUE(testsupport::waitUntil([] { return EngineThreadQueue::getInstance().pendingCount() > 0; }));
    EXPECT_EQ(received.calls, 0);
    EngineThreadQueue::getInstance().runPending();
    EXPECT_EQ(received.calls, 1);
    EXPECT_EQ(received.thread, std::this_thread::get_id());
    EXPECT_EQ(received.body, "hello");
    EXPECT_EQ(HttpClient::getInstance()->getPendingCount(), 0u);
}

TEST_F(HttpClientTest, BodyProcessorRunsOnTheWorkerBeforeTheCompletionAndOnlyOnSuccess)
{
    server_.route("/ok", 200, "hello");
    server_.route("/gone", 404, "missing");
    for (const char* path : {"/ok", "/gone"}) {
        SCOPED_TRACE(path);
        struct Seen {
            std::string body;
            std::thread::id thread;
            int calls = 0;
        };
        auto seen = std::make_shared<Seen>();
        HttpRequest* processed = HttpRequest::create();
        processed->setUrl(server_.url(path));
        processed->setBodyProcessor([seen](const std::vector<char>& body) {
            seen->body.assign(body.begin(), body.end());
            seen->thread = std::this_thread::get_id();
            ++seen->calls;
        });
        int completions = 0;
        int processorCallsAtCompletion = -1;
        processed->setResponseCallback(nullptr, [&](HttpClient*, HttpResponse*) {
            ++completions;
            processorCallsAtCompletion = seen->calls;
        });
        HttpClient::getInstance()->send(processed);
        ASSERT_TRUE(testsupport::pumpEngineQueueUntil([&] { return completions > 0; }));
        const bool ok = std::string(path) == "/ok";
        EXPECT_EQ(processorCallsAtCompletion, ok ? 1 : 0);
        if (ok) {
            EXPECT_EQ(seen->body, "hello");
            EXPECT_NE(seen->thread, std::this_thread::get_id()) << "the processor runs on the worker";
        }
    }
}

TEST_F(HttpClientTest, RequestAndTargetLiveUntilTheCompletionHasRun)
{
    server_.route("/ok", 200, "hello");
    server_.hold("/ok");
    bool targetGone = false;
    auto* target = new Watched(&targetGone);
    Received received;
    bool targetAliveInCallback = false;
    HttpRequest* request = get(server_.url("/ok"), received, HttpRequest::kListBodyLimit, target);
    // Wrap the recording callback to look at the target from inside the completion.
    auto record = [&received, &targetGone, &targetAliveInCallback](HttpClient*, HttpResponse* response) {
        targetAliveInCallback = !targetGone;
        ++received.calls;
        received.succeeded = response->isSucceed();
    };
    request->setResponseCallback(target, record);

    // The owner lets go of both while the transfer is held on the server.
    target->release();
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_FALSE(targetGone);
    EXPECT_EQ(request->getReferenceCount(), 1u);  // only the client's

    server_.release("/ok");
    ASSERT_TRUE(testsupport::pumpEngineQueueUntil([&] { return received.calls > 0; }));
    EXPECT_TRUE(received.succeeded);
    EXPECT_TRUE(targetAliveInCallback);
    EXPECT_TRUE(targetGone);
}

TEST_F(HttpClientTest, ShutdownWithATransferInFlightReturnsAndNeverDelivers)
{
    server_.route("/slow", 200, "late");
    server_.hold("/slow");
    server_.route("/ok", 200, "hello");
    bool targetGone = false;
    auto* target = new Watched(&targetGone);
    Received slow;
    Received queued;
    get(server_.url("/slow"), slow, HttpRequest::kListBodyLimit, target);
    get(server_.url("/ok"), queued);
    target->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.requestCount("/slow") == 1; }));

    HttpClient::destroyInstance();
    // Requests not completed are dropped at once, their targets let go without a callback.
    EXPECT_TRUE(targetGone);

    // The worker gives up on the held answer and closes its connection.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.hungUpCount("/slow") == 1; }));
    server_.release("/slow");
    EngineThreadQueue::getInstance().runPending();
    EXPECT_EQ(EngineThreadQueue::getInstance().pendingCount(), 0u);
    EXPECT_EQ(slow.calls, 0);
    EXPECT_EQ(queued.calls, 0);
    EXPECT_EQ(server_.answeredCount("/slow"), 0u);
    EXPECT_EQ(server_.requestCount("/ok"), 0u);

    // A new client starts afresh.
    Received again = fetch(server_.url("/ok"));
    EXPECT_TRUE(again.succeeded);
    EXPECT_EQ(again.body, "hello");
    EXPECT_EQ(slow.calls, 0);
}

// The process exits right after its client let go of a worker in the middle of a transfer. Every
// worker has ended, its thread-exit clean-up included, before exit hooks registered ahead of the
// client run: a worker still ending then raced the process's teardown (LeakSanitizer reported the
// worker's OpenSSL error state, freed by that clean-up, at random).
TEST_F(HttpClientTest, AWorkerLetGoJustBeforeExitHasEndedBeforeEarlierExitHooksRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    server_.route("/ok", 200, "hello");
    server_.route("/slow", 200, "late");
    server_.hold("/slow");
    EXPECT_EXIT(
        {
            static std::atomic<bool> workerEnded{false};
            // Registered before the client exists, so it runs after the client's exit hook.
            std::atexit([] { std::_Exit(workerEnded.load() ? 0 : 3); });
            struct EndMarker {
                ~EndMarker() { workerEnded.store(true); }
            };
            HttpRequest* marking = HttpRequest::create();
            marking->setUrl(server_.url("/ok"));
            marking->setBodyProcessor([](const std::vector<char>&) { static thread_local EndMarker marker; });
            bool done = false;
            marking->setResponseCallback(nullptr, [&done](HttpClient*, HttpResponse*) { done = true; });
            HttpClient::getInstance()->send(marking);
            if (!testsupport::pumpEngineQueueUntil([&] { return done; })) std::_Exit(4);
            Received slow;
            get(server_.url("/slow"), slow);
            if (!testsupport::waitUntil([&] { return server_.requestCount("/slow") == 1; })) std::_Exit(5);
            HttpClient::destroyInstance();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The process exits while the worker is still loading libcurl and initialising its TLS library:
// the exit neither crashes in the worker nor hangs. The moment is a race, so a few processes try.
// The request goes to a closed port: no thread of the test's server is left behind by the exit.
TEST_F(HttpClientTest, ExitWhileTheWorkerLoadsLibcurlEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string refused = [] {
        testsupport::LocalHttpServer gone;  // its port is closed again at once
        return gone.url("/ok");
    }();
    for (int attempt = 0; attempt < 8; ++attempt)
        EXPECT_EXIT(
            {
                Received ignored;
                get(refused, ignored);
                // Mapped: the worker is inside its load or the initialisation after it. Looked for
                // without a pause, so that the exit comes as soon as can be.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!testsupport::isLibraryLoaded("libcrypto"))
                    if (std::chrono::steady_clock::now() > giveUp) std::_Exit(4);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
}

}  // namespace
