// The outcome of one HttpRequest, handed to its callback on the engine thread.
//
// Succeeded means the transfer finished and the server answered with a 2xx status. Otherwise the
// error text says why: curl's message, "HTTP status <code>", or "body larger than <cap> bytes".
// The status code is the last one the server sent (0 when none arrived).
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpRequest;

class HttpResponse : public Ref {
public:
    // Retains the request for the response's lifetime.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return request_; }
    bool isSucceed() const { return succeeded_; }
    long getResponseCode() const { return responseCode_; }
    std::vector<char>* getResponseData() { return &body_; }
    const std::vector<char>& getBody() const { return body_; }
    const std::string& getErrorBuffer() const { return errorText_; }

    void setSucceed(bool succeeded) { succeeded_ = succeeded; }
    void setResponseCode(long code) { responseCode_ = code; }
    void setBody(std::vector<char> body) { body_ = std::move(body); }
    void setErrorBuffer(const std::string& text) { errorText_ = text; }

private:
    HttpRequest* request_;  // retained
    bool succeeded_ = false;
    long responseCode_ = 0;
    std::vector<char> body_;
    std::string errorText_;
};

}  // namespace engine
