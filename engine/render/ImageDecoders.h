// Internal to the render module: the decoders behind Image, one per picture format, and the size
// checks they share. The build chooses the file that implements the decoders (libpng and libjpeg
// on the desktop). Each refuses, with the reason in `reason`, a damaged picture and one whose
// size usableSize rejects, before it allocates any pixel memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

bool usableSize(unsigned width, unsigned height, size_t maxPixels);
// The reason for a size usableSize rejects, naming the format.
std::string badSizeReason(const char* format, unsigned width, unsigned height, size_t maxPixels);

// RGBA8, straight alpha, top row first.
bool decodePng(const unsigned char* data, size_t size, size_t maxPixels, std::vector<uint8_t>& pixels, int& width,
               int& height, std::string& reason);
bool decodeJpegInto(const unsigned char* data, size_t size, size_t maxPixels, std::vector<uint8_t>& pixels, int& width,
                    int& height, std::string& reason);

}  // namespace engine
