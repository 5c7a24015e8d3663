// Fuzz target: the UTF-8 string over any bytes (text shown to the reader comes from script files).
// The first four bytes choose where to cut (start, count); the rest is the text, NULs and all.
// Besides memory errors it checks what the string promises: a cut is a piece of the text at the
// offset setPos gives, counting stops at the first byte that starts no character, and appending
// a string to itself doubles it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "text/stringUTF.h"

namespace {

void check(bool promise)
{
    if (!promise) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    // Small signed values reach the edges (negative, zero, past the end) most often.
    const int start = int(int8_t(data[0])) * (data[1] & 0x0f);
    const int count = int(int8_t(data[2])) * (data[3] & 0x0f);
    const std::string bytes(reinterpret_cast<const char*>(data + 4), size - 4);

    stringUTF text(bytes);
    const char* c = text.c_str();
    const int length = text.getLength();
    check(text.getCharLength() == int(std::strlen(c)));
    check(length >= 0 && length <= text.getCharLength());
    const int counted = stringUTF::utf8ToCharLen(c, length);
    check(counted <= text.getCharLength());
    if (length > 0) check(counted > 0);

    bool atEnd = false;
    const std::string piece = text.getString(start, count, &atEnd);
    const char* from = stringUTF::setPos(c, start < 0 ? 0 : start);
    if (start >= 0 && from) {
        check(piece.size() <= std::strlen(from));
        check(std::memcmp(piece.data(), from, piece.size()) == 0);
    }
    if (start >= 0 && count >= 0 && start + count <= length) check(!atEnd);
    const std::string whole = text.getString(0, length, &atEnd);
    check(whole.size() == size_t(counted));
    check(whole.compare(0, whole.size(), c, whole.size()) == 0);

    int lineFeeds = 0;
    for (char ch : bytes) lineFeeds += ch == '\n';
    check(text.getCRLFCount() == lineFeeds);

    const std::string before = text.getAllString();
    text + text;
    check(text.getAllString() == before + before);
    text + static_cast<const char*>(nullptr);
    check(text.getAllString() == before + before);
    return 0;
}
