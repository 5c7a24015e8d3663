// The choice panel's members ("choicesMsg", "btnChoices1", "btnChoices2") bound into a manager, as
// the devil-talk screen binds them, for test screens that show choices.
#pragma once

#include <string>

#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "story/SceneManagement.h"

namespace storytest {

// True when `name` is one of the panel's members (stored, null when the node is of another kind).
inline bool bindChoiceMember(SceneManagement& manager, const std::string& name, engine::Node* node)
{
    if (name == "choicesMsg") manager.choicesMsg = dynamic_cast<engine::Label*>(node);
    else if (name == "btnChoices1") manager.btnChoices1 = dynamic_cast<engine::ControlButton*>(node);
    else if (name == "btnChoices2") manager.btnChoices2 = dynamic_cast<engine::ControlButton*>(node);
    else return false;
    return true;
}

}  // namespace storytest
