// The fixture the runtime suites share: a fresh director with a running scene, frames stepped by
// hand, and a node that reports its own destruction.
#pragma once

#include <gtest/gtest.h>

#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace runtime_test {

// Sets *destroyed when freed, so a test sees exactly when the last reference went.
class TrackedNode : public engine::Node {
public:
    static TrackedNode* create(bool* destroyed)
    {
        auto* node = new TrackedNode(destroyed);
        node->autorelease();
        return node;
    }
    ~TrackedNode() override { *destroyed_ = true; }

private:
    explicit TrackedNode(bool* destroyed) : destroyed_(destroyed) {}
    bool* destroyed_;
};

class TrackedScene : public engine::Scene {
public:
    static TrackedScene* create(bool* destroyed)
    {
        auto* scene = new TrackedScene(destroyed);
        scene->autorelease();
        return scene;
    }
    ~TrackedScene() override { *destroyed_ = true; }

private:
    explicit TrackedScene(bool* destroyed) : destroyed_(destroyed) {}
    bool* destroyed_;
};

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director().reset();
        scene_ = engine::Scene::create();
        director().runWithScene(scene_);
    }
    void TearDown() override { director().reset(); }

    static engine::Director& director() { return engine::Director::getInstance(); }
    static void step(float dt, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) director().mainLoopStep(dt);
    }
    // A node attached to the running scene.
    engine::Node* addNode(int z = 0)
    {
        engine::Node* node = engine::Node::create();
        scene_->addChild(node, z);
        return node;
    }

    engine::Scene* scene_ = nullptr;
};

}  // namespace runtime_test
