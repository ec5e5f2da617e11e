#pragma once

#include <gtest/gtest.h>

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/platform/GLView.h"

// A fresh Director with a 640x1136 view and a running scene; frames are stepped with a fixed dt.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0, 0, 640, 1136)));
        scene = engine::Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override { engine::Director::getInstance()->reset(); }

    void frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(dt);
    }

    engine::Scene* scene = nullptr;
};
