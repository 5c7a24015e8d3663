// Writes a LayoutDocument as a published layout file in the document's version. Values take the
// shortest form the format allows, and the string cache keeps the document's own order when it
// has one, so a document read from an editor file is written back byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/layout/LayoutDocument.h"

namespace engine {

class LayoutWriter {
public:
    // Replaces out with the file. A document its version cannot hold (a sequence in a version-1
    // file, a value of the wrong shape for its type, a string over 65535 bytes, ...) is refused:
    // false, out untouched, and the reason in *error.
    static bool write(const LayoutDocument& document, std::vector<uint8_t>& out, std::string* error = nullptr);
};

}  // namespace engine
