// One node of a layout document as the file stores it: class name, member assignment, keyframes,
// properties in file order and the children in drawing order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/layout/LayoutKeyframe.h"
#include "engine/layout/LayoutProperty.h"

namespace engine {

struct LayoutNodeRecord {
    // The editor writes a node's custom class here in place of its base class, so this is either a
    // standard class (isStandardClass) or a name the application registers a loader for.
    std::string className;
    std::string jsController;  // only in script-controlled documents; "" for most nodes
    LayoutTarget memberTarget = LayoutTarget::None;
    std::string memberName;  // "" when memberTarget is None
    std::vector<LayoutNodeSequence> animations;
    std::vector<LayoutProperty> properties;        // regular ones, in file order
    std::vector<LayoutProperty> customProperties;  // user values of custom-class nodes
    std::vector<LayoutNodeRecord> children;
    size_t offset = 0;  // byte offset of the record in the file it was read from; 0 when built

    // The first regular property of that name, else the first custom one; nullptr when absent.
    const LayoutProperty* findProperty(const std::string& name) const;
    const LayoutProperty* findCustomProperty(const std::string& name) const;

    // The value of the named property if it is present and holds a T.
    template <typename T>
    const T* value(const std::string& name) const
    {
        const LayoutProperty* property = findProperty(name);
        return property ? property->get<T>() : nullptr;
    }

    // One of the editor's own classes (CCNode, CCLayer, CCSprite, ..., CCBFile).
    static bool isStandardClass(const std::string& className);
};

// Compares everything but the offsets.
bool operator==(const LayoutNodeRecord& a, const LayoutNodeRecord& b);
inline bool operator!=(const LayoutNodeRecord& a, const LayoutNodeRecord& b) { return !(a == b); }

}  // namespace engine
