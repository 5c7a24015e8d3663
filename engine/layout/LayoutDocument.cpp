#include "engine/layout/LayoutDocument.h"

#include <algorithm>

namespace engine {
namespace {

void collect(const LayoutNodeRecord& node, std::vector<LayoutDocument::Member>* members,
             std::vector<LayoutDocument::Callback>* callbacks, std::vector<std::string>* subFiles)
{
    if (members && node.memberTarget != LayoutTarget::None) {
        members->push_back({node.memberTarget, node.memberName, &node});
    }
    for (const auto* list : {&node.properties, &node.customProperties}) {
        for (const LayoutProperty& property : *list) {
            if (callbacks) {
                if (const auto* block = property.get<LayoutBlock>(); block && !block->selector.empty()) {
                    callbacks->push_back({block->target, block->selector, false, 0, &node});
                }
                if (const auto* control = property.get<LayoutControlBlock>(); control && !control->selector.empty()) {
                    callbacks->push_back({control->target, control->selector, true, control->events, &node});
                }
            }
            if (subFiles && property.type == LayoutPropertyType::CCBFile) {
                const std::string* path = property.get<std::string>();
                if (path && !path->empty() && std::find(subFiles->begin(), subFiles->end(), *path) == subFiles->end()) {
                    subFiles->push_back(*path);
                }
            }
        }
    }
    for (const LayoutNodeRecord& child : node.children) collect(child, members, callbacks, subFiles);
}

}  // namespace

const LayoutSequence* LayoutDocument::findSequence(uint32_t id) const
{
    for (const LayoutSequence& sequence : sequences) {
        if (sequence.id == id) return &sequence;
    }
    return nullptr;
}

const LayoutSequence* LayoutDocument::findSequence(const std::string& name) const
{
    for (const LayoutSequence& sequence : sequences) {
        if (sequence.name == name) return &sequence;
    }
    return nullptr;
}

std::vector<LayoutDocument::Member> LayoutDocument::members() const
{
    std::vector<Member> result;
    collect(root, &result, nullptr, nullptr);
    return result;
}

std::vector<LayoutDocument::Callback> LayoutDocument::callbacks() const
{
    std::vector<Callback> result;
    collect(root, nullptr, &result, nullptr);
    return result;
}

std::vector<std::string> LayoutDocument::subFiles() const
{
    std::vector<std::string> result;
    collect(root, nullptr, nullptr, &result);
    return result;
}

std::string LayoutDocument::publishedPath(const std::string& reference)
{
    const std::string source = ".ccb";
    if (reference.size() >= source.size()
        && reference.compare(reference.size() - source.size(), source.size(), source) == 0) {
        return reference + "i";
    }
    return reference;
}

bool operator==(const LayoutDocument& a, const LayoutDocument& b)
{
    return a.version == b.version && a.jsControlled == b.jsControlled && a.sequences == b.sequences
        && a.autoPlaySequenceId == b.autoPlaySequenceId && a.root == b.root;
}

}  // namespace engine
