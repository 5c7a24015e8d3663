// What the screen targets share: a player's moves on the shown scene of the headless driver. A
// move is one byte: 0xFE lets ten minutes pass on the wall clock, any other byte taps the visible
// button of that number (modulo their count); frames run after each move, so fades finish and
// timers fire.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/WallClock.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/ControlButton.h"

namespace fuzzsupport {

constexpr uint8_t kTenMinutesMove = 0xFE;
constexpr int kFramesPerMove = 40;  // two thirds of a second: a scene fade takes half of one

inline void visibleButtons(engine::Node* node, std::vector<engine::ControlButton*>& found)
{
    if (!node->isVisible()) return;
    if (auto* button = dynamic_cast<engine::ControlButton*>(node)) found.push_back(button);
    for (engine::Node* child : node->getChildren()) visibleButtons(child, found);
}

inline void tapButton(uint8_t which)
{
    static int nextTouchId = 1;
    engine::Node* scene = engine::HeadlessDriver::shownScene();
    std::vector<engine::ControlButton*> buttons;
    if (scene) visibleButtons(scene, buttons);
    if (buttons.empty()) return;
    engine::ControlButton* button = buttons[which % buttons.size()];
    const engine::Size& size = button->getContentSize();
    const engine::Vec2 centre = button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    const int id = nextTouchId++;
    dispatcher.dispatchTouchBegan(id, centre);
    dispatcher.dispatchTouchEnded(id, centre);
}

inline void runFrames()
{
    for (int frame = 0; frame < kFramesPerMove; ++frame) engine::Director::getInstance().mainLoopStep(1.0f / 60);
}

// Each move, then the frames after it.
inline void playMoves(const uint8_t* moves, size_t count)
{
    for (size_t move = 0; move < count; ++move) {
        if (moves[move] == kTenMinutesMove) {
            engine::WallClock::advance(600);
        } else {
            tapButton(moves[move]);
        }
        runFrames();
    }
}

}  // namespace fuzzsupport
