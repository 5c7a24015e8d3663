#include "engine/runtime/Director.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/ChangeTracker.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/runtime/TransitionScene.h"
#include "engine/scene/Scene.h"

namespace engine {

Director& Director::getInstance()
{
    // Never destroyed: nodes still alive at exit call back into the director from their
    // destructors, whatever the order of static destruction.
    static Director* director = new Director();
    return *director;
}

void Director::runWithScene(Scene* scene)
{
    if (!scene) return;
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    nextScene_ = scene;
    applyNextScene();
}

void Director::replaceScene(Scene* scene)
{
    if (!scene || scene == nextScene_ || (scene == runningScene_ && !nextScene_)) return;
    if (!runningScene_ && !nextScene_) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    // The superseded scene never ran; it goes through the pool in case the caller still uses it.
    if (nextScene_) nextScene_->autorelease();
    nextScene_ = scene;
}

bool Director::isInTransition() const { return dynamic_cast<TransitionScene*>(runningScene_) != nullptr; }

void Director::transitionDidFinish(TransitionScene* transition)
{
    if (transition == runningScene_) transitionDone_ = true;
}

void Director::finishTransition()
{
    transitionDone_ = false;
    auto* transition = dynamic_cast<TransitionScene*>(runningScene_);
    if (!transition) return;
    ChangeTracker::markChanged();
    Scene* inScene = transition->finish();  // the old scene has exited and is released
    runningScene_ = inScene;                // the reference finish handed over
    transition->release();
    if (inScene) inScene->onEnterTransitionDidFinish();
}

void Director::applyNextScene()
{
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    if (!next) return;
    ChangeTracker::markChanged();
    // A transition still running is completed first, so its new scene is the one being replaced.
    if (isInTransition()) finishTransition();

    if (auto* transition = dynamic_cast<TransitionScene*>(next)) {
        Scene* old = runningScene_;
        runningScene_ = transition;
        if (old) old->onExitTransitionDidStart();
        transition->setOutScene(old);
        if (old) old->release();
        transition->onEnter();
        transition->onEnterTransitionDidFinish();
        return;
    }

    Scene* old = runningScene_;
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    runningScene_ = next;
    if (old) old->release();
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::mainLoopStep(float dt)
{
    ++totalFrames_;
    EngineThreadQueue::getInstance().runPending();
    actionManager_.update(dt);
    scheduler_.update(dt);
    if (transitionDone_) finishTransition();
    applyNextScene();
    AutoreleasePool::getInstance().drain();
}

double Director::secondsUntilNextStep() const
{
    if (nextScene_ || transitionDone_ || actionManager_.hasActiveActions()
        || EngineThreadQueue::getInstance().pendingCount() > 0)
        return 0;
    return scheduler_.secondsUntilNextCall();
}

void Director::reset()
{
    if (nextScene_) {
        nextScene_->release();
        nextScene_ = nullptr;
    }
    if (Scene* running = runningScene_) {
        runningScene_ = nullptr;
        running->onExit();
        running->cleanup();
        running->release();
    }
    transitionDone_ = false;
    scheduler_.unscheduleAll();
    actionManager_.removeAllActions();
    eventDispatcher_.removeAllEventListeners();
    endRequested_ = false;
    animating_ = true;
    totalFrames_ = 0;
    designSize_ = Size(640, 960);
    animationInterval_ = 1.0 / 60;
    ChangeTracker::markChanged();
    AutoreleasePool::getInstance().drain();
}

}  // namespace engine
