#include "framework/FenxTableView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "views_support.h"

using engine::Size;
using engine::Vec2;
using engine::extension::TableView;
using engine::extension::TableViewCell;

namespace {

int64_t g_now = 0;

class Cells : public engine::extension::TableViewDataSource, public engine::extension::TableViewDelegate {
public:
    Size cellSizeForTable(TableView*) override { return Size(100, 100); }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override {
        TableViewCell* cell = table->dequeueCell();
        return cell ? cell : TableViewCell::create();
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return 40; }
    void tableCellTouched(TableView*, TableViewCell*) override { ++reports; }
    void tableCellHighlight(TableView*, TableViewCell*) override { ++reports; }
    void tableCellUnhighlight(TableView*, TableViewCell*) override { ++reports; }
    int reports = 0;
};

// A horizontal 300 x 100 table at (100, 100) onto 40 cells of 100: offsets x in [-3700, 0],
// bounce off as the screens use it.
class FenxTableViewTest : public views_test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        g_now = 0;
        FenxTableView::setMillisecondClock([] { return g_now; });
        table = FenxTableView::create(&cells, Size(300, 100));
        table->setDirection(TableView::Direction::HORIZONTAL);
        table->setDelegate(&cells);
        table->setBounceable(false);
        table->setPosition(Vec2(100, 100));
        table->reloadData();
        scene->addChild(table);
        table->setContentOffset(Vec2(-1000, 0));
    }
    void TearDown() override {
        FenxTableView::setMillisecondClock(nullptr);
        ViewsTest::TearDown();
    }

    // Finger at `x` (y 150) at time `ms`.
    void at(int64_t ms) { g_now = ms; }
    float offsetX() const { return table->getContentOffset().x; }
    // Frames of 1/60 s until the glide ends (at most `limit`); the number of frames run.
    int glide(int limit = 1000) {
        int n = 0;
        while (table->isAutoScrolling() && n < limit) {
            frame(1.f / 60.f);
            ++n;
        }
        return n;
    }

    Cells cells;
    FenxTableView* table = nullptr;
};

TEST_F(FenxTableViewTest, FlickAtAThousandUnitsPerSecondGlidesSevenHundred) {
    // 20 units every 20 ms: 1000 units per second over the last five samples.
    at(0);
    touch.begin(Vec2(400, 150));
    for (int i = 1; i <= 4; ++i) {
        at(20 * i);
        touch.move(Vec2(400 - 20.f * i, 150));
    }
    at(100);
    touch.end(Vec2(300, 150));
    EXPECT_FLOAT_EQ(offsetX(), -1080);  // the threshold move is not made up; the release adds none

    ASSERT_TRUE(table->isAutoScrolling());
    EXPECT_NEAR(table->getAutoScrollTotalTime(), 3.7606f, 1e-3);
    EXPECT_NEAR(table->getAutoScrollMovement().x, -700, 1e-3);
    EXPECT_EQ(table->getAutoScrollMovement().y, 0);

    frames(60, 1.f / 60.f);  // one second: 1 + (1/3.7606 - 1)^5 of the way
    EXPECT_NEAR(offsetX(), -1080 - 700 * 0.786827f, 0.05);
    EXPECT_TRUE(table->isAutoScrolling());

    // The curve ends once it is within float precision of its end: shortly before 3.76 s (226 frames).
    const int total = 60 + glide();
    EXPECT_GE(total, 210);
    EXPECT_LE(total, 226);
    EXPECT_FLOAT_EQ(offsetX(), -1780);
}

TEST_F(FenxTableViewTest, ReleaseSpeedDecidesTheGlide) {
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, float>> samples;  // (time of the sample in ms, x movement)
        bool glides;
        float movement, seconds;
    };
    const Case cases[] = {
        {"five units per second", {{200, -1}}, true, -3.5f, 1.f},
        {"a thousand units per second",
         {{20, -20}, {40, -20}, {60, -20}, {80, -20}, {100, -20}},
         true,
         -700,
         3.7606f},
        {"samples spanning half a second",
         {{100, -50}, {200, -50}, {300, -50}, {400, -50}, {500, -50}},
         false,
         0,
         0},
        {"a pause before the release", {{20, -20}, {40, -20}, {600, 0}}, false, 0, 0},
        // Only the last five samples count: the slow first one drops out.
        {"old sample dropped",
         {{1000, -5}, {1020, -20}, {1040, -20}, {1060, -20}, {1080, -20}, {1100, -20}},
         true,
         -700,
         3.7606f},
        {"no movement", {{100, 0}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        at(0);
        table->handlePressLogic(nullptr);
        for (const auto& s : c.samples) {
            at(s.first);
            table->gatherTouchMove(Vec2(s.second, 0));
        }
        const Vec2 velocity = table->calculateTouchMoveVelocity();
        if (velocity != Vec2::ZERO) table->startInertiaScroll(velocity);
        EXPECT_EQ(table->isAutoScrolling(), c.glides);
        if (c.glides) {
            EXPECT_NEAR(table->getAutoScrollMovement().x, c.movement, 1e-3);
            EXPECT_NEAR(table->getAutoScrollTotalTime(), c.seconds, 1e-3);
        }
        table->stopAutoScroll();
    }
}

TEST_F(FenxTableViewTest, DragFollowsTheFingerAfterTheThresholdAlongTheAxisOnly) {
    touch.begin(Vec2(400, 150));
    touch.move(Vec2(390, 150));  // 10 points: below 7/160 inch
    EXPECT_FLOAT_EQ(offsetX(), -1000);
    touch.move(Vec2(380, 170));  // passes: moves by the step since the previous event
    EXPECT_EQ(table->getContentOffset(), Vec2(-1010, 0));
    touch.move(Vec2(375, 120));
    EXPECT_EQ(table->getContentOffset(), Vec2(-1015, 0));
}

TEST_F(FenxTableViewTest, PressStopsAGlideAndAStillReleaseLeavesItStopped) {
    at(0);
    touch.begin(Vec2(400, 150));
    at(20);
    touch.move(Vec2(380, 150));
    at(40);
    touch.end(Vec2(360, 150));
    ASSERT_TRUE(table->isAutoScrolling());
    frames(10, 1.f / 60.f);
    const float stopped = offsetX();

    at(1000);
    touch.begin(Vec2(400, 150));
    EXPECT_FALSE(table->isAutoScrolling());
    at(1100);
    touch.end(Vec2(400, 150));
    EXPECT_FALSE(table->isAutoScrolling());
    frames(30, 1.f / 60.f);
    EXPECT_FLOAT_EQ(offsetX(), stopped);
}

TEST_F(FenxTableViewTest, GlidePastTheEndStopsThereAndRunsOut) {
    table->setContentOffset(Vec2(-3600, 0));
    at(0);
    touch.begin(Vec2(400, 150));
    for (int i = 1; i <= 4; ++i) {
        at(20 * i);
        touch.move(Vec2(400 - 20.f * i, 150));
    }
    at(100);
    touch.end(Vec2(300, 150));
    frames(60, 1.f / 60.f);
    EXPECT_FLOAT_EQ(offsetX(), -3700);
    EXPECT_TRUE(table->isAutoScrolling());
    const int total = 60 + glide();
    EXPECT_GE(total, 210);
    EXPECT_LE(total, 226);
    EXPECT_FLOAT_EQ(offsetX(), -3700);
}

TEST_F(FenxTableViewTest, TouchesReachNoCellReports) {
    touch.tap(Vec2(150, 150));
    touch.drag(Vec2(400, 150), Vec2(300, 150));
    EXPECT_EQ(cells.reports, 0);
}

TEST_F(FenxTableViewTest, ReleasedFingerOfAPinchDecidesTheGlide) {
    at(0);
    touch.begin(Vec2(400, 150), 0);
    at(20);
    touch.move(Vec2(380, 150), 0);
    touch.begin(Vec2(200, 150), 1);  // pinch: no more samples from moves
    at(40);
    touch.move(Vec2(190, 150), 1);
    at(60);
    touch.end(Vec2(370, 150), 0);  // 10 units since its last event
    EXPECT_TRUE(table->isAutoScrolling());
    table->stopAutoScroll();
    at(700);
    touch.end(Vec2(190, 150), 1);  // its samples now span 0.7 s
    EXPECT_FALSE(table->isAutoScrolling());
}

}  // namespace

namespace {

TEST_F(FenxTableViewTest, EasedAnimatedOffsetStartsSlowlyAndKeepsTheCellsUpToDate) {
    table->setContentOffsetInDurationEaseInOut(Vec2(-2000, 0), 1.f);
    std::vector<float> xs;
    for (int i = 0; i < 8; ++i) {
        frame(0.125f);
        xs.push_back(offsetX());
    }
    frames(4, 0.125f);
    // The first frame starts the action; then in-out easing at rate 2: an eighth of the way after a
    // quarter of the time (linear would be a quarter), half way at half time.
    EXPECT_FLOAT_EQ(xs[0], -1000);
    EXPECT_NEAR(xs[2], -1125, 0.5f);
    EXPECT_NEAR(xs[4], -1500, 0.5f);
    EXPECT_FLOAT_EQ(offsetX(), -2000);
    EXPECT_NE(table->cellAtIndex(20), nullptr);  // the cells followed the offset
    EXPECT_NE(table->cellAtIndex(22), nullptr);
}

}  // namespace
