/*
 * Gives engine tests a fresh world to draw in: temporary folders, emptied caches and a running
 * scene, plus helpers that write pictures and text files into the asset folder. A test derives
 * from the fixture, writes its assets through picture or asset, adds nodes to scene and steps the
 * director with frames. The director, the caches and the switches are shared by the whole process,
 * so the fixture resets them both before and after a test.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/2d/AnimationCache.h"
#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/EngineConfig.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Image.h"
#include "engine/renderer/TextureCache.h"
#include "resource_test_support.h"

namespace drawables_test {

// Writes a w x h picture filled with one colour as PNG (with alpha) to `path`.
inline void writePng(const std::string& path, int w, int h,
                     engine::Color4B fill = engine::Color4B(10, 20, 30, 255)) {
    // The cast makes the product a size_t, so a large picture does not overflow int; 2 x 3 pixels
    // take 24 bytes.
    std::vector<unsigned char> pixels(size_t(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = fill.r, pixels[i + 1] = fill.g, pixels[i + 2] = fill.b, pixels[i + 3] = fill.a;
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    engine::Image image;
    // A failed ASSERT leaves only this function; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), w, h, 8));
    ASSERT_TRUE(image.saveToFile(path));
}

// Fresh file utilities (assets and writable folders in temporary folders), fresh caches and
// switches, and a running scene on a 640 x 1136 view.
class DrawablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        sandbox = std::make_unique<resource_test::FileSandbox>();
        resetCaches();
        director->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0, 0, 640, 1136)));
        scene = engine::Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override {
        // Undoes SetUp backwards: the director is reset while caches and folders still exist, and
        // the folders go last.
        engine::Director::getInstance()->reset();
        resetCaches();
        sandbox.reset();
    }

    static void resetCaches() {
        engine::SpriteFrameCache::destroyInstance();
        engine::AnimationCache::destroyInstance();
        engine::BMFontConfiguration::purgeCachedData();
        engine::TextureCache::destroyInstance();
        engine::EngineConfig::setAutoAddSingleImage2Cache(false);
        engine::EngineConfig::setDefaultEmptyPic("");
        engine::EngineConfig::setPictureReplaceWebp(false);
    }

    // Writes a picture into the asset folder; returns its name.
    std::string picture(const std::string& name, int w, int h,
                        engine::Color4B fill = engine::Color4B(10, 20, 30, 255)) {
        // The name is appended as it is, so the assets path must already end with any separator
        // needed.
        writePng(sandbox->assets.path() + name, w, h, fill);
        return name;
    }
    std::string asset(const std::string& name, const std::string& text) {
        sandbox->assets.write(name, text);
        return name;
    }

    void frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(dt);
    }

    std::unique_ptr<resource_test::FileSandbox> sandbox;
    engine::Scene* scene = nullptr;
};

}  // namespace drawables_test
