#include "lsp/MessageChannel.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ostream>

namespace storylsp {
namespace {

// Far more than any story file an editor sends; a larger length is taken as a broken header.
constexpr size_t kMaxBody = size_t{256} << 20;

bool startsWithIgnoringCase(const std::string& text, size_t at, const std::string& prefix)
{
    if (text.size() - at < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool MessageChannel::frame(std::string& body, bool& malformed)
{
    malformed = false;
    const size_t end = buffer_.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    size_t length = 0;
    bool haveLength = false;
    for (size_t line = 0; line < end;) {
        size_t next = buffer_.find("\r\n", line);
        if (next == std::string::npos || next > end) next = end;
        const std::string header = "content-length:";
        if (startsWithIgnoringCase(buffer_, line, header)) {
            const std::string value = buffer_.substr(line + header.size(), next - line - header.size());
            char* stop = nullptr;
            const unsigned long long parsed = std::strtoull(value.c_str(), &stop, 10);
            while (stop && *stop == ' ') ++stop;
            haveLength =
                value.find_first_of("0123456789") != std::string::npos && stop && *stop == '\0' && parsed <= kMaxBody;
            length = size_t(parsed);
        }
        line = next + 2;
    }
    if (!haveLength) {
        buffer_.erase(0, end + 4);
        malformed = true;
        return true;
    }
    if (buffer_.size() < end + 4 + length) return false;
    body = buffer_.substr(end + 4, length);
    buffer_.erase(0, end + 4 + length);
    return true;
}

MessageChannel::Read MessageChannel::next(int timeoutMs, std::string& body)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        bool malformed = false;
        if (frame(body, malformed)) return malformed ? Read::Malformed : Read::Message;
        if (closed_) return Read::Closed;
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return Read::Timeout;
            wait = int(left);
        }
        pollfd watched{input_, POLLIN, 0};
        const int ready = poll(&watched, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return Read::Timeout;
        char chunk[65536];
        const ssize_t got = read(input_, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) {
            closed_ = true;
            continue;
        }
        buffer_.append(chunk, size_t(got));
    }
}

void MessageChannel::send(const std::string& body)
{
    output_ << "Content-Length: " << body.size() << "\r\n\r\n" << body;
    output_.flush();
}

}  // namespace storylsp
