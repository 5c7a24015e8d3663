// Builds the node tree of a layout file with the loaders of a loader library.
//
// A read goes: read the file (LayoutReader; files by name through LayoutDocumentCache), create
// every node with the loader registered under its class name (a custom class uses the loader
// registered under that custom name), apply its properties, build its children, include
// sub-files; then, only once the whole tree stands, offer every member assignment to its target
// and tell every finished node that is a LayoutLoadedListener (children before their parents, so
// the root hears last; the default listener hears about the root when the root is not a listener
// itself) and finally start each document's auto-play timeline.
//
// Targets: a member or callback names the owner (the object given to the read; without one, the
// root of the top-level file, so a screen built from its own file is its own owner) or the
// document root (the root node of the file it is in; in a sub-file, the sub-file's root). The target is
// asked first when it implements LayoutMemberBinder / LayoutCallbackResolver; the builder's
// default binder or resolver is asked when the target does not take it.
//
// Failures: a file that cannot be read, an unknown class, a value of the wrong shape, a sub-file
// that cannot be built or that includes itself: the read stops, one line is logged naming the
// file, the byte offset and the reason, and the caller gets null. Nothing is bound or notified
// for a failed read, so no owner keeps a pointer into a tree that is thrown away.
//
// A builder is used on the engine thread, one read at a time; it may be reused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/layout/LayoutCallbackResolver.h"
#include "engine/layout/LayoutDocument.h"

namespace engine {

class LayoutAnimationManager;
class LayoutLoadedListener;
class LayoutMemberBinder;
class Node;
class NodeLoader;
class NodeLoaderLibrary;

class LayoutNodeBuilder : public Ref {
public:
    // Sub-files nest at most this deep.
    static constexpr size_t kMaxSubFileDepth = 16;

    // `library` null means the shared library. The defaults are borrowed and may be null.
    static LayoutNodeBuilder* create(NodeLoaderLibrary* library = nullptr, LayoutMemberBinder* defaultBinder = nullptr,
                                     LayoutCallbackResolver* defaultResolver = nullptr,
                                     LayoutLoadedListener* defaultListener = nullptr);
    explicit LayoutNodeBuilder(NodeLoaderLibrary* library = nullptr, LayoutMemberBinder* defaultBinder = nullptr,
                               LayoutCallbackResolver* defaultResolver = nullptr,
                               LayoutLoadedListener* defaultListener = nullptr);
    ~LayoutNodeBuilder() override;

    // The root of the built tree, autoreleased, or null. `owner` (borrowed, may be null) receives
    // the owner's members and callbacks (null: the root does). The root is laid out in `parentSize`, by default the
    // director's design size. fileName goes through FileUtils' search paths.
    Node* readNodeGraphFromFile(const std::string& fileName, Ref* owner = nullptr);
    Node* readNodeGraphFromFile(const std::string& fileName, Ref* owner, const Size& parentSize);
    // `name` is used for log lines.
    Node* readNodeGraphFromData(const std::vector<uint8_t>& data, const std::string& name, Ref* owner = nullptr);
    Node* readNodeGraphFromData(const std::vector<uint8_t>& data, const std::string& name, Ref* owner,
                                const Size& parentSize);
    Node* readNodeGraph(const LayoutDocument& document, Ref* owner, const Size& parentSize);

    // The animation manager of the last read's top-level file (null before a read, and after a
    // failed one). Retained by the builder until the next read; retain it to keep it longer.
    LayoutAnimationManager* getAnimationManager() const { return animationManager_; }

    // Multiplies positions, sizes and scales of the "resolution scaled" kinds; 1 unless set.
    void setResolutionScale(float scale) { resolutionScale_ = scale; }
    float getResolutionScale() const { return resolutionScale_; }
    NodeLoaderLibrary* getLoaderLibrary() const { return library_; }

    // For loaders, while a read runs.
    Ref* getOwner() const { return owner_; }
    const Size& getRootParentSize() const { return rootParentSize_; }
    // The file being built (a sub-file while one is built), as given.
    const std::string& getFileName() const;
    const LayoutDocument* getDocument() const;
    // The record whose node is being made; null between nodes.
    const LayoutNodeRecord* getCurrentRecord() const { return currentRecord_; }
    // The root of the document being built; null until its root is created.
    Node* getDocumentRoot() const;
    // A loader calls this as soon as it has created a node, before applying properties, so a
    // document root exists when its own properties' callbacks name it.
    void nodeCreated(Node* node);
    // Builds the sub-file of a ".ccb" reference (read as ".ccbi" through FileUtils' search paths,
    // like every layout file) under `parent`, with the same owner. The root, autoreleased, and the loader that
    // made it; null when it fails (the read has failed then).
    Node* readSubFile(const std::string& reference, Node* parent, size_t offset, NodeLoader** rootLoader = nullptr);
    // The object a target names in the current document (see Targets above); null for none.
    Ref* getTargetObject(LayoutTarget target) const;
    // The handler for a callback block of the current document; empty when the selector is
    // empty, the target is none, or nobody resolves it (logged).
    LayoutMenuHandler resolveMenuHandler(const LayoutBlock& block, size_t offset);
    LayoutControlHandler resolveControlHandler(const LayoutControlBlock& block, size_t offset);
    // Stops the read: the first failure is logged and the read answers null.
    void fail(size_t offset, const std::string& reason);
    bool hasFailed() const { return failed_; }

private:
    struct DocumentContext;
    struct PendingMember {
        Ref* target;
        std::string name;
        Node* node;
        std::string fileName;
        size_t offset;
    };
    struct PendingLoaded {
        Node* node;
        NodeLoader* loader;  // retained until notified
    };

    Node* readTopLevel(const LayoutDocument* document, const std::string& name, Ref* owner, const Size& parentSize);
    Node* buildDocument(const LayoutDocument& document, const std::string& fileName, Node* parent,
                        NodeLoader** rootLoader);
    Node* buildNode(const LayoutNodeRecord& record, Node* parent, NodeLoader** madeBy);
    void finishRead();
    void clearRead();

    NodeLoaderLibrary* library_;  // retained
    LayoutMemberBinder* defaultBinder_;
    LayoutCallbackResolver* defaultResolver_;
    LayoutLoadedListener* defaultListener_;
    float resolutionScale_ = 1;

    // State of the running read.
    Ref* owner_ = nullptr;
    Size rootParentSize_;
    std::vector<std::unique_ptr<DocumentContext>> documents_;  // innermost last
    const LayoutNodeRecord* currentRecord_ = nullptr;
    std::vector<PendingMember> pendingMembers_;
    std::vector<PendingLoaded> pendingLoaded_;
    std::vector<LayoutAnimationManager*> readManagers_;  // retained; every document's of the read
    bool failed_ = false;

    LayoutAnimationManager* animationManager_ = nullptr;  // retained
};

}  // namespace engine
