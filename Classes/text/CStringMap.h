// A small parser for comma-separated fields and key=value lists, working in its own buffer.
#pragma once

#include <map>
#include <string>

class CStringMap {
public:
    // Size of the work buffer, terminating NUL included.
    static constexpr int kBufferSize = 512;

    CStringMap();
    virtual ~CStringMap();

    // Copies text into the buffer and returns the n-th comma-separated field (from 0), ended at its
    // comma; null when there is no such field. A text longer than kBufferSize - 1 bytes is cut to
    // that length. The pointer stays valid until the next getField.
    char* getField(int n, const char* text);
    // Cuts field at its first "=" (searched up to a line feed) and returns the part after it; null
    // when there is none.
    char* splitFieldPtr(char* field);
    // Entries of a key=value,key=value text: fields with a non-empty key and an "="; the first entry
    // of a key wins.
    std::map<std::string, std::string> getMap(std::string text);

private:
    char buffer[kBufferSize];
};
