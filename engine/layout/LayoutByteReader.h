// Reads the basic values of a layout file (BYTE, BOOLEAN, gamma-coded UINT and SINT, tagged FLOAT,
// length-prefixed STRING) from a bounded buffer. Never reads past the end: the first failure is
// kept with its byte offset and every later read fails too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class LayoutByteReader {
public:
    LayoutByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t offset() const { return offset_; }
    size_t remaining() const { return size_ - offset_; }
    bool atEnd() const { return offset_ == size_; }

    bool readByte(uint8_t& value);
    bool readBool(bool& value);
    bool readBytes(size_t count, const uint8_t*& bytes);
    bool readUInt(uint32_t& value);
    bool readSInt(int32_t& value);
    bool readFloat(float& value);
    bool readString(std::string& value);

    // Records a failure at the given offset unless one is recorded already; always returns false.
    bool fail(size_t offset, std::string reason);
    bool failed() const { return failed_; }
    size_t errorOffset() const { return errorOffset_; }
    const std::string& error() const { return error_; }

private:
    // The gamma number n (1 <= n < 2^32) of a UINT or SINT; a code with more than 31 leading zero
    // bits is refused as corrupt.
    bool readGamma(uint64_t& number);

    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
    bool failed_ = false;
    size_t errorOffset_ = 0;
    std::string error_;
};

}  // namespace engine
