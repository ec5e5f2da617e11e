#pragma once

#include <gtest/gtest.h>

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"

namespace engine::testing {

// A running scene with one node at (10, 20); frames are stepped with a fixed dt.
class ActionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        node = Node::create();
        node->setPosition(10.f, 20.f);
        scene->addChild(node);
    }
    void TearDown() override { Director::getInstance()->reset(); }

    static void frames(int count, float dt = 0.25f) {
        for (int i = 0; i < count; ++i) Director::getInstance()->mainLoop(dt);
    }

    Scene* scene = nullptr;
    Node* node = nullptr;
};

}  // namespace engine::testing
