// A UTF-8 string that counts and cuts by characters instead of bytes.
//
// Characters are recognised by their lead byte only: printable ASCII is one byte, 0xC0-0xDF starts a
// two-byte and 0xE0-0xEF a three-byte character. Any other byte (control characters including the
// line feed, 0x7F, continuation bytes, four-byte leads, NUL) is not a character start, and counting
// and cutting stop there.
#pragma once

#include <string>

class stringUTF {
public:
    stringUTF();
    stringUTF(const std::string& str);
    ~stringUTF();

    void setString(const std::string& str);
    void setString(const char* str);
    void lenSet();

    std::string getAllString() const;
    const char* c_str() const;
    int getLength() const;
    int getCharLength() const;

    // Append to this string in place and return it.
    stringUTF& operator+(const char* str);
    stringUTF& operator+(const std::string& str);
    stringUTF& operator+(const stringUTF& str);

    // The characters start .. start + count - 1. *atEnd (if given) becomes true when the text runs
    // out (a non-character byte is met) before start or inside the requested range.
    std::string getString(int start, int count, bool* atEnd) const;
    // Line feeds in the whole text, including those after the counted characters.
    int getCRLFCount() const;

    // Byte length of the character at p by its lead byte, 0 when p is not a character start. A
    // character whose bytes are cut off by the terminating NUL also counts as 0, so nothing here
    // reads past the end of a C string.
    static int nextutf8CharLen(const char* p);
    static int utf8Len(const char* p);
    // Bytes taken by the first n characters; 0 if the text runs out before n characters.
    static int utf8ToCharLen(const char* p, int n);
    // p moved forward by n characters; null if the text runs out first.
    static const char* setPos(const char* p, int n);

private:
    std::string text;
    int length;      // characters counted from the start by the lead-byte rule
    int charLength;  // bytes up to the first NUL
};
