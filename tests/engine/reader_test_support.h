/*
 * Gives the scene-reader tests a clean engine and a set of node classes that record what the
 * reader does to them. The fixture builds a sandbox, a running scene and a loader library, and
 * read() passes that library to a new SceneReader. The library's test loaders create recording
 * nodes, whose public fields hold the members, callbacks and frame indices they receive for a test
 * to check. Engine singletons and switches are shared by the whole process, so they are reset both
 * before and after each test. Recorded node and sender pointers are plain, without a retain, and
 * are good only while the tree that owns those objects lives.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/2d/Layer.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Value.h"
#include "engine/platform/GLView.h"
#include "engine/reader/ActionFrameIndex.h"
#include "engine/reader/AnimationManager.h"
#include "engine/reader/NodeLoaders.h"
#include "engine/reader/SceneReader.h"
#include "engine/renderer/TextureCache.h"
#include "resource_test_support.h"

namespace reader_test {

// A screen-like layer that records what the reader hands it.
class TestLayer : public engine::Layer,
                  public engine::CCBMemberVariableAssigner,
                  public engine::CCBSelectorResolver,
                  public engine::NodeLoaderListener,
                  public engine::AnimationManagerDelegate {
public:
    // The new object's own reference goes to the autorelease pool, so a caller that wants the
    // layer to outlast the pool must retain it or add it to a parent.
    static TestLayer* create() {
        auto* layer = new TestLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }

    // A target other than this object is refused with false and leaves the map untouched. If a
    // name arrives twice, the later node replaces the earlier one.
    bool onAssignCCBMemberVariable(engine::Ref* target, const std::string& name,
                                   engine::Node* node) override {
        if (target != this) return false;
        members[name] = node;
        return true;
    }
    // Returns false even after recording, so the caller sees the property as not taken. Pairs are
    // kept in order of arrival, repeats included.
    bool onAssignCCBCustomProperty(engine::Ref* target, const std::string& name,
                                   const engine::Value& value) override {
        if (target == this) custom.emplace_back(name, value);
        return false;
    }
    // A name resolves only when this object is the target; any other pair gives a null selector.
    engine::SEL_CallFuncN onResolveCCBCCCallFuncSelector(engine::Ref* target,
                                                         const std::string& name) override {
        if (target == this && name == "onHalf") return callfuncN_selector(TestLayer::onHalf);
        return nullptr;
    }
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                           const std::string& name) override {
        if (target == this && name == "onMenu") return menu_selector(TestLayer::onMenu);
        return nullptr;
    }
    // The member count is taken again at each call, so after loading it holds the value from the
    // last notification. Comparing it with members.size() shows whether members were assigned
    // after that notification.
    void onNodeLoaded(engine::Node*, engine::NodeLoader*) override {
        ++loadedCount;
        membersWhenLoaded = members.size();
    }
    void completedAnimationSequenceNamed(const std::string& name) override { completed.push_back(name); }

    void onHalf(engine::Node* node) {
        ++halfCalls;
        halfNode = node;
    }
    void onMenu(engine::Ref*) { ++menuCalls; }

    // Looks up with find() because operator[] would insert a null entry for a missing name and
    // change the count that onNodeLoaded samples. An unknown name gives null.
    engine::Node* member(const std::string& name) const {
        auto it = members.find(name);
        return it == members.end() ? nullptr : it->second;
    }

    std::map<std::string, engine::Node*> members;
    std::vector<std::pair<std::string, engine::Value>> custom;
    std::vector<std::string> completed;
    int loadedCount = 0;
    size_t membersWhenLoaded = 0;
    int halfCalls = 0;
    engine::Node* halfNode = nullptr;
    int menuCalls = 0;
};

class TestLayerLoader : public engine::LayerLoader {
public:
    static TestLayerLoader* create() {
        auto* loader = new TestLayerLoader();
        loader->autorelease();
        return loader;
    }
    // The count rises before the layer is created, so made equals the number of createNode calls
    // on this loader.
    engine::Node* createNode(engine::Node*, engine::SceneReader*) override {
        ++made;
        return TestLayer::create();
    }
    int made = 0;
};

// The object that reads a popup: takes the members addressed to the owner.
class TestOwner : public engine::Node,
                  public engine::CCBMemberVariableAssigner,
                  public engine::CCBSelectorResolver {
public:
    static TestOwner* create() {
        auto* owner = new TestOwner();
        owner->init();
        owner->autorelease();
        return owner;
    }
    // Follows the same rule as TestLayer: names are taken only for this very object. With an owner
    // passed to read(), a test can fetch nodes from this map by name.
    bool onAssignCCBMemberVariable(engine::Ref* target, const std::string& name,
                                   engine::Node* node) override {
        if (target != this) return false;
        members[name] = node;
        return true;
    }
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                           const std::string& name) override {
        if (target == this && name == "onOwnerMenu") return menu_selector(TestOwner::onOwnerMenu);
        return nullptr;
    }
    // Control handlers take an event type besides the sender, so they resolve through this method
    // and not through the menu one. "onOwnerMenu" gets null here.
    engine::extension::Control::Handler onResolveCCBCCControlSelector(engine::Ref* target,
                                                                      const std::string& name) override {
        if (target == this && name == "onRateGoClick") return cccontrol_selector(TestOwner::onRateGoClick);
        return nullptr;
    }
    void onOwnerMenu(engine::Ref* sender) {
        ++menuCalls;
        lastSender = sender;
    }
    // Each event is stored with its sender, the type turned into an int, so a test can check order
    // and repeats.
    void onRateGoClick(engine::Ref* sender, engine::extension::Control::EventType event) {
        controlEvents.emplace_back(sender, int(event));
    }

    std::map<std::string, engine::Node*> members;
    std::vector<std::pair<engine::Ref*, int>> controlEvents;
    int menuCalls = 0;
    engine::Ref* lastSender = nullptr;
};

// A sprite driven by a frame index.
class IndexedSprite : public engine::Sprite, public engine::FrameIndexable {
public:
    static IndexedSprite* create() {
        auto* sprite = new IndexedSprite();
        sprite->init();
        sprite->autorelease();
        return sprite;
    }
    // Stores the index without changing the sprite. Repeats are kept, so the list shows every
    // update and not just the changes.
    void setFrameIndex(int index) override { indices.push_back(index); }
    std::vector<int> indices;
};

class IndexedSpriteLoader : public engine::SpriteLoader {
public:
    static IndexedSpriteLoader* create() {
        auto* loader = new IndexedSpriteLoader();
        loader->autorelease();
        return loader;
    }
    engine::Node* createNode(engine::Node*, engine::SceneReader*) override { return IndexedSprite::create(); }
    // Takes "frameIndex" for the recorder and passes other names to the base loader, which keeps
    // ordinary sprite properties working. The static_cast relies on createNode of this same loader
    // having made the node.
    void handleByteProperty(engine::Node* node, engine::Node* parent, const std::string& name,
                            unsigned char value, engine::SceneReader* reader) override {
        if (name == "frameIndex") {
            static_cast<IndexedSprite*>(node)->setFrameIndex(value);
        } else {
            SpriteLoader::handleByteProperty(node, parent, name, value, reader);
        }
    }
};

// Fresh file utilities (a temporary asset folder, the scene fixtures on the search path), caches,
// switches, a running scene on a 640 x 1136 view and a default loader library with the test
// classes.
class ReaderTest : public ::testing::Test {
protected:
    // A derived fixture must call this before its own setup, since the reset here would clear a
    // sound player installed earlier. The library is retained for the length of the test, and
    // TearDown gives that reference back.
    void SetUp() override {
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        sandbox = std::make_unique<resource_test::FileSandbox>();
        sandbox->files()->addSearchPath(std::string(GAME_FIXTURES_DIR) + "/scenes/");
        resetEngineState();
        director->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0, 0, 640, 1136)));
        scene = engine::Scene::create();
        director->runWithScene(scene);
        library = engine::NodeLoaderLibrary::createDefault();
        library->retain();
        library->registerNodeLoader("TestLayer", TestLayerLoader::create());
        library->registerNodeLoader("IndexedSprite", IndexedSpriteLoader::create());
    }
    // The sandbox goes last, so the director and the caches are torn down while its file utilities
    // still exist.
    void TearDown() override {
        engine::safeRelease(library);
        engine::Director::getInstance()->reset();
        resetEngineState();
        sandbox.reset();
    }

    // Runs from SetUp and TearDown, so a switch changed in one test does not reach the next. A
    // test that changes another global setting needs a matching line here.
    static void resetEngineState() {
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::NotificationCenter::getInstance()->reset();
        // Needed because a test's player may capture its fixture, as TimelineTest's does, and
        // would otherwise outlive it.
        engine::AnimationManager::setSoundPlayer(nullptr);
        engine::NodeLoaderLibrary::clearDefaultNodeLoaders();
        engine::EngineConfig::setCCBAudioEnable(true);
        engine::EngineConfig::setCcbEfxPrefix("");
        engine::EngineConfig::setPushNotificationWhenCCBSoundPlayed(false);
        engine::EngineConfig::setIgnoreCCBPath(false);
        engine::EngineConfig::setOpacityCCBEnable(false);
        engine::EngineConfig::setColorCCBEnable(false);
        engine::EngineConfig::setDefaultEmptyPic("");
        engine::EngineConfig::setAutoAddSingleImage2Cache(false);
        engine::EngineConfig::setCCBParticleUseTexturePlist(false);
    }

    // Reads `file` with a fresh reader on the test library.
    engine::Node* read(const std::string& file, engine::Ref* owner = nullptr,
                       engine::AnimationManager** manager = nullptr) {
        auto* reader = new engine::SceneReader(library);
        engine::Node* root = reader->readNodeGraphFromFile(file, owner);
        // The manager is fetched before the release below, which may destroy the reader. Neither
        // it nor the root is retained for the caller, so the tests add the root to the scene
        // before running frames.
        if (manager) *manager = reader->getAnimationManager();
        reader->release();
        return root;
    }

    // Writes a scene file into the asset folder.
    void writeScene(const std::string& name, const std::string& json) { sandbox->assets.write(name, json); }

    // The default step of 0.125 is exact in binary floating point, so repeated steps add up
    // without rounding and land right on keyframe times such as 0.25 or 1.5.
    void frames(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(dt);
    }

    std::unique_ptr<resource_test::FileSandbox> sandbox;
    engine::Scene* scene = nullptr;
    engine::NodeLoaderLibrary* library = nullptr;
};

}  // namespace reader_test
