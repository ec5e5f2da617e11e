/*
 * Drives a two-item menu with injected touches and checks what is called back, which images show
 * and what state remains. The fixture's item callbacks and a fallback touch listener all append to
 * one log, so a test reads from it both who reacted and in what order. The listener's entry
 * appears only when the menu did not claim the touch at its start. Tests that send several touches
 * clear the log in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "widgets_support.h"

using engine::Label;
using engine::Menu;
using engine::MenuItem;
using engine::MenuItemImage;
using engine::MenuItemLabel;
using engine::MenuItemSprite;
using engine::Ref;
using engine::Sprite;
using engine::Vec2;

namespace {

class Screen : public Ref {
public:
    void onPlay(Ref* sender) { calls.push_back(sender); }
    std::vector<Ref*> calls;
};

// A menu centred on the 640 x 1136 window with two 100 x 40 image items: "play" at the centre
// (270..370, 548..588) and "quit" 100 points below it (270..370, 448..488).
class MenuTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        picture("play.png", 100, 40);
        picture("play_on.png", 100, 40);
        play = MenuItemImage::create("play.png", "play_on.png", [this](Ref* s) { log.push_back(name(s)); });
        quit = MenuItemImage::create("play.png", "", [this](Ref* s) { log.push_back(name(s)); });
        ASSERT_NE(play, nullptr);
        ASSERT_NE(quit, nullptr);
        // Item positions count from the menu's origin at (320, 568), so this one is centred at
        // (320, 468).
        quit->setPosition(Vec2(0, -100));
        menu = Menu::create(play, quit, nullptr);
        scene->addChild(menu);

        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            log.push_back("behind");
            return true;
        };
        // A positive fixed priority comes after the scene's own listeners, so this one sees just
        // what the menu lets pass.
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 5);
    }

    std::string name(Ref* sender) const { return sender == play ? "play" : sender == quit ? "quit" : "?"; }

    MenuItemImage* play = nullptr;
    MenuItemImage* quit = nullptr;
    Menu* menu = nullptr;
    std::vector<std::string> log;
};

TEST_F(MenuTest, TheItemUnderTheLiftedFingerCallsBack) {
    struct Script {
        const char* name;
        std::vector<Vec2> path;  // begin, moves..., end
        std::vector<std::string> log;
    };
    const std::vector<Script> scripts = {
        {"tap", {{320, 568}, {320, 568}}, {"play"}},
        {"slide to the other item", {{320, 568}, {320, 520}, {320, 470}}, {"quit"}},
        {"slide off", {{320, 568}, {500, 568}}, {}},
        {"off and back on", {{320, 568}, {500, 568}, {330, 570}}, {"play"}},
        {"between the items", {{320, 520}, {320, 568}}, {"behind"}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        log.clear();
        touch.begin(s.path.front());
        // A path of two points makes no move call, so in the "slide off" script the lift at (500,
        // 568) alone has to deselect the item.
        for (size_t i = 1; i + 1 < s.path.size(); ++i) touch.move(s.path[i]);
        touch.end(s.path.back());
        EXPECT_EQ(log, s.log);
        // The scripts share one menu, so a state or selection left over here would spoil the next
        // one.
        EXPECT_EQ(menu->getState(), Menu::State::WAITING);
        EXPECT_FALSE(play->isSelected());
    }
}

TEST_F(MenuTest, DisabledItemsAndMenusLetTheTouchThrough) {
    play->setEnabled(false);
    touch.tap(Vec2(320, 568));
    EXPECT_EQ(log, std::vector<std::string>({"behind"}));
    play->setEnabled(true);
    menu->setEnabled(false);
    log.clear();
    touch.tap(Vec2(320, 568));
    EXPECT_EQ(log, std::vector<std::string>({"behind"}));
    menu->setEnabled(true);
    log.clear();
    touch.begin(Vec2(320, 568));
    // The menu claimed this touch at its start, so cancelling it logs neither the item nor the
    // listener behind.
    touch.cancel(Vec2(320, 568));
    EXPECT_TRUE(log.empty());
}

TEST_F(MenuTest, ImagesFollowSelectionAndEnabling) {
    Sprite* normal = static_cast<Sprite*>(play->getNormalImage());
    Sprite* selected = static_cast<Sprite*>(play->getSelectedImage());
    touch.begin(Vec2(320, 568));
    EXPECT_TRUE(play->isSelected());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(selected->isVisible());
    touch.end(Vec2(320, 568));
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(selected->isVisible());

    // Without a disabled image the normal one shows while disabled.
    quit->setEnabled(false);
    EXPECT_TRUE(quit->getNormalImage()->isVisible());
    Sprite* off = Sprite::create("play.png");
    // The image is set while the item is already disabled, so the swap has to happen at once.
    quit->setDisabledImage(off);
    EXPECT_FALSE(quit->getNormalImage()->isVisible());
    EXPECT_TRUE(off->isVisible());
}

TEST_F(MenuTest, TargetSelectorsAndLabelItems) {
    Screen screen;
    Label* text = Label::createWithSystemFont("Go", "Arial", 40);  // 40 x 40
    MenuItemLabel* item = MenuItemLabel::create(text);
    item->setTarget(&screen, menu_selector(Screen::onPlay));
    item->setPosition(Vec2(0, 200));  // (300..340, 748..788)
    menu->addChild(item);

    touch.begin(Vec2(320, 768));
    frames(10);
    EXPECT_NEAR(item->getScale(), 1.2f, 1e-4);  // zooms while selected
    touch.end(Vec2(320, 768));
    EXPECT_EQ(screen.calls, std::vector<Ref*>({item}));
    // No frame runs after the lift, so the scale must be reset directly and not by an action.
    EXPECT_FLOAT_EQ(item->getScale(), 1.f);

    item->setEnabled(false);
    EXPECT_EQ(text->getColor(), engine::Color3B(126, 126, 126));
    item->setEnabled(true);
    EXPECT_EQ(text->getColor(), engine::Color3B::WHITE);
    item->setString("Start");
    EXPECT_EQ(item->getContentSize(), text->getContentSize());
}

TEST_F(MenuTest, ACallbackMayRemoveTheMenu) {
    // The closure still uses its captured this after the removal, so it has to outlive the menu's
    // departure from the scene.
    play->setCallback([this](Ref*) {
        menu->removeFromParent();
        log.push_back("removed");
    });
    touch.tap(Vec2(320, 568));
    frames(2);
    EXPECT_EQ(log, std::vector<std::string>({"removed"}));
    // play.png exists here, so a missing normal image alone is enough to make creation fail.
    EXPECT_EQ(MenuItemImage::create("missing.png", "play.png"), nullptr);
}

}  // namespace
