#include "engine/network/HttpRequest.h"

namespace engine {

HttpRequest* HttpRequest::create()
{
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

HttpRequest::~HttpRequest() { dropCallback(); }

void HttpRequest::setResponseCallback(Ref* target, Callback callback)
{
    assignRetained(target_, target);
    callback_ = std::move(callback);
}

void HttpRequest::complete(HttpClient* client, HttpResponse* response)
{
    // Moved out first: the callback may set a new callback on this request or send it again.
    Callback callback = std::move(callback_);
    callback_ = nullptr;
    Ref* target = target_;
    target_ = nullptr;
    if (callback) callback(client, response);
    if (target) target->release();
}

void HttpRequest::dropCallback()
{
    callback_ = nullptr;
    if (target_) {
        Ref* target = target_;
        target_ = nullptr;
        target->release();
    }
}

}  // namespace engine
