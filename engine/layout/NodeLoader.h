// Makes the node of one layout record: creates it, then applies the record's properties in file
// order, each by its name and type. This base class is the loader of plain nodes ("CCNode") and
// knows the properties every node has; a loader for a richer kind derives from the loader of its
// base kind, overrides createNode and handles its own properties in applyProperty, passing the
// rest on to its base. A property nobody knows goes to onUnknownProperty.
//
// Loaders are shared: the library retains them and one loader builds any number of nodes, so a
// loader keeps no per-node state.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/layout/LayoutNodeRecord.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class LayoutNodeBuilder;
class Node;
class SpriteFrame;

class NodeLoader : public Ref {
public:
    // A new loader, autoreleased.
    static NodeLoader* loader();

    // The node of `record` under `parent` (null for a document's root), autoreleased, with its
    // properties applied; its children are the builder's business. Null when the builder has
    // failed meanwhile.
    virtual Node* loadNode(Node* parent, const LayoutNodeRecord& record, LayoutNodeBuilder& builder);

    // Layout units to engine units, relative to the parent's content size (for a document's root,
    // the size the builder was given).
    static Vec2 resolvePosition(const LayoutPosition& position, const Size& parentSize, float resolutionScale);
    static Size resolveSize(const LayoutSize& size, const Size& parentSize, float resolutionScale);
    static float resolveScale(float value, uint32_t type, float resolutionScale);
    // The blend factors the engine knows (OpenGL's ZERO, ONE, SRC_ALPHA, ONE_MINUS_SRC_ALPHA,
    // DST_COLOR, ONE_MINUS_DST_COLOR); false for any other number.
    static bool toBlendFunc(const LayoutBlendFunc& value, BlendFunc& blend);

protected:
    // A sub-file node hands its custom values to the loader of the sub-file's root.
    friend class LayoutFileLoader;

    NodeLoader() = default;

    // A new node of the loader's kind, autoreleased. Screens' loaders return their own class here.
    virtual Node* createNode(Node* parent, LayoutNodeBuilder& builder);

    // Applies one regular property; false when the name (for that type) is not one of this kind's.
    virtual bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder);
    // Applies one user-defined value of a custom-class node; the base knows none.
    virtual bool applyCustomProperty(Node* node, Node* parent, const LayoutProperty& property,
                                     LayoutNodeBuilder& builder);
    // A property that no apply call took. The base logs one line naming the file, the class and
    // the property, and the read goes on.
    virtual void onUnknownProperty(Node* node, const LayoutProperty& property, LayoutNodeBuilder& builder);

    // Every regular then every custom property of the record, in order; desktop-only ones are
    // skipped (this is a touch device).
    void applyProperties(Node* node, Node* parent, const LayoutNodeRecord& record, LayoutNodeBuilder& builder);

    static Size parentSizeOf(Node* parent, const LayoutNodeBuilder& builder);
    // The picture of a SpriteFrame property, autoreleased; null for "no image" and for a picture
    // that cannot be had (an absent image file, a sprite-sheet frame: logged), which leaves the
    // node without that picture.
    // The "color" and "opacity" properties that every coloured kind shares; false for any other.
    static bool applyColorOrOpacity(Node* node, const LayoutProperty& property, LayoutNodeBuilder& builder);
    // The "blendFunc" property of a kind that has setBlendFunc; false for any other property.
    template <typename Blended>
    static bool applyBlendFunc(Blended* node, const LayoutProperty& property, LayoutNodeBuilder& builder)
    {
        if (property.type != LayoutPropertyType::Blendmode || property.name != "blendFunc") return false;
        BlendFunc blend;
        if (auto* value = valueOf<LayoutBlendFunc>(property, builder); value && toBlendFunc(*value, blend))
            node->setBlendFunc(blend);
        return true;
    }
    static SpriteFrame* loadSpriteFrame(const LayoutSpriteFrame& value, const LayoutProperty& property,
                                        const LayoutNodeBuilder& builder);

    // The property's value as T. A value of another shape (possible only in a document built in
    // code) fails the read, and the answer is null.
    template <typename T>
    static const T* valueOf(const LayoutProperty& property, LayoutNodeBuilder& builder)
    {
        const T* value = property.get<T>();
        if (!value) reportWrongShape(property, builder);
        return value;
    }

private:
    static void reportWrongShape(const LayoutProperty& property, LayoutNodeBuilder& builder);
};

}  // namespace engine
