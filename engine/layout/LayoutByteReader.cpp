#include "engine/layout/LayoutByteReader.h"

#include <cstring>

namespace engine {
namespace {
// The editor's writer works on C ints, so no real file has a longer code.
constexpr unsigned kMaxGammaZeros = 31;
}  // namespace

bool LayoutByteReader::fail(size_t offset, std::string reason)
{
    if (!failed_) {
        failed_ = true;
        errorOffset_ = offset;
        error_ = std::move(reason);
    }
    return false;
}

bool LayoutByteReader::readByte(uint8_t& value)
{
    if (failed_) return false;
    if (offset_ >= size_) return fail(offset_, "data ends inside a value");
    value = data_[offset_++];
    return true;
}

bool LayoutByteReader::readBool(bool& value)
{
    uint8_t byte = 0;
    if (!readByte(byte)) return false;
    value = byte != 0;
    return true;
}

bool LayoutByteReader::readBytes(size_t count, const uint8_t*& bytes)
{
    if (failed_) return false;
    if (count > size_ - offset_) return fail(offset_, "data ends inside a value");
    bytes = data_ + offset_;
    offset_ += count;
    return true;
}

bool LayoutByteReader::readGamma(uint64_t& number)
{
    if (failed_) return false;
    const size_t start = offset_;
    size_t byte = offset_;
    unsigned bit = 0;
    unsigned zeros = 0;
    // Bits go least significant first within each byte.
    for (;;) {
        if (byte >= size_) return fail(start, "data ends inside an integer");
        if ((data_[byte] >> bit) & 1) break;
        if (++zeros > kMaxGammaZeros) return fail(start, "integer code too long (more than 31 leading zero bits)");
        if (++bit == 8) {
            bit = 0;
            ++byte;
        }
    }
    uint64_t n = 1;
    for (unsigned i = 0; i < zeros; ++i) {
        if (++bit == 8) {
            bit = 0;
            ++byte;
        }
        if (byte >= size_) return fail(start, "data ends inside an integer");
        n = (n << 1) | ((data_[byte] >> bit) & 1);
    }
    // The last bit read sits at `bit` of `byte`; the next value starts at the following byte.
    offset_ = byte + 1;
    number = n;
    return true;
}

bool LayoutByteReader::readUInt(uint32_t& value)
{
    uint64_t n = 0;
    if (!readGamma(n)) return false;
    value = static_cast<uint32_t>(n - 1);
    return true;
}

bool LayoutByteReader::readSInt(int32_t& value)
{
    uint64_t n = 0;
    if (!readGamma(n)) return false;
    value = (n & 1) ? static_cast<int32_t>((n - 1) / 2) : -static_cast<int32_t>(n / 2);
    return true;
}

bool LayoutByteReader::readFloat(float& value)
{
    const size_t start = offset_;
    uint8_t tag = 0;
    if (!readByte(tag)) return false;
    switch (tag) {
    case 0:
        value = 0.0f;
        return true;
    case 1:
        value = 1.0f;
        return true;
    case 2:
        value = -1.0f;
        return true;
    case 3:
        value = 0.5f;
        return true;
    case 4: {
        int32_t whole = 0;
        if (!readSInt(whole)) return false;
        value = static_cast<float>(whole);
        return true;
    }
    case 5: {
        const uint8_t* bytes = nullptr;
        if (remaining() < 4) return fail(start, "data ends inside a float");
        readBytes(4, bytes);
        uint32_t bits =
            uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    default:
        return fail(start, "unknown float tag " + std::to_string(tag));
    }
}

bool LayoutByteReader::readString(std::string& value)
{
    const size_t start = offset_;
    const uint8_t* header = nullptr;
    if (!readBytes(2, header)) return false;
    size_t length = size_t(header[0]) << 8 | header[1];
    if (length > size_ - offset_) {
        return fail(start, "string of " + std::to_string(length) + " bytes runs past the end");
    }
    value.assign(reinterpret_cast<const char*>(data_ + offset_), length);
    offset_ += length;
    return true;
}

}  // namespace engine
