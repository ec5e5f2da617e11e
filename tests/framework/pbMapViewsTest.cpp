#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Modules.h"
#include "framework/pbMapScrollView.h"
#include "framework/pbMapZoom.h"
#include "views_support.h"

using engine::Size;
using engine::Vec2;
using KELDA::pbMapScrollView;
using KELDA::pbMapZoom;

namespace {

// The jigsaw board's setting: a 400 x 400 view at (100, 100) onto 800 x 800 content, zoom 1 to 2.5,
// clipping off; offsets in [-400, 0] on both axes at zoom 1.
class pbMapScrollViewTest : public views_test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        _drovjigsawtest.enabled = true;
        view = pbMapScrollView::create(Size(400, 400), nullptr);
        view->setPosition(Vec2(100, 100));
        view->setContentSize(Size(800, 800));
        view->setMinScale(1.f);
        view->setMaxScale(2.5f);
        view->setClippingToBounds(false);
        scene->addChild(view);
        view->setContentOffset(Vec2(-200, -200));
    }
    void TearDown() override {
        _drovjigsawtest.enabled = false;
        ViewsTest::TearDown();
    }
    // One finger: a threshold move of 50 points (past 1/8 inch = 40), then 30 more to the right.
    void pan(intptr_t finger = 0) {
        touch.begin(Vec2(300, 300), finger);
        touch.move(Vec2(350, 300), finger);
        touch.move(Vec2(380, 300), finger);
        touch.end(Vec2(380, 300), finger);
    }
    float offsetX() const { return view->getContentOffset().x; }

    pbMapScrollView* view = nullptr;
};

TEST_F(pbMapScrollViewTest, OneFingerPansOnlyAZoomedPictureWithTheTestModule) {
    pan();
    EXPECT_FLOAT_EQ(offsetX(), -200);

    // Two fingers zoom: 100 apart, then 200 apart.
    touch.begin(Vec2(250, 300), 0);
    touch.begin(Vec2(350, 300), 1);
    touch.move(Vec2(400, 300), 1);
    touch.move(Vec2(450, 300), 1);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2.f);
    touch.end(Vec2(450, 300), 1);
    touch.end(Vec2(250, 300), 0);
    frames(20, 1.f / 60.f);

    view->setContentOffset(Vec2(-400, -400));
    pan();
    EXPECT_FLOAT_EQ(offsetX(), -370);

    view->backToDefault();
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.f);
}

TEST_F(pbMapScrollViewTest, WithoutTheTestModuleOneFingerAlwaysPans) {
    _drovjigsawtest.enabled = false;
    pan();
    EXPECT_FLOAT_EQ(offsetX(), -170);
}

TEST_F(pbMapScrollViewTest, SwitchesGateTheTouches) {
    _drovjigsawtest.enabled = false;
    view->setTouchEnable(false);
    pan();
    EXPECT_FLOAT_EQ(offsetX(), -200);
    view->setTouchEnable(true);
    view->setEnable(false);
    pan();
    EXPECT_FLOAT_EQ(offsetX(), -200);
    EXPECT_FALSE(view->isDragging());
    view->setEnable(true);
    pan();
    EXPECT_FLOAT_EQ(offsetX(), -170);
}

TEST_F(pbMapScrollViewTest, OutOfBoundsDragUsesTheStifferRubberBand) {
    _drovjigsawtest.enabled = false;
    view->setContentOffset(Vec2(50, -200));
    pan();
    EXPECT_FLOAT_EQ(offsetX(), 50 + 30 * 0.06f);
}

TEST_F(pbMapScrollViewTest, ReleaseLeavingOneFingerStartsADragAndSnapsTheZoom) {
    touch.begin(Vec2(250, 300), 0);
    touch.begin(Vec2(350, 300), 1);
    view->getContainer()->setScale(3.f);  // beyond the maximum
    touch.end(Vec2(350, 300), 1);
    EXPECT_TRUE(view->isDragging());
    frames(15, 1.f / 60.f);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2.5f);

    // The remaining finger now pans the zoomed picture from where it is.
    const float before = offsetX();
    touch.move(Vec2(300, 300), 0);
    touch.move(Vec2(320, 300), 0);
    EXPECT_FLOAT_EQ(offsetX(), before + 20);
    touch.end(Vec2(320, 300), 0);
}

TEST_F(pbMapScrollViewTest, WhichReleasesStartTheDeceleration) {
    // A still tap schedules the deceleration only with the test module; it ends at once and
    // brings content that lies out of bounds back.
    for (bool module : {true, false}) {
        SCOPED_TRACE(module);
        _drovjigsawtest.enabled = module;
        view->setContentOffset(Vec2(50, -200));
        touch.tap(Vec2(300, 300));
        frames(20, 1.f / 60.f);
        EXPECT_FLOAT_EQ(offsetX(), module ? 0.f : 50.f);
    }
}

TEST_F(pbMapScrollViewTest, CancelledFingerIsForgotten) {
    touch.begin(Vec2(250, 300), 0);
    touch.cancel(Vec2(250, 300), 0);
    EXPECT_FALSE(view->isDragging());
    touch.begin(Vec2(250, 300), 1);
    EXPECT_TRUE(view->isDragging());  // a drag of its own, not the second finger of a pinch
    touch.end(Vec2(250, 300), 1);
}

// The zoom layer with a 400 x 400 picture in the middle of the 640 x 1136 window.
class pbMapZoomTest : public views_test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        layer = pbMapZoom::create();
        scene->addChild(layer);
        picture = layer->getPicture();
        picture->setContentSize(Size(400, 400));
    }
    // Both fingers put down and recorded in separate events: the first moves record them, the
    // next one only measures the distance (200).
    void startPinch() {
        send(Phase::BEGIN, {{0, {220, 568}}});
        send(Phase::BEGIN, {{1, {420, 568}}});
        send(Phase::MOVE, {{0, {220, 568}}});
        send(Phase::MOVE, {{1, {420, 568}}});
        send(Phase::MOVE, {{0, {220, 568}}});
    }

    pbMapZoom* layer = nullptr;
    engine::Node* picture = nullptr;
};

TEST_F(pbMapZoomTest, PinchApproachesTheRatioByAQuarterWithinLimits) {
    startPinch();
    EXPECT_FLOAT_EQ(layer->getLastPinchDistance(), 200);
    EXPECT_FLOAT_EQ(picture->getScale(), 1.f);

    send(Phase::MOVE, {{1, {620, 568}}});  // twice the distance: target 2
    EXPECT_FLOAT_EQ(layer->getTargetScale(), 2.f);
    EXPECT_FLOAT_EQ(picture->getScale(), 1.25f);
    send(Phase::MOVE, {{1, {620, 568}}});
    EXPECT_FLOAT_EQ(picture->getScale(), 1.4375f);

    send(Phase::MOVE, {{1, {6020, 568}}});  // far beyond: target held at 4
    EXPECT_FLOAT_EQ(layer->getTargetScale(), 4.f);
    send(Phase::MOVE, {{1, {221, 568}}});  // nearly closed: target held at 0.1
    EXPECT_FLOAT_EQ(layer->getTargetScale(), 0.1f);
}

TEST_F(pbMapZoomTest, TinyScaleStepLeavesTheScaleButMovesThePicture) {
    startPinch();
    // Target 1.01 (a step of 0.0025); the midpoint moves 11 to the right, onto the picture's x 11.
    send(Phase::MOVE, {{0, {230, 568}}, {1, {432, 568}}});
    EXPECT_FLOAT_EQ(picture->getScale(), 1.f);
    EXPECT_NEAR(picture->getAnchorPoint().x, 11.f / 400.f, 1e-6);
    EXPECT_EQ(picture->getPosition(), Vec2(2 * 331 - 320, 568));
    EXPECT_FLOAT_EQ(layer->getLastPinchDistance(), 202);
}

TEST_F(pbMapZoomTest, FingersDownTogetherPinchAtOnce) {
    send(Phase::BEGIN, {{0, {220, 568}}, {1, {420, 568}}});
    EXPECT_FLOAT_EQ(layer->getLastPinchDistance(), 200);
    send(Phase::MOVE, {{0, {120, 568}}, {1, {520, 568}}});
    EXPECT_FLOAT_EQ(picture->getScale(), 1.25f);

    send(Phase::END, {{1, {520, 568}}});
    EXPECT_EQ(layer->getTouchIds().size(), 1u);
    send(Phase::END, {{0, {120, 568}}});
    EXPECT_TRUE(layer->getTouchIds().empty());
    EXPECT_FLOAT_EQ(layer->getLastPinchDistance(), 0);
}

TEST_F(pbMapZoomTest, OneFingerPans) {
    const Vec2 start = picture->getPosition();
    send(Phase::BEGIN, {{0, {300, 500}}});
    send(Phase::MOVE, {{0, {310, 500}}});  // first sight: recorded only
    EXPECT_EQ(picture->getPosition(), start);
    send(Phase::MOVE, {{0, {340, 480}}});
    EXPECT_EQ(picture->getPosition(), start + Vec2(30, -20));
}

TEST_F(pbMapZoomTest, CancelledTouchesAreForgotten) {
    startPinch();
    send(Phase::CANCEL, {{0, {220, 568}}, {1, {420, 568}}});
    EXPECT_TRUE(layer->getTouchIds().empty());
    EXPECT_FLOAT_EQ(layer->getLastPinchDistance(), 0);

    // A new finger pans instead of pinching against the cancelled ones.
    const Vec2 start = picture->getPosition();
    send(Phase::BEGIN, {{2, {300, 500}}});
    send(Phase::MOVE, {{2, {300, 500}}});
    send(Phase::MOVE, {{2, {320, 500}}});
    EXPECT_EQ(picture->getPosition(), start + Vec2(20, 0));
    EXPECT_FLOAT_EQ(picture->getScale(), 1.f);
}

TEST_F(pbMapZoomTest, ZeroDistancesNeverDivide) {
    layer->scaleMap(Vec2(100, 100), Vec2(200, 100));  // no distance measured yet: measures only
    EXPECT_FLOAT_EQ(picture->getScale(), 1.f);
    EXPECT_FLOAT_EQ(layer->getLastPinchDistance(), 100);

    // Two fingers down on one point, then apart.
    layer->onTouchesCanceled({}, nullptr);
    send(Phase::BEGIN, {{0, {300, 568}}, {1, {300, 568}}});
    send(Phase::MOVE, {{0, {250, 568}}, {1, {350, 568}}});
    EXPECT_FALSE(std::isnan(layer->getTargetScale()));
    EXPECT_FLOAT_EQ(picture->getScale(), 1.f);
    EXPECT_FLOAT_EQ(layer->getLastPinchDistance(), 100);

    picture->setContentSize(Size::ZERO);
    send(Phase::MOVE, {{0, {200, 568}}, {1, {400, 568}}});
    EXPECT_FALSE(std::isnan(picture->getAnchorPoint().x));
}

TEST_F(pbMapZoomTest, SceneHoldsTheLayer) {
    engine::Scene* s = pbMapZoom::scene();
    ASSERT_EQ(s->getChildrenCount(), 1);
    EXPECT_NE(dynamic_cast<pbMapZoom*>(s->getChildren().at(0)), nullptr);
}

}  // namespace
