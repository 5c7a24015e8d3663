// The owner side of a layout file as every screen writes it.
//
// Member binding: the screen answers false for another target or a name that is not one of its
// members; on a match it stores the node converted to the member's kind and answers true. A node
// of another kind (or none) stores null and logs the assertion line "FILE function:FUNC line:N"
// with the binding's own source place; loading goes on.
//
//     bool GameSceneLayer::onAssignLayoutMember(engine::Ref* target, const std::string& name, engine::Node* node)
//     {
//         if (target != this) return false;
//         if (name == "spGeji") return LAYOUT_BIND_MEMBER(spGeji, node);
//         if (name == "lblBonusTime") return LAYOUT_BIND_MEMBER(lblBonusTime, node);
//         return false;
//     }
//
// Callback lookup: for this screen and one of its callback names, the handler with the screen as
// receiver; otherwise none.
//
//     engine::LayoutControlHandler GameSceneLayer::onResolveLayoutControlCallback(engine::Ref* target,
//         const std::string& name)
//     {
//         if (target == this && name == "btnNextClick") return layoutControlHandler(this, &GameSceneLayer::btnNextClick);
//         return {};
//     }
#pragma once

#include "engine/base/Log.h"
#include "engine/layout/LayoutCallbackResolver.h"
#include "engine/scene/Node.h"

// Stores `node` as a T in `member` (null when it is not one, with the assertion line); true.
template <typename T>
bool bindLayoutMember(T*& member, engine::Node* node, const char* file, const char* function, int line)
{
    member = dynamic_cast<T*>(node);
    if (!member) engine::log("%s function:%s line:%d", file, function, line);
    return true;
}

// The binding with the caller's source file, function and line for the assertion line.
#define LAYOUT_BIND_MEMBER(member, node) bindLayoutMember((member), (node), __FILE__, __func__, __LINE__)

// A control handler calling `method` on `receiver` (borrowed: the screen owns the controls that
// hold the handler, so it outlives them).
template <typename T, typename Method>
engine::LayoutControlHandler layoutControlHandler(T* receiver, Method method)
{
    return [receiver, method](engine::Ref* sender, auto event) { (receiver->*method)(sender, event); };
}

template <typename T>
engine::LayoutMenuHandler layoutMenuHandler(T* receiver, void (T::*method)(engine::Ref*))
{
    return [receiver, method](engine::Ref* sender) { (receiver->*method)(sender); };
}
