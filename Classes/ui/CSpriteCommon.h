// Small stateless helpers that build or dress engine nodes: a button's title or background for
// all its interactive states at once, bar-shaped progress gauges from a picture, point-in-node
// rectangle tests, frame animations, and hit tests on the pixels a sprite draws.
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

    // Pixel tests. Each draws into an off-screen picture of the design size (one point per pixel)
    // through the renderer of the frame loop (engine::Renderer::getCurrent) and reads it back at
    // once, so call them outside the frame's drawing (from touch handlers, timers, updates). They
    // give false without a renderer. A pixel counts as drawn when its red, green or blue is not 0:
    // transparent and pure black pixels are empty.
    //
    // Whether the sprite has a drawn pixel at `point`. The sprite is drawn by its own transform
    // (position, anchor, scale, rotation) with its parents left out, so the point is in the
    // sprite's parent space, as for checkSpriteRect.
    static bool collideAtPoint(engine::Sprite* sprite, const engine::Vec2& point);
    // The same for a sprite placed in depth, drawn as the scene draws it: through all its parents,
    // with the point in the space of the root of its tree (the scene's, i.e. screen points). The
    // drawing is orthographic and depth only orders drawing, so depth does not move pixels.
    static bool collideAtPoint3D(engine::Sprite* sprite3D, const engine::Vec2& point);
    // Whether the two bounding boxes (parent space) intersect and, with pixelPerfect, whether the
    // two also draw a pixel at the same place. Both are drawn by their own transforms, like
    // collideAtPoint: a into the red channel only, b into the green one. The pixels of a work
    // rectangle that spans the boxes' overlap, kept to the picture and cut to whole pixels, are
    // walked top row first and each is logged, up to the first with red and green not 0 (true).
    // A work rectangle without area is false without drawing.
    static bool areSpritesColliding(engine::Sprite* a, engine::Sprite* b, bool pixelPerfect);
    // Any two nodes, treated as sprites: whatever they draw counts.
    static bool areSpritesColliding(engine::Node* a, engine::Node* b, bool pixelPerfect);
};
