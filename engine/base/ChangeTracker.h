// Whether anything that shows may have changed since a frame was drawn: every change to what a
// frame would draw (a node's geometry, colour, opacity, visibility or children, a label's text, a
// sprite's picture, a texture's pixels, the scene shown, the surface's size) moves one process-wide
// revision forward. The frame loop draws only when the revision moved since its last frame.
//
// A change to a node outside the running scene counts as well: drawing once too often costs a
// frame, missing a change would leave a stale picture on screen.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class ChangeTracker {
public:
    // Something a frame would draw differently changed. A plain load and store rather than an
    // atomic increment, because it runs for every node a step moves: two threads marking at once
    // may both store the same revision, which still differs from the one drawn last.
    static void markChanged()
    {
        revision_.store(revision_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    // Equal revisions mean nothing was marked in between.
    static uint64_t getRevision() { return revision_.load(std::memory_order_relaxed); }

private:
    // Atomic because textures may be filled by a loading thread.
    static std::atomic<uint64_t> revision_;
};

}  // namespace engine
