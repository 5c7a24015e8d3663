// Parsed layout files kept between builds, so a screen or panel built again does not read and
// parse its file again. Entries are keyed by the file's resolved path (so a change of search
// folders finds other files) and hold the file's stamp (device, inode, size, change and
// modification times): a file replaced or rewritten since it was parsed is read anew, which is
// what live reload does when it compiles a layout over the old one. A file modified within the
// last seconds before it was read is not kept, since a second write within the file clock's tick
// would leave its stamp as it was. A file that cannot be read is never kept and fails (and is logged) at
// every request, as without the cache. Documents are shared and never changed once read, so a
// tree being built keeps its document even when a reload drops the entry. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/layout/LayoutDocument.h"

namespace engine {

class LayoutDocumentCache {
public:
    static LayoutDocumentCache& getInstance();

    // The document of the file (a name found through FileUtils' search folders), or null when it
    // is missing or its bytes are faulty (logged by the reader).
    std::shared_ptr<const LayoutDocument> document(const std::string& fileName);
    // Drops every entry, so every layout is read again at its next build.
    void clear();
    size_t size() const;

private:
    struct Stamp {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modified = 0, changed = 0;  // nanoseconds
        bool operator==(const Stamp& other) const;
    };
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const LayoutDocument> document;
    };

    LayoutDocumentCache() = default;
    static bool stampOf(const std::string& path, Stamp& stamp);

    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace engine
