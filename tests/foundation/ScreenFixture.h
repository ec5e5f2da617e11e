#pragma once

// A running Director with a 640x1136 view over a chosen asset folder, for the screen tests of
// tests/foundation and tests/framework. Header-only so both test programs can use it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/2d/AnimationCache.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/TextureCache.h"
#include "engine/testing/TouchInjector.h"

namespace screen_test {

// One temporary writable folder per test program, removed when the program ends.
inline const std::string& writableDir() {
    struct Folder {
        Folder() {
            std::string pattern = (std::filesystem::temp_directory_path() / "screen_tests_XXXXXX").string();
            char* made = mkdtemp(pattern.data());
            path = made ? std::string(made) + "/" : std::string();
        }
        ~Folder() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
        std::string path;
    };
    static const Folder folder;
    return folder.path;
}

inline std::string screensDir() {
    return GAME_FIXTURES_DIR "/screens/";
}
inline std::string hostAssetsDir() {
    return GAME_ASSETS_DIR "/";
}

class ScreenFixture : public ::testing::Test {
protected:
    // The asset folder the test reads from.
    virtual std::string assetsDir() const { return screensDir(); }

    void SetUp() override {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        _previousAssets = files->getAssetsPath();
        _previousWritable = files->getWritablePath();
        files->setWritablePath(writableDir());
        files->setAssetsPath(assetsDir());
        files->purgeCachedEntries();
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0, 0, 640, 1136)));
        scene = engine::Scene::create();
        director->runWithScene(scene);
    }

    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::AudioEngine::end();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::FileUtils::getInstance()->setAssetsPath(_previousAssets);
        engine::FileUtils::getInstance()->setWritablePath(_previousWritable);
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

    void frames(int n, float dt = 0.01f) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(dt);
    }

    // A plain node of that content size, added to `parent`.
    static engine::Node* sized(float w, float h, engine::Node* parent) {
        engine::Node* node = engine::Node::create();
        node->setContentSize(engine::Size(w, h));
        parent->addChild(node);
        return node;
    }

    // A file of `bytes` bytes in the writable folder; returns its full path.
    static std::string writeFile(const std::string& name, size_t bytes) {
        const std::string path = writableDir() + name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }

    engine::Scene* scene = nullptr;
    engine::TouchInjector touch;

private:
    std::string _previousAssets;
    std::string _previousWritable;
};

}  // namespace screen_test
