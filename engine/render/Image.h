// A decoded picture: RGBA8 pixels with straight (not premultiplied) alpha, top row first.
//
// Pictures also arrive from the network, so decoding trusts nothing: a damaged, truncated,
// unknown or oversized picture is refused with one log line naming its source and the reason,
// and the Image stays empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image {
public:
    // Pictures wider or taller than this are refused before any pixel memory is allocated.
    static constexpr int kMaxSide = 4096;

    static constexpr size_t kMaxPixels = size_t(kMaxSide) * kMaxSide;
    // Decodes PNG or JPEG (told apart by their signatures). `source` names the picture in the log
    // line (a file name, an address). A picture of more than maxPixels pixels is refused, like an
    // oversized one, before any pixel memory is allocated. On failure the Image is left empty and
    // false is returned. Safe on any thread for distinct Images.
    bool initWithImageData(const unsigned char* data, size_t size, const std::string& source,
                           size_t maxPixels = kMaxPixels);
    // Reads the file through FileUtils' search paths, then decodes it as above.
    bool initWithImageFile(const std::string& fileName);
    // Takes pixels already decoded (RGBA8, straight alpha, top row first).
    bool initWithRawData(std::vector<uint8_t> rgba, int width, int height, const std::string& source);

    bool isEmpty() const { return pixels_.empty(); }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    // Moves the pixels out; the Image is empty afterwards.
    std::vector<uint8_t> takePixels();

private:
    void clear();

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;  // width_ * height_ * 4 bytes, or empty
};

}  // namespace engine
