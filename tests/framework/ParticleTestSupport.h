#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/2d/AnimationCache.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/EngineConfig.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/particle_test_support.h"
#include "engine/resource_test_support.h"
#include "framework/LumoCCParticleSystem.h"

namespace particle_test {

inline void resetParticleSwitches() {
    resetEngineParticleSwitches();
    engine::EngineConfig::setAutoAddSingleImage2Cache(false);
    LumoCCParticleSystem::setTotalParticleCountFactor(1.f);
}

inline void resetCaches() {
    engine::SpriteFrameCache::destroyInstance();
    engine::AnimationCache::destroyInstance();
    engine::TextureCache::destroyInstance();
}

// Points the file utilities' asset folder somewhere else for the life of the object and puts the
// previous folder back afterwards (other fixtures of the same run may rely on it).
class ScopedAssetsPath {
public:
    explicit ScopedAssetsPath(const std::string& folder)
        : _previous(engine::FileUtils::getInstance()->getAssetsPath()) {
        engine::FileUtils::getInstance()->setAssetsPath(folder);
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    ~ScopedAssetsPath() {
        engine::FileUtils::getInstance()->setAssetsPath(_previous);
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

private:
    std::string _previous;
};

// A fresh Director with a 640 x 1136 view and a running scene, fresh caches and particle
// switches, and a temporary asset folder.
class ParticleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        resetCaches();
        resetParticleSwitches();
        director->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0, 0, 640, 1136)));
        scene = engine::Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        resetCaches();
        resetParticleSwitches();
    }

    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(dt);
    }

    resource_test::TempFolder assets;
    ScopedAssetsPath assetsPath{assets.path()};
    engine::Scene* scene = nullptr;
};

}  // namespace particle_test
