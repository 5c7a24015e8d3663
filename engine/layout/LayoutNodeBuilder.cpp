#include "engine/layout/LayoutNodeBuilder.h"

#include "engine/base/Log.h"
#include "engine/layout/LayoutAnimationManager.h"
#include "engine/layout/LayoutDocumentCache.h"
#include "engine/layout/LayoutLoadedListener.h"
#include "engine/layout/LayoutMemberBinder.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"

namespace engine {

struct LayoutNodeBuilder::DocumentContext {
    const LayoutDocument* document = nullptr;
    std::string fileName;
    Node* root = nullptr;                                // owned by the tree being built
    LayoutAnimationManager* animationManager = nullptr;  // owned through readManagers_
};

LayoutNodeBuilder* LayoutNodeBuilder::create(NodeLoaderLibrary* library, LayoutMemberBinder* defaultBinder,
                                             LayoutCallbackResolver* defaultResolver,
                                             LayoutLoadedListener* defaultListener)
{
    auto* builder = new LayoutNodeBuilder(library, defaultBinder, defaultResolver, defaultListener);
    builder->autorelease();
    return builder;
}

LayoutNodeBuilder::LayoutNodeBuilder(NodeLoaderLibrary* library, LayoutMemberBinder* defaultBinder,
                                     LayoutCallbackResolver* defaultResolver, LayoutLoadedListener* defaultListener)
    : library_(library ? library : NodeLoaderLibrary::getInstance()),
      defaultBinder_(defaultBinder),
      defaultResolver_(defaultResolver),
      defaultListener_(defaultListener)
{
    library_->retain();
}

LayoutNodeBuilder::~LayoutNodeBuilder()
{
    clearRead();
    if (animationManager_) animationManager_->release();
    library_->release();
}

Node* LayoutNodeBuilder::readNodeGraphFromFile(const std::string& fileName, Ref* owner)
{
    return readNodeGraphFromFile(fileName, owner, Director::getInstance().getDesignSize());
}

Node* LayoutNodeBuilder::readNodeGraphFromFile(const std::string& fileName, Ref* owner, const Size& parentSize)
{
    std::shared_ptr<const LayoutDocument> document = LayoutDocumentCache::getInstance().document(fileName);
    return readTopLevel(document.get(), fileName, owner, parentSize);
}

Node* LayoutNodeBuilder::readNodeGraphFromData(const std::vector<uint8_t>& data, const std::string& name, Ref* owner)
{
    return readNodeGraphFromData(data, name, owner, Director::getInstance().getDesignSize());
}

Node* LayoutNodeBuilder::readNodeGraphFromData(const std::vector<uint8_t>& data, const std::string& name, Ref* owner,
                                               const Size& parentSize)
{
    std::unique_ptr<LayoutDocument> document = LayoutReader::read(data, name);
    return readTopLevel(document.get(), name, owner, parentSize);
}

Node* LayoutNodeBuilder::readNodeGraph(const LayoutDocument& document, Ref* owner, const Size& parentSize)
{
    return readTopLevel(&document, document.fileName, owner, parentSize);
}

Node* LayoutNodeBuilder::readTopLevel(const LayoutDocument* document, const std::string& name, Ref* owner,
                                      const Size& parentSize)
{
    if (!documents_.empty()) {
        engine::log("layout: \"%s\" not built: the builder is already building \"%s\"", name.c_str(),
                    getFileName().c_str());
        return nullptr;
    }
    if (animationManager_) {
        animationManager_->release();
        animationManager_ = nullptr;
    }
    if (!document) return nullptr;  // the reader has logged why

    clearRead();
    owner_ = owner;
    rootParentSize_ = parentSize;
    Node* root = buildDocument(*document, name, nullptr, nullptr);
    if (failed_ || !root) {
        clearRead();
        return nullptr;
    }
    finishRead();
    return root;
}

Node* LayoutNodeBuilder::buildDocument(const LayoutDocument& document, const std::string& fileName, Node* parent,
                                       NodeLoader** rootLoader)
{
    auto context = std::make_unique<DocumentContext>();
    context->document = &document;
    context->fileName = fileName;
    context->animationManager = LayoutAnimationManager::create(document, rootParentSize_, resolutionScale_);
    context->animationManager->retain();
    readManagers_.push_back(context->animationManager);
    LayoutAnimationManager* manager = context->animationManager;
    documents_.push_back(std::move(context));

    Node* root = buildNode(document.root, parent, rootLoader);
    if (root && !failed_ && documents_.size() == 1) {
        animationManager_ = manager;
        animationManager_->retain();
    }
    documents_.pop_back();
    return failed_ ? nullptr : root;
}

Node* LayoutNodeBuilder::buildNode(const LayoutNodeRecord& record, Node* parent, NodeLoader** madeBy)
{
    NodeLoader* loader = library_->getNodeLoader(record.className);
    if (!loader) {
        fail(record.offset, "no loader is registered for class \"" + record.className + "\"");
        return nullptr;
    }
    loader->retain();  // a listener may replace it in the library before it is notified
    currentRecord_ = &record;
    Node* node = loader->loadNode(parent, record, *this);
    currentRecord_ = nullptr;
    if (!node || failed_) {
        loader->release();
        return nullptr;
    }

    // The first callback block names the node for whoever looks controls up by callback.
    for (const LayoutProperty& property : record.properties) {
        if (const auto* block = property.get<LayoutControlBlock>()) {
            if (!block->selector.empty()) {
                node->setLayoutCallbackName(block->selector);
                break;
            }
        } else if (const auto* block = property.get<LayoutBlock>()) {
            if (!block->selector.empty()) {
                node->setLayoutCallbackName(block->selector);
                break;
            }
        }
    }

    DocumentContext& context = *documents_.back();
    if (!record.animations.empty()) context.animationManager->addNode(node, record);
    if (record.memberTarget != LayoutTarget::None && !record.memberName.empty())
        pendingMembers_.push_back(
            {getTargetObject(record.memberTarget), record.memberName, node, context.fileName, record.offset});

    for (const LayoutNodeRecord& childRecord : record.children) {
        Node* child = buildNode(childRecord, node, nullptr);
        if (!child) {
            loader->release();
            return nullptr;
        }
        node->addChild(child);
    }
    // A sub-file node's node is the sub-file's root, which its own document has queued already.
    if (pendingLoaded_.empty() || pendingLoaded_.back().node != node) {
        pendingLoaded_.push_back({node, loader});
    } else {
        loader->release();
    }
    if (madeBy) *madeBy = loader;
    return node;
}

void LayoutNodeBuilder::nodeCreated(Node* node)
{
    if (documents_.empty()) return;
    DocumentContext& context = *documents_.back();
    if (!context.root) {
        context.root = node;
        context.animationManager->setRootNode(node);
    }
}

Node* LayoutNodeBuilder::readSubFile(const std::string& reference, Node* parent, size_t offset, NodeLoader** rootLoader)
{
    const std::string published = LayoutDocument::publishedPath(reference);
    for (const auto& open : documents_) {
        if (open->fileName == published) {
            fail(offset, "sub-file \"" + published + "\" includes itself");
            return nullptr;
        }
    }
    if (documents_.size() >= kMaxSubFileDepth) {
        fail(offset, "sub-file \"" + published + "\" nests too deep");
        return nullptr;
    }
    std::shared_ptr<const LayoutDocument> document = LayoutDocumentCache::getInstance().document(published);
    if (!document) {
        // The reader has logged the sub-file's own fault; this line says what it breaks.
        fail(offset, "sub-file \"" + published + "\" cannot be read");
        return nullptr;
    }
    const LayoutNodeRecord* outerRecord = currentRecord_;
    NodeLoader* loader = nullptr;
    Node* root = buildDocument(*document, published, parent, &loader);
    currentRecord_ = outerRecord;
    if (!root) return nullptr;
    if (rootLoader) *rootLoader = loader;
    return root;
}

Ref* LayoutNodeBuilder::getTargetObject(LayoutTarget target) const
{
    switch (target) {
    case LayoutTarget::Owner:
        return owner_ ? owner_ : (documents_.empty() ? nullptr : documents_.front()->root);
    case LayoutTarget::DocumentRoot:
        return getDocumentRoot();
    default:
        return nullptr;
    }
}

LayoutMenuHandler LayoutNodeBuilder::resolveMenuHandler(const LayoutBlock& block, size_t offset)
{
    if (block.selector.empty() || block.target == LayoutTarget::None) return {};
    Ref* target = getTargetObject(block.target);
    LayoutMenuHandler handler;
    if (auto* resolver = dynamic_cast<LayoutCallbackResolver*>(target))
        handler = resolver->onResolveLayoutMenuCallback(target, block.selector);
    if (!handler && defaultResolver_) handler = defaultResolver_->onResolveLayoutMenuCallback(target, block.selector);
    if (!handler)
        engine::log("layout: \"%s\" at byte %zu: nobody handles menu callback \"%s\"; the item does nothing",
                    getFileName().c_str(), offset, block.selector.c_str());
    return handler;
}

LayoutControlHandler LayoutNodeBuilder::resolveControlHandler(const LayoutControlBlock& block, size_t offset)
{
    if (block.selector.empty() || block.target == LayoutTarget::None) return {};
    Ref* target = getTargetObject(block.target);
    LayoutControlHandler handler;
    if (auto* resolver = dynamic_cast<LayoutCallbackResolver*>(target))
        handler = resolver->onResolveLayoutControlCallback(target, block.selector);
    if (!handler && defaultResolver_)
        handler = defaultResolver_->onResolveLayoutControlCallback(target, block.selector);
    if (!handler)
        engine::log("layout: \"%s\" at byte %zu: nobody handles control callback \"%s\"; the control does nothing",
                    getFileName().c_str(), offset, block.selector.c_str());
    return handler;
}

void LayoutNodeBuilder::fail(size_t offset, const std::string& reason)
{
    if (failed_) return;
    failed_ = true;
    engine::log("layout: cannot build \"%s\" at byte %zu: %s", getFileName().c_str(), offset, reason.c_str());
}

const std::string& LayoutNodeBuilder::getFileName() const
{
    static const std::string none;
    return documents_.empty() ? none : documents_.back()->fileName;
}

const LayoutDocument* LayoutNodeBuilder::getDocument() const
{
    return documents_.empty() ? nullptr : documents_.back()->document;
}

Node* LayoutNodeBuilder::getDocumentRoot() const { return documents_.empty() ? nullptr : documents_.back()->root; }

void LayoutNodeBuilder::finishRead()
{
    // Moved out first: a listener may start another read on this builder.
    std::vector<PendingMember> members;
    members.swap(pendingMembers_);
    std::vector<PendingLoaded> loaded;
    loaded.swap(pendingLoaded_);
    std::vector<LayoutAnimationManager*> managers;
    managers.swap(readManagers_);
    clearRead();

    for (const PendingMember& member : members) {
        bool bound = false;
        if (auto* binder = dynamic_cast<LayoutMemberBinder*>(member.target))
            bound = binder->onAssignLayoutMember(member.target, member.name, member.node);
        if (!bound && defaultBinder_)
            bound = defaultBinder_->onAssignLayoutMember(member.target, member.name, member.node);
        if (!bound)
            engine::log("layout: \"%s\" at byte %zu: nobody takes member \"%s\"", member.fileName.c_str(),
                        member.offset, member.name.c_str());
    }
    for (const PendingLoaded& entry : loaded) {
        if (auto* listener = dynamic_cast<LayoutLoadedListener*>(entry.node))
            listener->onLayoutNodeLoaded(entry.node, entry.loader);
        else if (defaultListener_ && entry.node == loaded.back().node)
            defaultListener_->onLayoutNodeLoaded(entry.node, entry.loader);
    }
    for (const PendingLoaded& entry : loaded) entry.loader->release();
    for (LayoutAnimationManager* manager : managers) {
        manager->runAutoPlaySequence();
        manager->release();
    }
}

void LayoutNodeBuilder::clearRead()
{
    for (const PendingLoaded& entry : pendingLoaded_) entry.loader->release();
    pendingLoaded_.clear();
    pendingMembers_.clear();
    for (LayoutAnimationManager* manager : readManagers_) manager->release();
    readManagers_.clear();
    documents_.clear();
    currentRecord_ = nullptr;
    owner_ = nullptr;
    failed_ = false;
}

}  // namespace engine
