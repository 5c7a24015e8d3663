// Fuzz target: the house-advert list and the banner built from it, with the pictures it names.
// The input is the list, then the bodies the server answers the picture requests with, in the
// order they are asked for, separated by form feeds (0x0C); an empty body, or none, is a 404.
//
// The server is the process boundary, so this program brings its own HttpClient in place of the
// engine's (whose object file is then never linked): it answers every request from the input
// instead of the network, and otherwise behaves as the real one does: the body cap fails a larger
// answer, the body processor runs before the completion, and the completion comes on the engine
// thread's queue, never inside send. Every button of the finished banner is tapped.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ads/CMyKoukoku.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/base/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Scene.h"

namespace {

constexpr size_t kParts = 1 + CMyKoukoku::kMaxItems;
constexpr const char* kListUrl = "http://127.0.0.1/ad/adandroid.txt";

// What the server answers: the list first, then one body per picture request in order.
std::vector<std::string> answers;
size_t nextAnswer = 0;

}  // namespace

namespace engine {

struct HttpClient::Shared {
    size_t inFlight = 0;
};

HttpClient* HttpClient::getInstance()
{
    static HttpClient* instance = new HttpClient();
    return instance;
}

void HttpClient::destroyInstance() {}

HttpClient::HttpClient() : shared_(std::make_shared<Shared>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::setTimeoutForConnect(int seconds) { connectTimeout_ = seconds; }

void HttpClient::setTimeoutForRead(int seconds) { readTimeout_ = seconds; }

size_t HttpClient::getPendingCount() const { return shared_->inFlight; }

void HttpClient::shutdown() {}

void HttpClient::completeRequest(HttpClient* client, HttpRequest* request, HttpResponse* response)
{
    request->complete(client, response);
}

void HttpClient::dropRequest(HttpRequest* request) { request->dropCallback(); }

void HttpClient::send(HttpRequest* request)
{
    if (!request) return;
    request->retain();
    ++shared_->inFlight;
    const std::string body = nextAnswer < answers.size() ? answers[nextAnswer] : std::string();
    ++nextAnswer;
    auto* response = new HttpResponse(request);
    if (body.empty()) {
        response->setResponseCode(404);
        response->setErrorBuffer("HTTP status 404");
    } else if (body.size() > request->getMaxBodySize()) {
        response->setResponseCode(200);
        response->setErrorBuffer("body larger than " + std::to_string(request->getMaxBodySize()) + " bytes");
    } else {
        response->setResponseCode(200);
        response->setSucceed(true);
        response->setBody(std::vector<char>(body.begin(), body.end()));
        if (request->getBodyProcessor()) request->getBodyProcessor()(response->getBody());
    }
    EngineThreadQueue::getInstance().post([this, request, response] {
        --shared_->inFlight;
        completeRequest(this, request, response);
        response->release();
        request->release();
    });
}

}  // namespace engine

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    engine::FileUtils::getInstance().setSearchPaths({std::string(PROJECT_SOURCE_DIR) + "/assets/pictures"});
    engine::Director::getInstance().runWithScene(engine::Scene::create());
    engine::Director::getInstance().mainLoopStep(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::quietLog();
    answers = fuzzsupport::split(data, size, '\f', kParts);
    nextAnswer = 0;

    CMyKoukoku* banner = CMyKoukoku::createWithUrl(kListUrl, 0);
    banner->retain();
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (scene) scene->addChild(banner);
    // Each completion may send the next request; the queue runs until the banner is done.
    while (engine::EngineThreadQueue::getInstance().runPending() > 0) {}
    for (engine::Node* child : std::vector<engine::Node*>(banner->getChildren().begin(), banner->getChildren().end())) {
        if (auto* button = dynamic_cast<engine::ControlButton*>(child))
            banner->touchUpInsideAction(button, int(engine::Control::EventType::TouchUpInside));
    }
    banner->removeRetain();
    banner->removeFromParent();
    banner->release();
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}
