// Plays the timelines of one layout document on the nodes built from it. The builder gives every
// node that has keyframes to the manager of its document; playing a timeline runs, on each such
// node, one action per animated property: the property takes its first keyframe's value at once,
// holds it until that keyframe's time and then passes through the keyframes with their easings.
// At the timeline's end the chained timeline, if any, starts.
//
// Played: position, scale, rotation, skew, opacity, colour, visibility and sprite picture (image
// files) tracks. Callback keyframes and sound keyframes are kept in the data but not played.
//
// The manager retains the nodes it animates. While a timeline runs, the action that waits for its
// end (on the root node) retains the manager; stopping the root's actions, or cleaning it up,
// lets it go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/layout/LayoutDocument.h"

namespace engine {

class Node;

class LayoutAnimationManager : public Ref {
public:
    // Every action the manager runs carries this tag.
    static constexpr int kActionTag = 0x1a70;

    // The document's timelines and auto-play setting; `rootParentSize` is what the root's
    // positions are relative to when it has no parent. Autoreleased.
    static LayoutAnimationManager* create(const LayoutDocument& document, const Size& rootParentSize,
                                          float resolutionScale = 1);
    ~LayoutAnimationManager() override;

    const std::vector<LayoutSequence>& getSequences() const { return sequences_; }
    int32_t getAutoPlaySequenceId() const { return autoPlaySequenceId_; }
    // Borrowed: the root owns the tree the manager animates.
    Node* getRootNode() const { return root_; }
    void setRootNode(Node* root) { root_ = root; }

    // Takes the keyframes of `record` for `node` (retained). Position tracks use the position
    // type of the record's regular `position` property, scale tracks the type of `scale`.
    void addNode(Node* node, const LayoutNodeRecord& record);
    size_t getAnimatedNodeCount() const { return nodes_.size(); }

    // Stops what runs and starts the timeline; false (and nothing stopped) when the document has
    // no timeline of that id or name.
    bool runAnimationsForSequenceId(int32_t id);
    bool runAnimationsForSequenceNamed(const std::string& name);
    // The auto-play timeline, when the document names one.
    void runAutoPlaySequence();
    void stopAnimations();
    // -1 / "" when none runs.
    int32_t getRunningSequenceId() const { return runningId_; }
    std::string getRunningSequenceName() const;

    // The eased progress (0..1 in, about 0..1 out; elastic and back easings overshoot).
    static float ease(LayoutEasing easing, float option, float progress);

private:
    struct AnimatedNode {
        Node* node;  // retained
        uint32_t positionType;
        uint32_t scaleType;
        std::vector<LayoutNodeSequence> sequences;
    };

    LayoutAnimationManager() = default;
    void runTrack(const AnimatedNode& animated, const LayoutAnimatedProperty& track);
    void sequenceEnded(int32_t id);

    std::vector<LayoutSequence> sequences_;
    int32_t autoPlaySequenceId_ = -1;
    Size rootParentSize_;
    float resolutionScale_ = 1;
    Node* root_ = nullptr;
    std::vector<AnimatedNode> nodes_;
    int32_t runningId_ = -1;
};

}  // namespace engine
