// Owner side of a layout file's callbacks: the selector names of control blocks (buttons) and
// menu-item blocks are turned into handlers by the object the block targets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Node;
class Ref;

// A menu item's handler; `sender` is the item.
using LayoutMenuHandler = std::function<void(Ref* sender)>;
// A control's handler; `sender` is the control, `event` the single control event that fired
// (one bit of the mask of LayoutControlEvent values).
using LayoutControlHandler = std::function<void(Ref* sender, uint32_t event)>;

// The control events a layout file's control block can name, as bits of its mask.
namespace LayoutControlEvent {
constexpr uint32_t TouchDown = 1;
constexpr uint32_t DragInside = 2;
constexpr uint32_t DragOutside = 4;
constexpr uint32_t DragEnter = 8;
constexpr uint32_t DragExit = 16;
constexpr uint32_t TouchUpInside = 32;
constexpr uint32_t TouchUpOutside = 64;
constexpr uint32_t TouchCancel = 128;
constexpr uint32_t ValueChanged = 256;
}  // namespace LayoutControlEvent

class LayoutCallbackResolver {
public:
    virtual ~LayoutCallbackResolver() = default;

    // An empty function means "not mine"; the builder then asks its default resolver.
    virtual LayoutControlHandler onResolveLayoutControlCallback(Ref* target, const std::string& name) = 0;
    virtual LayoutMenuHandler onResolveLayoutMenuCallback(Ref* target, const std::string& name) = 0;
};

}  // namespace engine
