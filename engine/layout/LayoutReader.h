// Reads a published layout file (".ccbi", versions 1 to 5) into a LayoutDocument. Any fault in
// the bytes stops the read: one log line names the file, the byte offset and the reason, and the
// caller gets nullptr. Every count is checked against the bytes left before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/layout/LayoutDocument.h"

namespace engine {

struct LayoutReadError {
    size_t offset = 0;
    std::string reason;
};

class LayoutReader {
public:
    // Deeper node trees are refused, so a hostile file cannot exhaust the stack.
    static constexpr size_t kMaxDepth = 256;

    // fileName is used for the document and log lines only.
    static std::unique_ptr<LayoutDocument> read(const uint8_t* data, size_t size, const std::string& fileName,
                                                LayoutReadError* error = nullptr);
    static std::unique_ptr<LayoutDocument> read(const std::vector<uint8_t>& data, const std::string& fileName,
                                                LayoutReadError* error = nullptr);
    // Through FileUtils' search paths; a missing file fails like an empty one.
    static std::unique_ptr<LayoutDocument> readFile(const std::string& fileName, LayoutReadError* error = nullptr);
};

}  // namespace engine
