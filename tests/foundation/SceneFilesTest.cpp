/*
 * Checks how .ccbi screen files turn into node trees, and who receives their members, clicks and
 * parameters. The tests run on the fixture's live Director and read from the screens fixture
 * folder. Files are loaded in three ways: through loadFromCCB with an owner, through the create
 * functions that take a Json parameter object, and through the get_ccb readers, which accept extra
 * loaders.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "ScreenLayers.h"
#include "TestSupport.h"
#include "engine/2d/Layer.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/ControlButton.h"
#include "foundation/KolvNode.h"
#include "foundation/KolvTool.h"

using namespace engine;
using engine::extension::ControlButton;

namespace {

class SceneFiles : public screen_test::ScreenFixture {
protected:
    // Registers the loaders on top of the base set-up, so that the files yield QGameLayer and
    // RecordingLayer objects, which the dynamic_casts in the tests rely on.
    void SetUp() override {
        ScreenFixture::SetUp();
        screen_test::registerScreenLoaders();
    }
};

TEST_F(SceneFiles, PopupMembersAddressedToTheOwnerBindIntoTheScreen) {
    QCoreLayer* screen = createQcoreLayerFromCCb("clicks.ccbi", json11::Json::object{});
    ASSERT_NE(screen, nullptr);
    auto* popup = dynamic_cast<QCoreLayer*>(loadFromCCB("popup.ccbi", screen));
    ASSERT_NE(popup, nullptr);
    // A loaded popup comes back unattached, even with an owner given; adding it to the tree is
    // left to the caller.
    EXPECT_EQ(popup->getParent(), nullptr);
    // The count is asserted first so that the lookup on the next line dereferences an entry that
    // exists. ndShared is a child of the popup yet is recorded with the owner, while ndOwn stays
    // in the popup's own map.
    ASSERT_EQ(screen->_memberNodes.count("ndShared"), 1u);
    EXPECT_EQ(screen->_memberNodes["ndShared"]->getParent(), popup);
    EXPECT_EQ(popup->_memberNodes.count("ndShared"), 0u);
    EXPECT_EQ(popup->_memberNodes.count("ndOwn"), 1u);
    EXPECT_EQ(screen->_memberNodes.count("ndOwn"), 0u);
}

TEST_F(SceneFiles, PopupButtonReachesTheOwnersHandler) {
    // The settings store outlives a single test, so an old value could pass for the 1 that the tap
    // has to write.
    foundation_test::eraseKeys({"rateClicked"});
    QCoreLayer* screen = createQcoreLayerFromCCb("game.ccbi", json11::Json::object{});
    ASSERT_NE(dynamic_cast<QGameLayer*>(screen), nullptr);
    scene->addChild(screen);
    auto* popup = dynamic_cast<QCoreLayer*>(loadFromCCB("popup.ccbi", screen));
    ASSERT_NE(popup, nullptr);
    popup->setPosition(100, 100);
    screen->addChild(popup);
    frames(1);
    touch.tap(Vec2(300, 250));  // btnGo: "onRateGoClick" of the owner
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("rateClicked", 0), 1);
}

TEST_F(SceneFiles, ScreensGetTheirParametersBeforeTheyBuild) {
    Scene* made = createQcoreLayerSceneFromCCb("nest_outer.ccbi", json11::Json::object{});
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->getChildrenCount(), 1);
    auto* screen = dynamic_cast<screen_test::RecordingLayer*>(made->getChildren().at(0));
    ASSERT_NE(screen, nullptr);
    // paramsAtLoad is copied inside onLayerDidLoad, and a default Json is null. Being an object,
    // even an empty one, shows that the parameters were set before the hook ran.
    EXPECT_TRUE(screen->paramsAtLoad.is_object());
    EXPECT_TRUE(screen->_params.object_items().empty());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);  // not run

    QCoreLayer* bare = createQcoreLayerFromCCb("nest_outer.ccbi", json11::Json::object{{"type", "play"}});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getParent(), nullptr);
    EXPECT_EQ(dynamic_cast<screen_test::RecordingLayer*>(bare)->paramsAtLoad["type"].string_value(), "play");
}

TEST_F(SceneFiles, UnreadableFilesGiveNull) {
    for (const char* file : {"no_such_file.ccbi", "broken.ccbi"}) {
        EXPECT_EQ(loadFromCCB(file, nullptr), nullptr) << file;
        EXPECT_EQ(createQcoreLayerFromCCb(file, json11::Json::object{}), nullptr) << file;
        EXPECT_EQ(createQcoreLayerSceneFromCCb(file, json11::Json::object{}), nullptr) << file;
        EXPECT_EQ(kolv::tool::get_ccb(file, nullptr, {}), nullptr) << file;
    }
    // A readable file can still give null: loadFromCCB returns a node for this one, while
    // createQcoreLayerFromCCb gives nothing.
    EXPECT_NE(loadFromCCB("plain_layer.ccbi", nullptr), nullptr);
    EXPECT_EQ(createQcoreLayerFromCCb("plain_layer.ccbi", json11::Json::object{}), nullptr);
}

TEST_F(SceneFiles, ReadersWithExtraLoaders) {
    // The tool's reader forgets its loaders after each call; the node namespace's keeps them.
    kolv::LoaderList recording = {{"RecordingLayer", QLayerLoader<screen_test::RecordingLayer>::create()}};
    EXPECT_NE(dynamic_cast<screen_test::RecordingLayer*>(
                  kolv::tool::get_ccb("nest_outer.ccbi", nullptr, recording)),
              nullptr);
    // Expected to be null although SetUp registered a RecordingLayer loader, so the tool's reader
    // does not draw on that registration.
    EXPECT_EQ(dynamic_cast<screen_test::RecordingLayer*>(kolv::tool::get_ccb("nest_outer.ccbi", nullptr, {})),
              nullptr);
    EXPECT_NE(dynamic_cast<screen_test::RecordingLayer*>(
                  kolv::node::get_ccb("nest_outer.ccbi", nullptr, recording)),
              nullptr);
    EXPECT_NE(dynamic_cast<screen_test::RecordingLayer*>(kolv::node::get_ccb("nest_outer.ccbi", nullptr, {})),
              nullptr);
}

}  // namespace
