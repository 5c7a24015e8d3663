// Small stateless helpers that build or dress engine nodes: a button's title or background for
// all its interactive states at once, bar-shaped progress gauges from a picture, point-in-node
// rectangle tests and frame animations.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {
class Animation;
class ControlButton;
class Layer;
class Node;
class ProgressTimer;
class Sprite;
}  // namespace engine

class CSpriteCommon {
public:
    CSpriteCommon() = delete;

    // The title for the normal, highlighted and selected states (disabled keeps its own); the
    // title's font, size and colour stay as they were.
    static void setButtonString(engine::ControlButton* button, std::string title);
    // A new nine-slice sprite of the picture as background for the normal, selected and
    // highlighted states, one sprite per state.
    static void setButtonSprite(engine::ControlButton* button, std::string file);

    // Bar gauges of the picture at `position`, scale 1, at `percentage` (0 to 100); autoreleased,
    // for the caller to add to the scene; null when the picture cannot be loaded.
    // Fills from the left edge towards the right at full height.
    static engine::ProgressTimer* createProgressBarLeftToRight(const char* file, const engine::Vec2& position,
                                                               float percentage);
    // Both of these fill from the bottom edge upwards at full width.
    static engine::ProgressTimer* createProgressBarUpToDown(const char* file, const engine::Vec2& position,
                                                            float percentage);
    static engine::ProgressTimer* createProgressBarDownToUp(const char* file, const engine::Vec2& position,
                                                            float percentage);

    // Whether the point (in the node's parent space) lies in the node's rectangle, edges
    // included: the size (a sprite's texture size, otherwise the content size) times the scale,
    // placed by the position and the anchor point. Rotation and the parents are not looked at.
    // A sprite without a texture, or a null node, gives false.
    static bool checkSpriteRect(const engine::Vec2& point, engine::Sprite* sprite);
    static bool checkSpriteRect(const engine::Vec2& point, engine::ControlButton* button);
    static bool checkSpriteRect(const engine::Vec2& point, engine::Node* node);
    static bool checkSpriteRect(const engine::Vec2& point, engine::Layer* layer);

    // Stores a new animation (autoreleased: retain it to keep it past the frame) through
    // `animation`, one frame per file printf(format, n) for n from first to last inclusive, each
    // the whole picture through the texture cache; files that cannot be loaded are skipped.
    static void createAnimationInit(engine::Animation** animation, int32_t first, int32_t last, const char* format,
                                    float secondsPerFrame);
    // The same from one picture holding frames side by side (horizontal) or stacked (vertical):
    // frames 0 to lastIndex of frameSize, from the picture's top-left corner. A frame that would
    // reach past the picture is left out.
    static void createAnimationInit(engine::Animation** animation, bool horizontal, const engine::Size& frameSize,
                                    int32_t lastIndex, const char* file, float secondsPerFrame);
    // Plays the animation on the node as an action tagged `tag`. Not run now: handed to the
    // action manager paused (the node's actions wait until it is resumed). Run now: running at
    // once, for ever when `repeat` (the repeating action carries the tag too).
    static void createAnimation(engine::Animation* animation, engine::Node* node, int32_t tag, bool runNow,
                                bool repeat);
};
