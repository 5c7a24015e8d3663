// A scene that takes the running scene out and a new scene in over a duration, run through
// Director::replaceScene. While it runs both scenes are running (their timers and actions go on);
// when its time is up the director completes it at the end of that step: the old scene exits, is
// cleaned up and released, and the new scene becomes the running scene and gets
// onEnterTransitionDidFinish. Touches that begin during a transition are not dispatched.
#pragma once

#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    ~TransitionScene() override;
    std::string getDescription() const override;

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }
    // 0 at the start, 1 when the time is up.
    float getProgress() const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    // Draws the old scene, then the new one, then the transition's own children.
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    void forEachInDrawingOrder(const std::function<void(Node*)>& function) override;

protected:
    // The new scene is retained.
    TransitionScene(float duration, Scene* inScene);
    // Applies the look at `progress`; called every frame of the transition.
    virtual void updateTransition(float progress);

private:
    friend class Director;
    void setOutScene(Scene* outScene);
    // Ends the transition: the old scene exits, is cleaned up and released, the transition itself
    // exits; returns the new scene with one reference for the caller.
    Scene* finish();

    float duration_;
    double elapsed_ = 0;
    Scene* inScene_;             // retained until handed over
    Scene* outScene_ = nullptr;  // retained until the end
};

}  // namespace engine
