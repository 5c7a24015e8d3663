#include "text/CStringMap.h"

#include <cstring>

CStringMap::CStringMap() { buffer[0] = '\0'; }

CStringMap::~CStringMap() = default;

char* CStringMap::getField(int n, const char* text)
{
    if (!text || n < 0) return nullptr;
    size_t size = std::strlen(text);
    if (size > kBufferSize - 1) size = kBufferSize - 1;
    std::memcpy(buffer, text, size);
    buffer[size] = '\0';

    char* field = buffer;
    for (int i = 0; i < n; ++i) {
        char* comma = std::strchr(field, ',');
        if (!comma) return nullptr;
        field = comma + 1;
    }
    if (char* comma = std::strchr(field, ',')) *comma = '\0';
    return field;
}

char* CStringMap::splitFieldPtr(char* field)
{
    if (!field) return nullptr;
    for (char* p = field; *p != '\0' && *p != '\n'; ++p) {
        if (*p == '=') {
            *p = '\0';
            return p + 1;
        }
    }
    return nullptr;
}

std::map<std::string, std::string> CStringMap::getMap(std::string text)
{
    // Works on the string itself rather than the buffer, so a long list is not cut.
    std::map<std::string, std::string> entries;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        size_t end = comma == std::string::npos ? text.size() : comma;
        size_t limit = text.find('\n', start);
        if (limit == std::string::npos || limit > end) limit = end;
        size_t equals = text.find('=', start);
        if (equals != std::string::npos && equals < limit && equals > start) {
            entries.emplace(text.substr(start, equals - start), text.substr(equals + 1, end - equals - 1));
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return entries;
}
