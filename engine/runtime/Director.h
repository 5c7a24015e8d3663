// The director: the running scene and its replacement, the main-loop step and the services every
// node shares (scheduler, action manager, event dispatcher). One per process, on the engine
// thread.
//
// Scene changes are deferred: replaceScene only records the next scene, and the change happens at
// the end of the main-loop step. So a scene replaced from inside a timer, an action or a touch
// callback stays alive until that code has returned.
#pragma once

#include "engine/base/Size.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Scheduler.h"

namespace engine {

class Scene;
class TransitionScene;

class Director {
public:
    static Director& getInstance();

    // While a transition runs this is the transition scene (TransitionScene::getInScene gives the
    // scene fading in); afterwards it is the new scene.
    Scene* getRunningScene() const { return runningScene_; }
    // Runs the first scene at once (onEnter, onEnterTransitionDidFinish). With a scene already
    // running it behaves as replaceScene.
    void runWithScene(Scene* scene);
    // The scene (often a TransitionScene around the new scene) replaces the running one at the end
    // of the current main-loop step; a later call in the same step wins. Without a transition the
    // old scene exits and is released then; through a transition, when the transition ends.
    void replaceScene(Scene* scene);
    bool isInTransition() const;

    // Asks the application to end; the platform loop stops stepping when it sees the flag.
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }
    // The platform loop steps frames only while the animation runs; the application stops it
    // while it is in the background. Running unless stopped.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // One frame: the functions posted to the engine thread, actions, frame updates and timers, a
    // pending scene change, then the autorelease pool is drained.
    void mainLoopStep(float dt);
    // Seconds until a main-loop step would do anything: 0 while actions run, a frame update or
    // a transition is scheduled, a scene change waits or work is posted to the engine thread; the
    // soonest timer's time otherwise; infinity when only an outside event can change anything.
    double secondsUntilNextStep() const;
    unsigned getTotalFrames() const { return totalFrames_; }

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actionManager_; }
    EventDispatcher& getEventDispatcher() { return eventDispatcher_; }

    // The size of the design coordinate space; 640 x 960 unless set.
    const Size& getDesignSize() const { return designSize_; }
    void setDesignSize(const Size& size) { designSize_ = size; }
    Size getWinSize() const { return designSize_; }
    // Seconds between frames the platform loop aims for; 1/60 unless set.
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }

    // Back to the state of a fresh process, for tests: the running and pending scenes exit and
    // are released, every timer, action and listener is removed, the end flag and the settings
    // are cleared and the autorelease pool is drained. Work posted to the engine thread is kept.
    void reset();

private:
    friend class TransitionScene;
    Director() = default;
    // Called by the running transition when its time is up; completed at the end of the step.
    void transitionDidFinish(TransitionScene* transition);
    void applyNextScene();
    void finishTransition();

    Scheduler scheduler_;
    ActionManager actionManager_;
    EventDispatcher eventDispatcher_;
    Scene* runningScene_ = nullptr;  // retained
    Scene* nextScene_ = nullptr;     // retained; applied at the end of the step
    bool transitionDone_ = false;
    bool endRequested_ = false;
    bool animating_ = true;
    unsigned totalFrames_ = 0;
    Size designSize_{640, 960};
    double animationInterval_ = 1.0 / 60;
};

}  // namespace engine
