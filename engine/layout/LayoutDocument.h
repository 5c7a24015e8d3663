// A whole layout file in memory: header fields, timelines, the node tree, and the string cache it
// was read with. LayoutReader fills it from bytes, LayoutWriter turns it back into bytes; node
// building works on it without touching the bytes again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/layout/LayoutNodeRecord.h"
#include "engine/layout/LayoutSequence.h"

namespace engine {

struct LayoutDocument {
    // A member assignment or a callback found in the tree, for owners and tools.
    struct Member {
        LayoutTarget target;
        std::string name;
        const LayoutNodeRecord* node;
    };
    struct Callback {
        LayoutTarget target;
        std::string selector;
        bool control;     // a control's BlockCCControl (else a menu item's Block)
        uint32_t events;  // control events mask; 0 for menu items
        const LayoutNodeRecord* node;
    };

    static constexpr uint32_t kCurrentVersion = 5;

    std::string fileName;  // the name it was read under, for log lines
    uint32_t version = kCurrentVersion;
    bool jsControlled = false;              // version 4 and later
    std::vector<LayoutSequence> sequences;  // version 3 and later
    int32_t autoPlaySequenceId = -1;
    LayoutNodeRecord root;
    // The cache as read, in file order (it may hold unreferenced strings). The writer keeps this
    // order, so rewriting a document read from a file gives the same bytes; clear it to let the
    // writer build a fresh cache.
    std::vector<std::string> strings;

    const LayoutSequence* findSequence(uint32_t id) const;
    const LayoutSequence* findSequence(const std::string& name) const;

    // Every member assignment and every non-empty callback selector, in tree order (node, then its
    // children; a node's properties in order).
    std::vector<Member> members() const;
    std::vector<Callback> callbacks() const;
    // The path of every other layout this one includes (CCBFile properties: sub-file nodes and
    // scroll-view containers), in tree order, each once; as written, i.e. with ".ccb".
    std::vector<std::string> subFiles() const;

    // The published file for a sub-file reference: "a/X.ccb" -> "a/X.ccbi"; other names unchanged.
    static std::string publishedPath(const std::string& reference);
};

// Compares version, flags, sequences, auto-play and the tree; not the file name or string cache.
bool operator==(const LayoutDocument& a, const LayoutDocument& b);
inline bool operator!=(const LayoutDocument& a, const LayoutDocument& b) { return !(a == b); }

}  // namespace engine
