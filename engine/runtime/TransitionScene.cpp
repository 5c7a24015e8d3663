#include "engine/runtime/TransitionScene.h"

#include <algorithm>

#include "engine/base/ChangeTracker.h"
#include "engine/runtime/Director.h"

namespace engine {

TransitionScene::TransitionScene(float duration, Scene* inScene)
    : duration_(std::max(0.0f, duration)),
      inScene_(inScene)
{
    if (inScene_) inScene_->retain();
}

TransitionScene::~TransitionScene()
{
    if (inScene_) inScene_->release();
    if (outScene_) outScene_->release();
}

std::string TransitionScene::getDescription() const
{
    return "<TransitionScene | tag = " + std::to_string(getTag()) + ">";
}

float TransitionScene::getProgress() const
{
    if (duration_ <= 0) return 1;
    return static_cast<float>(std::min(1.0, elapsed_ / duration_));
}

void TransitionScene::setOutScene(Scene* outScene) { assignRetained(outScene_, outScene); }

void TransitionScene::onEnter()
{
    Scene::onEnter();
    elapsed_ = 0;
    if (inScene_ && !inScene_->isRunning()) inScene_->onEnter();
    scheduleUpdate();
    updateTransition(0);
}

void TransitionScene::onExit()
{
    Scene::onExit();
    if (outScene_ && outScene_->isRunning()) outScene_->onExit();
    if (inScene_ && inScene_->isRunning()) inScene_->onExit();
}

void TransitionScene::cleanup()
{
    Scene::cleanup();
    if (outScene_) outScene_->cleanup();
    if (inScene_) inScene_->cleanup();
}

void TransitionScene::update(float dt)
{
    elapsed_ += dt;
    // Every frame of a transition draws differently.
    ChangeTracker::markChanged();
    updateTransition(getProgress());
    if (elapsed_ >= duration_) {
        unscheduleUpdate();
        Director::getInstance().transitionDidFinish(this);
    }
}

void TransitionScene::updateTransition(float) {}

Scene* TransitionScene::finish()
{
    updateTransition(1);
    if (Scene* out = outScene_) {
        outScene_ = nullptr;
        if (out->isRunning()) out->onExit();
        out->cleanup();
        out->release();
    }
    Scene* in = inScene_;
    inScene_ = nullptr;
    Scene::onExit();
    Scene::cleanup();
    return in;
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (outScene_) outScene_->visit(renderer, parentToWorld);
    if (inScene_) inScene_->visit(renderer, parentToWorld);
    Scene::visit(renderer, parentToWorld);
}

void TransitionScene::forEachInDrawingOrder(const std::function<void(Node*)>& function)
{
    if (outScene_) outScene_->forEachInDrawingOrder(function);
    if (inScene_) inScene_->forEachInDrawingOrder(function);
    Scene::forEachInDrawingOrder(function);
}

}  // namespace engine
