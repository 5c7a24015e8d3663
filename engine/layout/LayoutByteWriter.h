// Appends the basic values of a layout file to a byte buffer, in the shortest form the format
// allows (the same choice the layout editor makes, so output matches its files byte for byte).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class LayoutByteWriter {
public:
    // Largest values the gamma code carries in 63 bits; the writer refuses anything beyond.
    static constexpr uint32_t kMaxUInt = 0xFFFFFFFEu;
    static constexpr int32_t kMinSInt = -0x7FFFFFFF;
    static constexpr size_t kMaxStringBytes = 0xFFFF;

    explicit LayoutByteWriter(std::vector<uint8_t>& out) : out_(out) {}

    void writeByte(uint8_t value) { out_.push_back(value); }
    void writeBool(bool value) { out_.push_back(value ? 1 : 0); }
    void writeBytes(const uint8_t* bytes, size_t count) { out_.insert(out_.end(), bytes, bytes + count); }
    // value <= kMaxUInt
    void writeUInt(uint32_t value);
    // value >= kMinSInt
    void writeSInt(int32_t value);
    void writeFloat(float value);
    // value.size() <= kMaxStringBytes
    void writeString(const std::string& value);

private:
    void writeGamma(uint64_t number);

    std::vector<uint8_t>& out_;
};

}  // namespace engine
