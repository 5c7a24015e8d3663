#include "text/stringUTF.h"

#include <algorithm>
#include <cstring>

stringUTF::stringUTF() : length(0), charLength(0) {}

stringUTF::stringUTF(const std::string& str) : text(str), length(0), charLength(0) { lenSet(); }

stringUTF::~stringUTF() = default;

void stringUTF::setString(const std::string& str)
{
    text = str;
    lenSet();
}

void stringUTF::setString(const char* str)
{
    text = str ? str : "";
    lenSet();
}

void stringUTF::lenSet()
{
    length = utf8Len(text.c_str());
    charLength = static_cast<int>(std::strlen(text.c_str()));
}

std::string stringUTF::getAllString() const { return text; }

const char* stringUTF::c_str() const { return text.c_str(); }

int stringUTF::getLength() const { return length; }

int stringUTF::getCharLength() const { return charLength; }

stringUTF& stringUTF::operator+(const char* str)
{
    if (str) text += str;
    lenSet();
    return *this;
}

stringUTF& stringUTF::operator+(const std::string& str)
{
    text += str;
    lenSet();
    return *this;
}

stringUTF& stringUTF::operator+(const stringUTF& str)
{
    // Copy first: str may be this object.
    const std::string tail = str.text;
    text += tail;
    lenSet();
    return *this;
}

std::string stringUTF::getString(int start, int count, bool* atEnd) const
{
    bool ended = false;
    std::string result;
    const char* p = setPos(text.c_str(), start);
    if (!p) {
        ended = true;
    } else {
        for (int i = 0; i < count; ++i) {
            int n = nextutf8CharLen(p);
            if (n == 0) {
                ended = true;
                break;
            }
            result.append(p, n);
            p += n;
        }
    }
    if (atEnd) *atEnd = ended;
    return result;
}

int stringUTF::getCRLFCount() const { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

int stringUTF::nextutf8CharLen(const char* p)
{
    if (!p) return 0;
    const unsigned char b = static_cast<unsigned char>(*p);
    int n = 0;
    if (b >= 0x20 && b <= 0x7E) n = 1;
    else if (b >= 0xC0 && b <= 0xDF) n = 2;
    else if (b >= 0xE0 && b <= 0xEF) n = 3;
    else return 0;
    // Following bytes are taken as they are, except the end of the string.
    for (int i = 1; i < n; ++i) {
        if (p[i] == '\0') return 0;
    }
    return n;
}

int stringUTF::utf8Len(const char* p)
{
    int count = 0;
    while (int n = nextutf8CharLen(p)) {
        p += n;
        ++count;
    }
    return count;
}

int stringUTF::utf8ToCharLen(const char* p, int n)
{
    const char* end = setPos(p, n);
    return end ? static_cast<int>(end - p) : 0;
}

const char* stringUTF::setPos(const char* p, int n)
{
    if (!p) return nullptr;
    for (int i = 0; i < n; ++i) {
        int len = nextutf8CharLen(p);
        if (len == 0) return nullptr;
        p += len;
    }
    return p;
}
