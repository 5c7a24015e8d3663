#include "engine/layout/LayoutByteWriter.h"

#include <cmath>
#include <cstring>

namespace engine {

void LayoutByteWriter::writeGamma(uint64_t number)
{
    unsigned length = 0;  // floor(log2(number))
    while ((number >> (length + 1)) != 0) ++length;
    // length zero bits, then the length+1 bits of number from the top; least significant bit
    // of each byte first.
    const unsigned totalBits = 2 * length + 1;
    const size_t start = out_.size();
    out_.resize(start + (totalBits + 7) / 8, 0);
    for (unsigned i = 0; i <= length; ++i) {
        unsigned position = length + i;
        if ((number >> (length - i)) & 1) out_[start + position / 8] |= uint8_t(1u << (position % 8));
    }
}

void LayoutByteWriter::writeUInt(uint32_t value) { writeGamma(uint64_t(value) + 1); }

void LayoutByteWriter::writeSInt(int32_t value)
{
    int64_t wide = value;
    writeGamma(wide >= 0 ? uint64_t(2 * wide + 1) : uint64_t(-2 * wide));
}

void LayoutByteWriter::writeFloat(float value)
{
    if (value == 0.0f) {
        writeByte(0);  // also -0.0
    } else if (value == 1.0f) {
        writeByte(1);
    } else if (value == -1.0f) {
        writeByte(2);
    } else if (value == 0.5f) {
        writeByte(3);
    } else if (value > -2147483648.0f && value < 2147483648.0f
               && static_cast<float>(static_cast<int32_t>(value)) == value) {
        writeByte(4);
        writeSInt(static_cast<int32_t>(value));
    } else {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        writeByte(5);
        for (int shift = 0; shift < 32; shift += 8) writeByte(uint8_t(bits >> shift));
    }
}

void LayoutByteWriter::writeString(const std::string& value)
{
    writeByte(uint8_t(value.size() >> 8));
    writeByte(uint8_t(value.size()));
    writeBytes(reinterpret_cast<const uint8_t*>(value.data()), value.size());
}

}  // namespace engine
