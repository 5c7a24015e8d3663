#include "engine/layout/LayoutAnimationManager.h"

#include <cmath>
#include <functional>
#include <memory>

#include "engine/layout/NodeLoader.h"
#include "engine/render/SpriteFrame.h"
#include "engine/runtime/ActionTween.h"
#include "engine/runtime/CallFunc.h"
#include "engine/runtime/DelayTime.h"
#include "engine/runtime/Sequence.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

float bounceOut(float t)
{
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

uint8_t lerpByte(uint8_t a, uint8_t b, float t)
{
    float value = std::round(lerp(a, b, t));
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The value between two keyframe values; shapes without a meaningful middle keep `a`.
LayoutValue between(const LayoutValue& a, const LayoutValue& b, float t)
{
    if (a.index() != b.index()) return a;
    if (auto* x = std::get_if<float>(&a)) return lerp(*x, std::get<float>(b), t);
    if (auto* v = std::get_if<Vec2>(&a)) {
        const Vec2& w = std::get<Vec2>(b);
        return Vec2(lerp(v->x, w.x, t), lerp(v->y, w.y, t));
    }
    if (auto* o = std::get_if<uint8_t>(&a)) return lerpByte(*o, std::get<uint8_t>(b), t);
    if (auto* c = std::get_if<Color3B>(&a)) {
        const Color3B& d = std::get<Color3B>(b);
        return Color3B{lerpByte(c->r, d.r, t), lerpByte(c->g, d.g, t), lerpByte(c->b, d.b, t)};
    }
    return a;
}

}  // namespace

LayoutAnimationManager* LayoutAnimationManager::create(const LayoutDocument& document, const Size& rootParentSize,
                                                       float resolutionScale)
{
    auto* manager = new LayoutAnimationManager();
    manager->sequences_ = document.sequences;
    manager->autoPlaySequenceId_ = document.autoPlaySequenceId;
    manager->rootParentSize_ = rootParentSize;
    manager->resolutionScale_ = resolutionScale;
    manager->autorelease();
    return manager;
}

LayoutAnimationManager::~LayoutAnimationManager()
{
    for (AnimatedNode& animated : nodes_) animated.node->release();
}

void LayoutAnimationManager::addNode(Node* node, const LayoutNodeRecord& record)
{
    const auto* position = record.value<LayoutPosition>("position");
    const auto* scale = record.value<LayoutScale>("scale");
    node->retain();
    nodes_.push_back({node, position ? position->type : 0u, scale ? scale->type : 0u, record.animations});
}

float LayoutAnimationManager::ease(LayoutEasing easing, float option, float t)
{
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float rate = option > 0 ? option : 2;
    const float period = option > 0 ? option : 0.3f;
    const float back = 1.70158f;
    switch (easing) {
    case LayoutEasing::Instant:
        return 0;
    case LayoutEasing::CubicIn:
        return std::pow(t, rate);
    case LayoutEasing::CubicOut:
        return std::pow(t, 1 / rate);
    case LayoutEasing::CubicInOut:
        t *= 2;
        return t < 1 ? 0.5f * std::pow(t, rate) : 1 - 0.5f * std::pow(2 - t, rate);
    case LayoutEasing::ElasticIn: {
        const float s = period / 4;
        t -= 1;
        return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    }
    case LayoutEasing::ElasticOut: {
        const float s = period / 4;
        return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
    }
    case LayoutEasing::ElasticInOut: {
        const float p = option > 0 ? option : 0.3f * 1.5f;
        const float s = p / 4;
        t = t * 2 - 1;
        if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / p);
        return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / p) * 0.5f + 1;
    }
    case LayoutEasing::BounceIn:
        return 1 - bounceOut(1 - t);
    case LayoutEasing::BounceOut:
        return bounceOut(t);
    case LayoutEasing::BounceInOut:
        return t < 0.5f ? (1 - bounceOut(1 - t * 2)) * 0.5f : bounceOut(t * 2 - 1) * 0.5f + 0.5f;
    case LayoutEasing::BackIn:
        return t * t * ((back + 1) * t - back);
    case LayoutEasing::BackOut:
        t -= 1;
        return t * t * ((back + 1) * t + back) + 1;
    case LayoutEasing::BackInOut: {
        const float s = back * 1.525f;
        t *= 2;
        if (t < 1) return 0.5f * t * t * ((s + 1) * t - s);
        t -= 2;
        return 0.5f * (t * t * ((s + 1) * t + s) + 2);
    }
    default:
        return t;
    }
}

void LayoutAnimationManager::runTrack(const AnimatedNode& animated, const LayoutAnimatedProperty& track)
{
    if (track.keyframes.empty()) return;
    std::function<void(Node*, const LayoutValue&)> apply;
    const std::string& name = track.name;
    if (name == "position") {
        const uint32_t type = animated.positionType;
        const Size rootSize = rootParentSize_;
        const float scale = resolutionScale_;
        apply = [type, rootSize, scale](Node* node, const LayoutValue& value) {
            if (auto* v = std::get_if<Vec2>(&value)) {
                Size parentSize = node->getParent() ? node->getParent()->getContentSize() : rootSize;
                node->setPosition(NodeLoader::resolvePosition({v->x, v->y, type}, parentSize, scale));
            }
        };
    } else if (name == "scale") {
        const uint32_t type = animated.scaleType;
        const float scale = resolutionScale_;
        apply = [type, scale](Node* node, const LayoutValue& value) {
            if (auto* v = std::get_if<Vec2>(&value)) {
                node->setScaleX(NodeLoader::resolveScale(v->x, type, scale));
                node->setScaleY(NodeLoader::resolveScale(v->y, type, scale));
            }
        };
    } else if (name == "rotation" || name == "rotationX") {
        apply = [](Node* node, const LayoutValue& value) {
            if (auto* v = std::get_if<float>(&value)) node->setRotation(*v);
        };
    } else if (name == "skew") {
        apply = [](Node* node, const LayoutValue& value) {
            if (auto* v = std::get_if<Vec2>(&value)) {
                node->setSkewX(v->x);
                node->setSkewY(v->y);
            }
        };
    } else if (name == "opacity") {
        apply = [](Node* node, const LayoutValue& value) {
            if (auto* v = std::get_if<uint8_t>(&value)) node->setOpacity(*v);
        };
    } else if (name == "color") {
        apply = [](Node* node, const LayoutValue& value) {
            if (auto* v = std::get_if<Color3B>(&value)) node->setColor(*v);
        };
    } else if (name == "visible") {
        apply = [](Node* node, const LayoutValue& value) {
            if (auto* v = std::get_if<bool>(&value)) node->setVisible(*v);
        };
    } else if (name == "displayFrame") {
        apply = [](Node* node, const LayoutValue& value) {
            auto* sprite = dynamic_cast<Sprite*>(node);
            auto* frame = std::get_if<LayoutSpriteFrame>(&value);
            // Image files only, as for the property; an image that cannot be had leaves the sprite.
            if (!sprite || !frame || !frame->sheet.empty() || frame->frame.empty()) return;
            if (SpriteFrame* picture = SpriteFrame::create(frame->frame)) sprite->setSpriteFrame(picture);
        };
    } else {
        return;
    }

    const std::vector<LayoutKeyframe>& keys = track.keyframes;
    std::vector<FiniteTimeAction*> steps;
    Node* node = animated.node;
    // The first keyframe's value holds from the start of the timeline, whenever that keyframe is.
    apply(node, keys.front().value);
    if (keys.front().time > 0) steps.push_back(DelayTime::create(keys.front().time));
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const LayoutKeyframe& from = keys[i];
        const LayoutKeyframe& to = keys[i + 1];
        const float duration = to.time > from.time ? to.time - from.time : 0;
        // Values with no middle (visibility, pictures) jump at the next keyframe, as instant easing does.
        if (from.easing == LayoutEasing::Instant || std::holds_alternative<bool>(from.value)
            || std::holds_alternative<LayoutSpriteFrame>(from.value)) {
            if (duration > 0) steps.push_back(DelayTime::create(duration));
            const LayoutValue target = to.value;
            steps.push_back(CallFunc::create([node, apply, target] { apply(node, target); }));
            continue;
        }
        const LayoutValue a = from.value, b = to.value;
        const LayoutEasing easing = from.easing;
        const float option = from.easingOption;
        steps.push_back(ActionTween::create(duration, 0, 1, [node, apply, a, b, easing, option](float progress) {
            apply(node, between(a, b, ease(easing, option, progress)));
        }));
    }
    if (steps.empty()) return;
    Sequence* sequence = Sequence::create(steps);
    sequence->setTag(kActionTag);
    node->runAction(sequence);
}

bool LayoutAnimationManager::runAnimationsForSequenceId(int32_t id)
{
    const LayoutSequence* sequence = nullptr;
    for (const LayoutSequence& candidate : sequences_)
        if (id >= 0 && candidate.id == static_cast<uint32_t>(id)) sequence = &candidate;
    if (!sequence) return false;

    stopAnimations();
    runningId_ = id;
    for (const AnimatedNode& animated : nodes_) {
        for (const LayoutNodeSequence& nodeSequence : animated.sequences) {
            if (nodeSequence.sequenceId != sequence->id) continue;
            for (const LayoutAnimatedProperty& track : nodeSequence.properties) runTrack(animated, track);
        }
    }
    if (root_) {
        // Keeps the manager alive until the timeline ends or the root's actions are dropped.
        retain();
        std::shared_ptr<LayoutAnimationManager> self(this, [](LayoutAnimationManager* manager) { manager->release(); });
        Sequence* end = Sequence::create(
            {DelayTime::create(sequence->duration), CallFunc::create([self, id] { self->sequenceEnded(id); })});
        end->setTag(kActionTag);
        root_->runAction(end);
    }
    return true;
}

bool LayoutAnimationManager::runAnimationsForSequenceNamed(const std::string& name)
{
    for (const LayoutSequence& sequence : sequences_)
        if (sequence.name == name) return runAnimationsForSequenceId(static_cast<int32_t>(sequence.id));
    return false;
}

void LayoutAnimationManager::runAutoPlaySequence()
{
    if (autoPlaySequenceId_ >= 0) runAnimationsForSequenceId(autoPlaySequenceId_);
}

void LayoutAnimationManager::stopAnimations()
{
    runningId_ = -1;
    for (const AnimatedNode& animated : nodes_)
        while (animated.node->getActionByTag(kActionTag)) animated.node->stopActionByTag(kActionTag);
    if (root_)
        while (root_->getActionByTag(kActionTag)) root_->stopActionByTag(kActionTag);
}

std::string LayoutAnimationManager::getRunningSequenceName() const
{
    for (const LayoutSequence& sequence : sequences_)
        if (runningId_ >= 0 && sequence.id == static_cast<uint32_t>(runningId_)) return sequence.name;
    return "";
}

void LayoutAnimationManager::sequenceEnded(int32_t id)
{
    if (runningId_ != id) return;
    runningId_ = -1;
    for (const LayoutSequence& sequence : sequences_) {
        if (sequence.id == static_cast<uint32_t>(id) && sequence.chainedSequenceId >= 0) {
            runAnimationsForSequenceId(sequence.chainedSequenceId);
            return;
        }
    }
}

}  // namespace engine
