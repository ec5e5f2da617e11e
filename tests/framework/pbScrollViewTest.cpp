/*
 * Checks a scroll view's offsets, zoom, snapping and clipping by feeding it scripted touches and
 * advancing frames by hand. The fixture puts a fresh view into the scene for each test, with a
 * recorder as its delegate. Tests set an offset, drag or call the view directly, then read the
 * offset, the scale or the recorder. Glides and animations take their steps in the frame calls.
 */
#include "framework/pbScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Renderer.h"
#include "views_support.h"

using engine::Size;
using engine::Vec2;
using KELDA::pbScrollView;

namespace {

class Recorder : public KELDA::pbScrollViewDelegate {
public:
    void scrollViewDidScroll(pbScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(pbScrollView*) override { ++zooms; }
    void scrollViewAdjustTo(pbScrollView*, int x, int y) override { adjusts.push_back({x, y}); }
    int scrolls = 0;
    int zooms = 0;
    std::vector<std::pair<int, int>> adjusts;
};

// A 200 x 300 view at (100, 100) onto a 200 x 1000 vertical content: offsets y in [-700, 0], the
// insets 60 beyond.
class pbScrollViewTest : public views_test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        view = pbScrollView::create(Size(200, 300), nullptr);
        view->setPosition(Vec2(100, 100));
        view->setDirection(pbScrollView::VERTICAL);
        view->setContentSize(Size(200, 1000));
        view->setDelegate(&recorder);
        scene->addChild(view);
    }
    float offsetY() const { return view->getContentOffset().y; }
    // A drag whose threshold move (20 points) is followed by a move of `dy`.
    void dragBy(float dy, bool release = true) {
        touch.begin(Vec2(200, 250));
        touch.move(Vec2(200, 270));
        touch.move(Vec2(200, 270 + dy));
        // Without the release the caller can read the offset before a glide, and must lift the
        // finger itself at y 270 + dy.
        if (release) touch.end(Vec2(200, 270 + dy));
    }

    pbScrollView* view = nullptr;
    Recorder recorder;
};

TEST_F(pbScrollViewTest, OffsetsAreClampedOnlyWithoutBounce) {
    struct Case {
        Vec2 asked, bounced, clamped;
    };
    // The lowest offset is 300 - 1000 = -700 and the highest 0. On x the content is as wide as the
    // view, which leaves no room, so 30 becomes 0.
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
}

TEST_F(pbScrollViewTest, DragMovesWithTheFingerAndAtARubberBandOutOfBounds) {
    view->setContentOffset(Vec2(0, -300));
    dragBy(40, false);
    EXPECT_FLOAT_EQ(offsetY(), -260);  // the threshold move counts as none
    touch.end(Vec2(200, 310));

    view->setContentOffset(Vec2(0, 20));  // above the maximum
    dragBy(40);
    EXPECT_FLOAT_EQ(offsetY(), 20 + 40 * 0.35f);
}

TEST_F(pbScrollViewTest, ReleaseGlidesWithDecayThenBouncesBack) {
    view->setContentOffset(Vec2(0, -300));
    dragBy(10);
    ASSERT_FLOAT_EQ(offsetY(), -290);
    // The first step equals the last finger move, 10, and each later one is 0.95 of the step
    // before: 10, 9.5, 9.025.
    const float steps[] = {-280, -270.5f, -261.475f};
    for (float expected : steps) {
        frame(1.f / 60.f);
        EXPECT_NEAR(offsetY(), expected, 1e-3);
    }
    frames(200, 1.f / 60.f);  // the step falls to 1 unit: stops inside the bounds
    const float rest = offsetY();
    // The 45 steps from 10 down to 1.05 add up to about 180.1, so the content rests near -109.9.
    // The tolerance of 0.5 is smaller than the last step, so one step more or fewer fails.
    EXPECT_NEAR(rest, -290 + 10 * (1 - std::pow(0.95f, 45.f)) / 0.05f, 0.5);

    // A fast glide upward passes the upper inset (60) and bounces back to 0 within 0.15 s.
    view->setContentOffset(Vec2(0, -50));
    // The drag itself ends at -50 + 80 = 30, and a first glide step of 80 would reach 110, beyond
    // the inset of 60.
    dragBy(80);
    frames(3, 1.f / 60.f);
    EXPECT_GT(offsetY(), 0.f);
    frames(10, 1.f / 60.f);
    EXPECT_FLOAT_EQ(offsetY(), 0.f);
}

TEST_F(pbScrollViewTest, ReleaseBeforeTheThresholdDoesNotGlide) {
    view->setContentOffset(Vec2(0, -300));
    touch.begin(Vec2(200, 250));
    // A move of 10 stays under the threshold that the 20 in dragBy passes, so no glide starts.
    touch.move(Vec2(200, 260));
    touch.end(Vec2(200, 260));
    frames(10, 1.f / 60.f);
    EXPECT_FLOAT_EQ(offsetY(), -300);
}

TEST_F(pbScrollViewTest, ZoomIsClampedAndKeepsTheCentre) {
    view->setZoomScale(1.f);
    EXPECT_EQ(recorder.zooms, 0);
    EXPECT_EQ(recorder.scrolls, 0);

    view->setMinScale(0.5f);
    view->setMaxScale(2.f);
    struct Case {
        float asked, result;
    };
    // Each case changes the scale, 1 to 2 to 0.5 to 1.5, so three zoom reports are due. Keeping
    // the centre needs the offset (-100, -150) at scale 2 and (50, 75) at 0.5.
    for (const Case& c : {Case{3.f, 2.f}, Case{0.1f, 0.5f}, Case{1.5f, 1.5f}}) {
        view->setZoomScaleInDuration(c.asked, 0.f);
        EXPECT_FLOAT_EQ(view->getZoomScale(), c.result);
        // The view's middle (100, 150) shows the same content point.
        const Vec2 centre =
            view->getContainer()->convertToNodeSpace(view->convertToWorldSpace(Vec2(100, 150)));
        EXPECT_NEAR(centre.x, 100, 1e-3);
        EXPECT_NEAR(centre.y, 150, 1e-3);
    }
    EXPECT_EQ(recorder.zooms, 3);

    view->setZoomScale(1.f, true);
    frames(5, 1.f / 60.f);
    EXPECT_GT(view->getZoomScale(), 1.f);
    frames(6, 1.f / 60.f);  // 0.15 s after the first step
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.f);
}

TEST_F(pbScrollViewTest, DecelerationEndSnapsToTheAdjustGrid) {
    view->setDirection(pbScrollView::BOTH);
    view->setContentSize(Size(1000, 1000));
    view->adjustOn = true;
    // A height of 0 turns snapping off for y: 37 stays and its index is 0.
    view->adjustSize = Size(100, 0);
    view->setContentOffset(Vec2(-250, 37));
    view->deaccelerateScrolling(1.f / 60.f);  // no speed left: stops at once
    ASSERT_EQ(recorder.adjusts.size(), 1u);
    // -250 / 100 = -2.5 goes to -3, which puts the target at -3 * 100 = -300.
    EXPECT_EQ(recorder.adjusts[0], std::make_pair(-3, 0));
    frames(5, 1.f / 60.f);
    EXPECT_GT(view->getContentOffset().x, -300.f);
    frames(6, 1.f / 60.f);  // 0.15 s after the first step
    EXPECT_EQ(view->getContentOffset(), Vec2(-300, 37));
}

TEST_F(pbScrollViewTest, TouchSwitchOffEndsTheDrag) {
    EXPECT_TRUE(view->isTouchEnabled());
    touch.begin(Vec2(200, 250));
    EXPECT_TRUE(view->isDragging());
    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_FALSE(view->isDragging());
    touch.end(Vec2(200, 250));

    view->setTouchEnabled(true);
    view->setContentOffset(Vec2(0, -300));
    dragBy(30);
    EXPECT_FLOAT_EQ(offsetY(), -270);
}

TEST_F(pbScrollViewTest, FingerLiftedWhileHiddenIsForgotten) {
    view->setContentOffset(Vec2(0, -300));
    touch.begin(Vec2(200, 250), 0);
    view->setVisible(false);
    touch.end(Vec2(200, 250), 0);
    view->setVisible(true);
    // A new finger starts a drag of its own, not a pinch with the lifted one.
    touch.begin(Vec2(200, 250), 1);
    EXPECT_TRUE(view->isDragging());
    touch.move(Vec2(200, 270), 1);
    touch.move(Vec2(200, 300), 1);
    // The move to 270 only passes the threshold; the next 30 points give -300 + 30.
    EXPECT_FLOAT_EQ(offsetY(), -270);
    touch.end(Vec2(200, 300), 1);
}

TEST_F(pbScrollViewTest, PinchFromOnePointDoesNotDivideByZero) {
    view->setMinScale(0.5f);
    view->setMaxScale(2.f);
    touch.begin(Vec2(200, 250), 0);
    touch.begin(Vec2(200, 250), 1);
    // The fingers start 0 apart and end 50 apart. A ratio of 50 / 0 would be infinite and clamp to
    // 2, so a scale of 1 shows that none was taken.
    touch.move(Vec2(200, 300), 1);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.f);
    EXPECT_FALSE(std::isnan(offsetY()));
}

// Records the GL view's scissor state at the moment it would draw.
class ScissorProbe : public engine::Node {
public:
    static ScissorProbe* create() {
        auto* p = new ScissorProbe();
        p->init();
        p->autorelease();
        return p;
    }
    void draw(engine::Renderer* renderer, const engine::Mat4&, uint32_t) override {
        _command.init(_globalZOrder);
        // Runs when the renderer executes its queue, after draw has returned, so the command is a
        // member and the scissor read is the one in force at drawing time.
        _command.func = [this]() {
            engine::GLView* glView = engine::Director::getInstance()->getOpenGLView();
            enabled = glView->isScissorEnabled();
            rect = glView->getScissorRect();
        };
        renderer->addCommand(&_command);
    }
    bool enabled = false;
    engine::Rect rect;

private:
    engine::CustomCommand _command;
};

TEST_F(pbScrollViewTest, ClipsWithinTheEnclosingScissor) {
    engine::GLView* glView = engine::Director::getInstance()->getOpenGLView();
    view->removeFromParent();
    pbScrollView* outer = pbScrollView::create(Size(250, 350), nullptr);
    scene->addChild(outer);
    outer->addChild(view);
    ScissorProbe* inner = ScissorProbe::create();
    view->addChild(inner);

    frames(1, 1.f / 60.f);
    EXPECT_TRUE(inner->enabled);
    // The outer view covers x 0 to 250 and y 0 to 350, the nested view x 100 to 300 and y 100 to
    // 400; they share 150 x 250 from (100, 100).
    EXPECT_EQ(inner->rect, engine::Rect(100, 100, 150, 250));
    EXPECT_FALSE(glView->isScissorEnabled());

    // Wholly outside the outer view, the enclosing scissor stays as it is.
    view->setPosition(Vec2(300, 400));
    frames(1, 1.f / 60.f);
    EXPECT_TRUE(inner->enabled);
    EXPECT_EQ(inner->rect, engine::Rect(0, 0, 250, 350));
    EXPECT_FALSE(glView->isScissorEnabled());
}

}  // namespace
