// One HTTP GET request: its address, a tag for the receiver, the largest body it accepts and the
// function that receives its response.
//
// The target named with the callback is retained from setResponseCallback until the completion has
// run (or the request is dropped), so an object that its owner lets go while its request is in
// flight lives until its response has been handled.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    // Body caps callers choose from: a small text list, a picture.
    static constexpr size_t kListBodyLimit = size_t(1) << 20;
    static constexpr size_t kImageBodyLimit = size_t(4) << 20;

    // Autoreleased; the body cap starts at kListBodyLimit.
    static HttpRequest* create();
    ~HttpRequest() override;

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    // A response whose body grows past this many bytes fails.
    void setMaxBodySize(size_t bytes) { maxBodySize_ = bytes; }
    size_t getMaxBodySize() const { return maxBodySize_; }

    // Runs on the HTTP worker thread with the body of a successful response, before the response
    // is handed to the engine thread: heavy work on the body (decoding a picture) happens there
    // instead of in a frame. It runs concurrently with the engine thread, so it may touch only
    // what it owns (state it shares with the callback through a shared pointer, say); the
    // callback runs after it has returned.
    using BodyProcessor = std::function<void(const std::vector<char>& body)>;
    void setBodyProcessor(BodyProcessor processor) { bodyProcessor_ = std::move(processor); }
    const BodyProcessor& getBodyProcessor() const { return bodyProcessor_; }
    // `target` (may be null) is retained until the completion has run; `callback` runs on the
    // engine thread.
    void setResponseCallback(Ref* target, Callback callback);
    Ref* getTarget() const { return target_; }

private:
    friend class HttpClient;
    HttpRequest() = default;
    // Runs the callback once, then lets the target go.
    void complete(HttpClient* client, HttpResponse* response);
    // Lets the target go without running the callback.
    void dropCallback();

    std::string url_;
    std::string tag_;
    size_t maxBodySize_ = kListBodyLimit;
    Ref* target_ = nullptr;  // retained while set
    Callback callback_;
    BodyProcessor bodyProcessor_;
};

}  // namespace engine
