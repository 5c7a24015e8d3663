// The Language Server Protocol's framing over a pair of streams: each message is a header block
// ("Content-Length: N", other headers ignored, a blank line) and N bytes of JSON. Input is read
// from a file descriptor with a time limit, so the server can wait for the next message and for
// its own timers at once.
#pragma once

#include <iosfwd>
#include <string>

namespace storylsp {

class MessageChannel {
public:
    enum class Read {
        Message,    // `body` holds one message's bytes
        Malformed,  // a header block without a usable Content-Length; it was skipped
        Timeout,
        Closed,  // the input ended
    };

    MessageChannel(int input, std::ostream& output) : input_(input), output_(output) {}

    // Waits up to timeoutMs (negative: without limit) for the next message.
    Read next(int timeoutMs, std::string& body);
    void send(const std::string& body);

private:
    // One message from what has been read; false when more input is needed.
    bool frame(std::string& body, bool& malformed);

    int input_;
    std::ostream& output_;
    std::string buffer_;
    bool closed_ = false;
};

}  // namespace storylsp
