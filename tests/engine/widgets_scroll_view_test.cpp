/*
 * Exercises a clipping scroll view through direct calls, injected touches and stepped frames,
 * comparing the container's offset with hand-worked numbers. A touch first has to pass a move
 * threshold, later moves shift the container, and the last step before release feeds a glide that
 * advances once per frame. Content beyond its bounds is either clamped at once or allowed out and
 * brought back, depending on the bounce setting. The fixture's delegate records the reported
 * offsets, which lets a test count the steps of a glide or animation. The last tests put probes
 * into the drawing order to read the scissor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/ui/ScrollView.h"
#include "widgets_support.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::extension::ScrollView;
using engine::extension::ScrollViewDelegate;

namespace {

class CountingDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    std::vector<Vec2> offsets;
    int zooms = 0;
};

// A 200 x 300 view at (100, 100) onto a 200 x 1000 vertical content: offsets y in [-700, 0].
class ScrollViewTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        view = ScrollView::create(Size(200, 300));
        view->setPosition(Vec2(100, 100));
        view->setDirection(ScrollView::Direction::VERTICAL);
        view->setContentSize(Size(200, 1000));
        view->setDelegate(&delegate);
        scene->addChild(view);
    }

    float offsetY() const { return view->getContentOffset().y; }

    // A drag that passes the move threshold (14 points at 320 dpi) and then moves by `dy`.
    void dragBy(float dy, bool release = true) {
        touch.begin(Vec2(200, 250));
        touch.move(Vec2(200, 270));  // passes the threshold: counts as no move
        touch.move(Vec2(200, 270 + dy));
        // Lifting where the last move ended adds no further step, so dy itself becomes the first
        // step of the glide.
        if (release) touch.end(Vec2(200, 270 + dy));
    }

    ScrollView* view = nullptr;
    CountingDelegate delegate;
};

TEST_F(ScrollViewTest, OffsetsAreClampedWithoutBounce) {
    // The lower bound is the view height less the content height, 300 - 1000 = -700; the widths
    // are equal, so x has no play.
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -700));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    EXPECT_EQ(view->getContentSize(), Size(200, 1000));
    EXPECT_EQ(view->getViewSize(), Size(200, 300));

    struct Case {
        Vec2 asked, bounced, clamped;
    };
    const Case cases[] = {
        {{0, -800}, {0, -800}, {0, -700}},
        {{0, 50}, {0, 50}, {0, 0}},
        {{30, -100}, {30, -100}, {0, -100}},
        {{0, -350}, {0, -350}, {0, -350}},
    };
    for (const Case& c : cases) {
        view->setBounceable(true);
        view->setContentOffset(c.asked);
        EXPECT_EQ(view->getContentOffset(), c.bounced);
        view->setBounceable(false);
        view->setContentOffset(c.asked);
        EXPECT_EQ(view->getContentOffset(), c.clamped);
    }
    // Four cases with two calls each: a call reports even when the offset stays the same, as with
    // -350 asked for twice.
    EXPECT_EQ(delegate.offsets.size(), 8u);

    // With bounce on, a relocation brings the content back.
    view->setBounceable(true);
    view->setContentOffset(Vec2(0, 120));
    view->relocateContainer(false);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));

    // Content smaller than the view sits at the top, whichever way it is put back.
    view->setContentSize(Size(200, 100));
    view->setBounceable(false);
    view->setContentOffset(Vec2(0, -50));
    // The top of 100 points of content meets the top of a 300 point view at 300 - 100 = 200.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 200));
    view->setBounceable(true);
    view->setContentOffset(Vec2(0, -50));
    view->relocateContainer(false);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 200));
}

TEST_F(ScrollViewTest, DraggingPassesTheThresholdThenFollowsTheFinger) {
    view->setContentOffset(Vec2(0, -300));
    touch.begin(Vec2(200, 250));
    EXPECT_TRUE(view->isDragging());
    touch.move(Vec2(200, 260));  // 10 points: under the threshold
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(offsetY(), -300);
    touch.move(Vec2(200, 270));  // passes it; the threshold itself does not scroll
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(offsetY(), -300);
    touch.move(Vec2(230, 290));  // across the direction nothing moves
    // The finger went from (200, 270) to (230, 290): the 20 points up turn -300 into -280 and the
    // 30 points sideways are dropped.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -280));
    touch.end(Vec2(230, 290));
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());
}

TEST_F(ScrollViewTest, OutOfBoundsContentFollowsAtAThirdOfTheSpeed) {
    dragBy(20, false);  // from 0 to 20: above the upper bound
    // The content stood at 0, still within its bounds, when this move began, so the full 20 points
    // apply; the next move starts out of bounds and gives 20 * 0.35 = 7.
    EXPECT_EQ(offsetY(), 20);
    touch.move(Vec2(200, 310));
    EXPECT_NEAR(offsetY(), 20 + 20 * 0.35f, 1e-4);
    touch.end(Vec2(200, 310));
}

TEST_F(ScrollViewTest, ReleaseGlidesWithPerFrameDecelerationIndependentOfDt) {
    view->setContentOffset(Vec2(0, -100));
    dragBy(-20);  // last step: 20 points down
    ASSERT_EQ(offsetY(), -120);
    delegate.offsets.clear();

    const float dts[] = {1.f / 60.f, 1.f / 30.f, 0.1f};
    float expected = -120;
    float step = -20;
    for (int frame = 0; frame < 3; ++frame) {
        // The offsets run -140, -159, -177.05: each frame adds the step and then shrinks it by 5
        // percent, whatever its dt.
        frames(1, dts[frame]);
        expected += step;
        step *= 0.95f;
        EXPECT_NEAR(offsetY(), expected, 1e-3) << "frame " << frame;
    }
    frames(120);
    // The glide stops once its step is within 1 point: 20 (1 - 0.95^59) / 0.05 points in all.
    EXPECT_NEAR(offsetY(), -120 - 20 * (1 - std::pow(0.95f, 59)) / 0.05f, 0.05);
    const size_t reports = delegate.offsets.size();
    frames(10);
    EXPECT_EQ(delegate.offsets.size(), reports);
    // The 59th step is 20 * 0.95^58, about 1.02, and the next would be about 0.97, so the glide
    // ends there, near -500.6 and far from the bound at -700.
    EXPECT_EQ(reports, 59u);
}

TEST_F(ScrollViewTest, GlidePastTheEndBouncesBack) {
    struct Case {
        bool bounce;
        // With bounce this is a limit the lowest offset must reach or pass, without it the exact
        // lowest offset.
        float farthestAtMost;
    };
    for (const Case c : {Case{true, -710}, Case{false, -700}}) {
        SCOPED_TRACE(c.bounce ? "bounce" : "no bounce");
        view->setBounceable(c.bounce);
        view->setContentOffset(Vec2(0, -650));
        dragBy(-20);
        float farthest = offsetY();
        for (int i = 0; i < 60; ++i) {
            frames(1);
            farthest = std::min(farthest, offsetY());
        }
        if (c.bounce) {
            // Overshoots until it passes the inset (60 points past the end), then returns.
            EXPECT_LE(farthest, c.farthestAtMost);
            // From -670 undamped steps lead to -690, -709, -727.05, -744.2 and -760.5, which
            // passes the inset at -760, so -780 leaves some room.
            EXPECT_GT(farthest, -780);
        } else {
            EXPECT_EQ(farthest, c.farthestAtMost);
        }
        EXPECT_EQ(offsetY(), -700);
    }
}

TEST_F(ScrollViewTest, NoGlideWithoutAMoveOrWhileDragging) {
    view->setContentOffset(Vec2(0, -300));
    touch.begin(Vec2(200, 250));
    // 5 points stay under the threshold, so the touch neither scrolls nor leaves a step to glide
    // with.
    touch.move(Vec2(200, 255));
    touch.end(Vec2(200, 255));
    frames(10);
    EXPECT_EQ(offsetY(), -300);

    // A new press stops the glide where it is.
    dragBy(-30);
    frames(3);
    touch.begin(Vec2(200, 250));
    const float held = offsetY();
    frames(10);
    EXPECT_EQ(offsetY(), held);
    // Lifting a finger that did not move must not revive the step of the stopped glide.
    touch.end(Vec2(200, 250));
    frames(10);
    EXPECT_EQ(offsetY(), held);
}

TEST_F(ScrollViewTest, AnimatedOffsetReportsEachFrame) {
    view->setContentOffsetInDuration(Vec2(0, -400), 0.5f);
    frames(15);  // 0.25 s
    // Half of the 30 frames are done; one frame covers about 13.3 points, so the tolerance of 15
    // allows for being a frame off.
    EXPECT_NEAR(offsetY(), -200, 15);
    frames(20);
    EXPECT_EQ(offsetY(), -400);
    EXPECT_GE(delegate.offsets.size(), 30u);
    EXPECT_EQ(delegate.offsets.back(), Vec2(0, -400));

    view->setContentOffset(Vec2(0, 0), true);  // 0.15 s
    frames(4);
    view->stopAnimatedContentOffset();
    const float stopped = offsetY();
    EXPECT_GT(stopped, -400);
    EXPECT_LT(stopped, 0);
    delegate.offsets.clear();
    frames(10);
    EXPECT_EQ(offsetY(), stopped);
    EXPECT_TRUE(delegate.offsets.empty());
}

TEST_F(ScrollViewTest, ZoomIsClampedAndKeepsTheCentreInPlace) {
    view->setMinScale(0.5f);
    view->setMaxScale(2.f);
    view->setContentOffset(Vec2(0, -300));
    const Vec2 centreWorld = view->convertToWorldSpace(Vec2(100, 150));
    // The point of the content under the view's centre is remembered in container coordinates,
    // here (100, 450), which zooming does not change.
    const Vec2 underCentre = view->getContainer()->convertToNodeSpace(centreWorld);

    view->setZoomScale(4.f);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2.f);
    EXPECT_EQ(delegate.zooms, 1);
    const Vec2 after = view->getContainer()->convertToWorldSpace(underCentre);
    EXPECT_NEAR(after.x, centreWorld.x, 1e-3);
    EXPECT_NEAR(after.y, centreWorld.y, 1e-3);
    // The bounds follow the zoomed size.
    EXPECT_EQ(view->minContainerOffset(), Vec2(-200, -1700));

    view->setZoomScale(2.5f);  // already at the maximum
    // The request is clamped to 2, the present scale, so nothing changes and nothing is reported.
    EXPECT_EQ(delegate.zooms, 1);

    view->setZoomScaleInDuration(1.f, 0.3f);
    frames(30);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.f);
    view->setZoomScaleInDuration(0.5f, 0.f);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 0.5f);
}

TEST_F(ScrollViewTest, TwoFingersPinch) {
    view->setMaxScale(3.f);
    touch.begin(Vec2(150, 250), 0);
    touch.begin(Vec2(250, 250), 1);
    EXPECT_FALSE(view->isDragging());
    // The fingers go from 100 to 200 points apart, which doubles the scale; the maximum of 3 keeps
    // clamping out of it.
    touch.move(Vec2(350, 250), 1);
    EXPECT_NEAR(view->getZoomScale(), 2.f, 1e-4);
    touch.end(Vec2(350, 250), 1);
    touch.end(Vec2(150, 250), 0);
    frames(5);
    EXPECT_NEAR(view->getZoomScale(), 2.f, 1e-4);
}

TEST_F(ScrollViewTest, TouchesOutsideHiddenOrDisabledPassThrough) {
    int behind = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++behind;
        return true;
    };
    // Priority 5 puts this listener after the view, so it counts the touches the view did not take
    // or did not swallow.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 5);

    struct Case {
        const char* name;
        Vec2 at;
        bool touchEnabled, swallow;
        int behindAfter;
    };
    const Case cases[] = {
        {"inside", {200, 250}, true, true, 0},
        {"outside", {50, 250}, true, true, 1},
        {"touch off", {200, 250}, false, true, 1},
        {"not swallowing", {200, 250}, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        behind = 0;
        view->setTouchEnabled(c.touchEnabled);
        view->setSwallowTouches(c.swallow);
        touch.tap(c.at);
        EXPECT_EQ(behind, c.behindAfter);
        EXPECT_EQ(view->isTouchEnabled(), c.touchEnabled);
    }
}

TEST_F(ScrollViewTest, ATouchEndingWhileHiddenIsForgotten) {
    view->setContentOffset(Vec2(0, -300));
    dragBy(-20, false);
    view->setVisible(false);
    // The view has to forget the finger although it is hidden; a stale record would make the next
    // press count as a second finger.
    touch.end(Vec2(200, 250));
    frames(5);
    EXPECT_EQ(offsetY(), -320);  // no glide for a hidden view
    view->setVisible(true);
    dragBy(-20);
    EXPECT_EQ(offsetY(), -340);
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainer) {
    Node* child = Node::create();
    view->addChild(child, 3, 42);
    EXPECT_EQ(child->getParent(), view->getContainer());
    EXPECT_EQ(view->getContainer()->getChildByTag(42), child);

    Node* other = Node::create();
    other->setContentSize(Size(50, 50));
    view->setContainer(other);
    EXPECT_EQ(view->getContainer(), other);
    EXPECT_EQ(other->getParent(), view);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(view->getContentSize(), Size(50, 50));

    // Emptying the view keeps a usable container.
    view->removeAllChildren();
    EXPECT_EQ(view->getContainer(), other);
    view->setContentOffset(Vec2(0, 10));
    // 10 is taken as asked; clamping would put 50 points of content at 300 - 50 = 250.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 10));
}

// Records the GL view's scissor state at the moment it would draw.
class ScissorProbe : public Node {
public:
    static ScissorProbe* create() {
        auto* p = new ScissorProbe();
        p->init();
        // After autorelease the caller has to add the probe to a parent, or it goes away with the
        // pool.
        p->autorelease();
        return p;
    }
    void draw(engine::Renderer* renderer, const engine::Mat4&, uint32_t) override {
        _command.init(_globalZOrder);
        // Runs when the renderer reaches the command and not while draw queues it, so the values
        // are those in force at that point of the drawing order.
        _command.func = [this]() {
            engine::GLView* glView = engine::Director::getInstance()->getOpenGLView();
            enabled = glView->isScissorEnabled();
            rect = glView->getScissorRect();
        };
        // The renderer gets the address of a member, so the probe has to live until the frame is
        // rendered.
        renderer->addCommand(&_command);
    }
    bool enabled = false;
    Rect rect;

private:
    engine::CustomCommand _command;
};

TEST_F(ScrollViewTest, ClipsToItsRectangleThroughTheScissor) {
    engine::GLView* glView = engine::Director::getInstance()->getOpenGLView();

    // An outer view (0, 0, 250, 350) holding the view, which overlaps it at (100, 100, 200, 300).
    view->removeFromParent();
    ScrollView* outer = ScrollView::create(Size(250, 350));
    scene->addChild(outer);
    outer->addChild(view);
    ScissorProbe* inner = ScissorProbe::create();
    view->addChild(inner);
    ScissorProbe* after = ScissorProbe::create();
    // Order 1 draws this probe after the view, so it shows whether the outer clip is restored once
    // the view is done.
    outer->addChild(after, 1);

    frames(1);
    EXPECT_TRUE(inner->enabled);
    EXPECT_EQ(inner->rect, Rect(100, 100, 150, 250));
    EXPECT_TRUE(after->enabled);
    EXPECT_EQ(after->rect, Rect(0, 0, 250, 350));
    EXPECT_FALSE(glView->isScissorEnabled());

    // A scaled view clips to its scaled rectangle (a layer scales about its centre).
    outer->setClippingToBounds(false);
    view->setScale(0.5f);
    frames(1);
    EXPECT_TRUE(inner->enabled);
    // The centre (200, 250) stays and the size halves to 100 x 150, so the corner is at (200 - 50,
    // 250 - 75) = (150, 175).
    EXPECT_EQ(inner->rect, Rect(150, 175, 100, 150));
    EXPECT_FALSE(after->enabled);

    view->setClippingToBounds(false);
    frames(1);
    EXPECT_FALSE(inner->enabled);
    EXPECT_FALSE(glView->isScissorEnabled());
}

TEST_F(ScrollViewTest, ShowsNothingOutsideTheEnclosingClip) {
    engine::GLView* glView = engine::Director::getInstance()->getOpenGLView();
    view->removeFromParent();
    ScrollView* outer = ScrollView::create(Size(250, 350));
    scene->addChild(outer);
    outer->addChild(view);
    view->setPosition(Vec2(300, 400));  // wholly outside the outer view
    ScissorProbe* inner = ScissorProbe::create();
    view->addChild(inner);

    frames(1);
    // Clipping has to stay on with an empty rectangle; switching it off would show the content
    // instead.
    EXPECT_TRUE(inner->enabled);
    EXPECT_EQ(inner->rect.size, Size(0, 0));
    EXPECT_FALSE(glView->isScissorEnabled());
}

}  // namespace
