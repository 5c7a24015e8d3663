// Writes an Image (straight alpha, top row first) as a PNG file: screenshots of a frame or of a
// render texture.
#pragma once

#include <string>

namespace engine {

class Image;

class PngWriter {
public:
    // False, with a log line naming the file and the reason, when the image is empty or the file
    // cannot be written; a partly written file is removed.
    static bool write(const Image& image, const std::string& path);
};

}  // namespace engine
