// Owner side of a layout file's member assignments: a node that the file names with a member name
// is offered to the object the file targets (the owner handed to the builder, or the document's
// root node).
#pragma once

#include <string>

namespace engine {

class Node;
class Ref;

class LayoutMemberBinder {
public:
    virtual ~LayoutMemberBinder() = default;

    // `target` is the object the file assigns to (the owner or the document root; null when the
    // file names the owner and none was given). Answers true when the member was taken, even if
    // the node was of the wrong kind and the member was left null.
    virtual bool onAssignLayoutMember(Ref* target, const std::string& memberName, Node* node) = 0;
};

}  // namespace engine
