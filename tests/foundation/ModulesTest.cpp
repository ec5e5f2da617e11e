/*
 * Covers the module switches, which start disabled, and the on-screen debug log built on one of
 * them. The log has two gates: enabled permits it at all, and logOn, flipped by a button in the
 * scene, decides whether lines are taken in. While it runs, a frame moves the button into the
 * current scene, empties the collected lines into a window and updates the registered debug nodes.
 * The tests therefore change state first and step a frame before looking.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "engine/2d/Label.h"
#include "engine/2d/Layer.h"
#include "engine/base/Log.h"
#include "engine/ui/ControlButton.h"
#include "foundation/KolvLayer.h"
#include "foundation/Modules.h"

using namespace engine;
using engine::extension::Control;
using engine::extension::ControlButton;

namespace {

TEST(ModuleObjects, AllOffWithTheirGroups) {
    // Group numbers run from 1 to 25; 0 and 26 lie just outside and give null. Modules that belong
    // to no group carry -1.
    for (int group = 1; group <= 25; ++group) {
        ModuleBase* module = groupModule(group);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->groupId, group);
        EXPECT_FALSE(module->enabled);
    }
    EXPECT_EQ(groupModule(0), nullptr);
    EXPECT_EQ(groupModule(26), nullptr);
    EXPECT_EQ(groupModule(24), &_group24);
    for (ModuleBase* module :
         std::initializer_list<ModuleBase*>{&_drovjigsawtest, &_dtest, &_rtest, &_discard13, _dlog, &_rlog}) {
        EXPECT_EQ(module->groupId, -1);
        EXPECT_FALSE(module->enabled);
    }
}

class PartLogTest : public screen_test::ScreenFixture {
protected:
    std::string assetsDir() const override { return screen_test::hostAssetsDir(); }
    void SetUp() override {
        ScreenFixture::SetUp();
        log = new PartLog();
    }
    void TearDown() override {
        // The fixture goes first, while the log still exists, since the log's button hangs in the
        // scene and its presses lead back to the log. The release gives up the reference from new.
        ScreenFixture::TearDown();
        log->release();
    }
    void press(ControlButton* button) {
        // The event is sent straight to the button without a touch, so this also works for a
        // button that is hidden or not yet in a scene.
        button->sendActionsForControlEvents(Control::EventType::TOUCH_UP_INSIDE);
    }

    PartLog* log = nullptr;
};

TEST_F(PartLogTest, PartPathIsPrintedOnlyWhileEnabled) {
    LogCapture capture;
    log->setPart(1, "bl");
    EXPECT_EQ(log->partDepth, 4);
    // While disabled, setPart stores nothing: the name stays empty and no line is printed.
    EXPECT_EQ(log->partNames[1], "");
    EXPECT_TRUE(capture.lines().empty());

    log->enabled = true;
    log->setPart(1, "bl");
    log->setPart(2, "G24");
    log->setPart(3, "CJML");
    EXPECT_EQ(log->partPath, "bl/G24/CJML/");
    EXPECT_TRUE(capture.contains("setPart:bl/G24/CJML/"));
    log->setPart(2, "G25");
    // The path is built from level 1 up to the level just set, so "CJML" on level 3 drops out
    // here. Its name is kept, though, and comes back as soon as level 4 is set.
    EXPECT_EQ(log->partPath, "bl/G25/");
    log->setPart(4, "Sv");
    EXPECT_EQ(log->partPath, "bl/G25/CJML/Sv/");
}

TEST_F(PartLogTest, LinesArriveOnlyWhileTheLogIsOn) {
    // A line sent while the log is off is discarded and not held back, so the list is still empty
    // after switching on.
    log->visualLog("lost");
    log->enabled = true;
    log->initUtilEnable();
    EXPECT_TRUE(log->logOn);
    EXPECT_TRUE(log->lines.empty());
    log->visualLog("firebase", "level_start", "level=3");
    ASSERT_EQ(log->lines.size(), 1u);
    // The form with three arguments makes one entry of three labelled lines: platform, event and
    // parameters.
    EXPECT_EQ(log->lines.front(), "平台:firebase\n事件:level_start\n参数:level=3");
}

TEST_F(PartLogTest, MainSwitchFlipsOnlyWhileEnabled) {
    log->initUtilEnable();  // disabled: the switch is hidden and the log off
    ASSERT_NE(log->mainSwitch, nullptr);
    EXPECT_FALSE(log->mainSwitch->isVisible());
    EXPECT_EQ(log->mainSwitch->getTitleForState(Control::State::NORMAL), "调试开关");
    EXPECT_EQ(log->mainSwitch->getPreferredSize(), Size(150, 50));
    press(log->mainSwitch);
    EXPECT_FALSE(log->logOn);
    log->enabled = true;
    press(log->mainSwitch);
    EXPECT_TRUE(log->logOn);
    // The switch reacts to a release inside the button; a mere touch down leaves the state alone.
    log->mainSwitch->sendActionsForControlEvents(Control::EventType::TOUCH_DOWN);
    EXPECT_TRUE(log->logOn);
}

TEST_F(PartLogTest, SwitchFollowsTheSceneAndLinesOpenAWindow) {
    log->enabled = true;
    log->initUtilEnable();
    frames(1);
    EXPECT_EQ(log->mainSwitch->getParent(), scene);
    EXPECT_EQ(log->mainSwitch->getPosition(), Vec2(320, 1136 * 0.95f));

    Scene* next = Scene::create();
    Director::getInstance()->replaceScene(next);
    // One frame covers both the scene change and the move of the switch into the new scene.
    frames(1);
    EXPECT_EQ(log->mainSwitch->getParent(), next);

    log->visualLog("one");
    log->visualLog("two");
    frames(1);
    // Both lines were waiting, so they go into a single window, each followed by a blank line, and
    // the list is emptied.
    EXPECT_TRUE(log->lines.empty());
    auto* window = dynamic_cast<LayerColor*>(log->logLayer);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getParent(), next);
    EXPECT_EQ(window->getContentSize(), Size(640, 1136));
    EXPECT_NE(window->getChildByName(kolv::layer::kBottomShieldName), nullptr);
    Label* text = nullptr;
    ControlButton* close = nullptr;
    for (Node* child : window->getChildren()) {
        if (!text) text = dynamic_cast<Label*>(child);
        if (auto* button = dynamic_cast<ControlButton*>(child)) {
            // The close button is recognised by its lack of a name; other buttons in the window
            // have one.
            if (child->getName().empty()) close = button;
        }
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "one\n\ntwo\n\n");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getUserData(), window);
    // Closing takes the window out of its parent and clears the log's pointer, which may drop the
    // last reference. The extra one keeps the object alive for the check after the press and is
    // returned at the end.
    window->retain();
    press(close);
    EXPECT_EQ(window->getParent(), nullptr);
    EXPECT_EQ(log->logLayer, nullptr);
    window->release();
}

TEST_F(PartLogTest, DebugNodesFollowTheLogUntilTheirOwnerLetsGo) {
    log->enabled = true;
    log->initUtilEnable();
    Node* kept = Node::create();
    Node* dropped = Node::create();
    scene->addChild(kept);
    scene->addChild(dropped);
    log->debugNodes({kept, dropped});
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(kept->getOpacity(), 150);
    press(log->mainSwitch);  // log off
    dropped->removeFromParent();
    // In the second frame the log finds itself the last holder of the dropped node and lets go.
    // The slot is set to null and not erased, so the list keeps its length and the other node its
    // index.
    frames(2);  // the first frame ends with the last other reference gone
    EXPECT_FALSE(kept->isVisible());
    ASSERT_EQ(log->debugNodeList.size(), 2u);
    EXPECT_EQ(log->debugNodeList[0], kept);
    EXPECT_EQ(log->debugNodeList[1], nullptr);
}

}  // namespace
