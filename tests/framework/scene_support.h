#pragma once

// Helpers shared by the tests of the screen classes: a running scene, scene files from the
// fixture folder, textures and cached frames made in memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/reader/NodeLoaderLibrary.h"
#include "engine/reader/SceneReader.h"
#include "engine/renderer/Texture2D.h"

namespace scene_test {

// A texture of w x h opaque white pixels (autoreleased).
inline engine::Texture2D* makeTexture(int w, int h) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4), 255);
    auto* texture = new engine::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), engine::Texture2D::PixelFormat::RGBA8888, w, h,
                          engine::Size(float(w), float(h)));
    texture->autorelease();
    return texture;
}

// A frame of `texture` added to the frame cache under `name`.
inline engine::SpriteFrame* cacheFrame(const std::string& name, engine::Texture2D* texture,
                                       const engine::Rect& rect,
                                       const engine::Vec2& offset = engine::Vec2::ZERO,
                                       engine::Size original = engine::Size::ZERO) {
    if (original.width == 0 && original.height == 0) original = rect.size;
    engine::SpriteFrame* frame =
        engine::SpriteFrame::createWithTexture(texture, rect, false, offset, original);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    return frame;
}

// A running scene; scene files are read from tests/fixtures/framework.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        _oldAssets = engine::FileUtils::getInstance()->getAssetsPath();
        engine::FileUtils::getInstance()->setAssetsPath(GAME_FIXTURES_DIR "/framework/");
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::FileUtils::getInstance()->setAssetsPath(_oldAssets);
    }

    // One frame of `dt` seconds.
    static void frame(float dt) { engine::Director::getInstance()->mainLoop(dt); }
    static void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) frame(dt);
    }

    // Reads a scene file with the given library (the default one when null).
    engine::Node* read(const std::string& file, engine::NodeLoaderLibrary* library = nullptr,
                       engine::Ref* owner = nullptr) {
        if (!library) library = engine::NodeLoaderLibrary::createDefault();
        auto* reader = new engine::SceneReader(library);
        engine::Node* root = reader->readNodeGraphFromFile(file, owner);
        reader->release();
        return root;
    }

    engine::Scene* scene = nullptr;
    std::string _oldAssets;
};

}  // namespace scene_test
