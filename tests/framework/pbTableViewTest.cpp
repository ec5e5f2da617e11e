/*
 * Checks how a table view lays out, recycles, animates and updates its cells and reports touches
 * on them. One Palette object is both data source and delegate: it gives the cell count, hands out
 * cells and logs what the table asks and reports. Tests build the table with make, which lets the
 * cells slide into place, then change the count, the offset or the fingers and compare cells and
 * logs. A new count is set before the call that should see it.
 */
#include "framework/pbTableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "views_support.h"

using engine::Size;
using engine::Vec2;
using KELDA::pbTableView;
using KELDA::pbTableViewCell;

namespace {

// Cells of 100 x 100, reused through dequeueCell; records every report it gets.
class Palette : public KELDA::pbTableViewDataSource, public KELDA::pbTableViewDelegate {
public:
    explicit Palette(ssize_t n) : count(n) {}
    Size cellSizeForTable(pbTableView*) override { return Size(100, 100); }
    pbTableViewCell* tableCellAtIndex(pbTableView* table, ssize_t idx) override {
        asked.push_back(idx);
        // Freed cells are used first, so a reload or a scroll back needs new objects only when
        // none is left.
        pbTableViewCell* cell = table->dequeueCell();
        return cell ? cell : pbTableViewCell::create();
    }
    ssize_t numberOfCellsInTableView(pbTableView*) override { return count; }

    void tableCellTouched(pbTableView*, pbTableViewCell* cell) override { log("touched", cell); }
    void tableCellHighlight(pbTableView*, pbTableViewCell* cell) override { log("highlight", cell); }
    void tableCellUnhighlight(pbTableView*, pbTableViewCell* cell) override { log("unhighlight", cell); }
    void tableViewAdjustTo(pbTableView*, int x, int y) override {
        events.push_back("adjust " + std::to_string(x) + " " + std::to_string(y));
    }
    void log(const char* what, pbTableViewCell* cell) {
        // The parentheses build a std::string first; two plain char pointers cannot be added. The
        // index is read at once, since a freed cell's becomes -1.
        events.push_back(what + (" " + std::to_string(cell->getIdx())));
    }

    ssize_t count;
    std::vector<ssize_t> asked;
    std::vector<std::string> events;
};

std::vector<ssize_t> indices(const engine::Vector<pbTableViewCell*>& cells) {
    std::vector<ssize_t> out;
    for (pbTableViewCell* cell : cells) out.push_back(cell->getIdx());
    return out;
}

// The same in ascending order (cells in use are sorted only at the next scroll step).
std::vector<ssize_t> sortedIndices(const engine::Vector<pbTableViewCell*>& cells) {
    std::vector<ssize_t> out = indices(cells);
    std::sort(out.begin(), out.end());
    return out;
}

// A horizontal 300 x 100 palette at (100, 100), bounce and clipping off as the paint screen has it.
class pbTableViewTest : public views_test::ViewsTest {
protected:
    void make(ssize_t n) {
        palette = std::make_unique<Palette>(n);
        table = pbTableView::create(palette.get(), Size(300, 100));
        table->setDirection(pbTableView::HORIZONTAL);
        table->setDelegate(palette.get());
        table->setBounceable(false);
        table->setClippingToBounds(false);
        table->setPosition(Vec2(100, 100));
        scene->addChild(table);
        table->reloadData();
        settle();
    }
    // 40 frames last about 0.67 s, longer than the 0.25 s slide of a third cell.
    static void settle() { frames(40, 1.f / 60.f); }

    std::unique_ptr<Palette> palette;
    pbTableView* table = nullptr;
};

TEST_F(pbTableViewTest, LayoutOfThreeCellsAndOffsetLookup) {
    make(3);
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(table->getOffsetFromIndex(i), Vec2(100.f * i, 0)) << i;
    // Wider than the three cells' 300: offsets may go down to 300 - 872 = -572, so the -400 below
    // is not clamped.
    EXPECT_EQ(table->getContentSize(), Size(872, 100));

    struct Case {
        float x;
        ssize_t index;
    };
    // A position before the start counts as cell 0, but one past the end at 300 finds none: 350
    // gives -1.
    for (const Case& c : {Case{150, 1}, Case{-10, 0}, Case{0, 0}, Case{299, 2}, Case{350, -1}})
        EXPECT_EQ(table->_indexFromOffset(Vec2(c.x, 0)), c.index) << c.x;

    // Scrolled past the last cell: the scroll step starts at the last index, keeping the one before.
    table->setContentOffset(Vec2(-400, 0));
    EXPECT_EQ(indices(table->getUsedCells()), (std::vector<ssize_t>{1, 2}));
}

TEST_F(pbTableViewTest, NewCellsSlideFromTheOriginOneAfterAnother) {
    // Starting empty leaves no freed cells, so the reload has to create all three; reused ones
    // would fly in instead.
    make(0);
    palette->count = 3;
    table->reloadData();
    const auto& cells = table->getUsedCells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells.at(0)->getPosition(), Vec2(0, 0));
    frames(10, 1.f / 60.f);  // 0.15 s after the first step: cell 1 (0.2 s) and 2 (0.25 s) still on the way
    // Cell 2 has twice the way but not twice the time. At an even pace, cell 1 stands at 75 and
    // cell 2 at 120 after 0.15 s, and 75 > 60.
    EXPECT_GT(cells.at(1)->getPositionX(), cells.at(2)->getPositionX() / 2.f);
    EXPECT_LT(cells.at(1)->getPositionX(), 100.f);
    EXPECT_LT(cells.at(2)->getPositionX(), 200.f);
    settle();
    EXPECT_EQ(cells.at(1)->getPosition(), Vec2(100, 0));
    EXPECT_EQ(cells.at(2)->getPosition(), Vec2(200, 0));
}

TEST_F(pbTableViewTest, ReloadRestartsAndReusedCellsFlyIn) {
    make(3);
    std::vector<pbTableViewCell*> before(table->getUsedCells().begin(), table->getUsedCells().end());
    table->setContentOffset(Vec2(-50, 0));
    palette->asked.clear();

    table->reloadData();
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(palette->asked, (std::vector<ssize_t>{0, 1, 2}));
    const auto& cells = table->getUsedCells();
    ASSERT_EQ(cells.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(cells.at(i), before[i]);  // oldest freed first
    EXPECT_EQ(cells.at(0)->getPosition(), Vec2(0, 0));                 // index 0 never flies in
    // Reused cells wait 190 beyond the content's right end at 872 until frames run.
    EXPECT_EQ(cells.at(1)->getPosition(), Vec2(872 + 190, 0));
    EXPECT_EQ(cells.at(2)->getPosition(), Vec2(872 + 190, 0));
    settle();
    EXPECT_EQ(cells.at(1)->getPosition(), Vec2(100, 0));
    EXPECT_EQ(cells.at(2)->getPosition(), Vec2(200, 0));
}

TEST_F(pbTableViewTest, ScrollingRecyclesBehindAndRefillsOnTheWayBack) {
    make(10);
    // All ten are in use although the view is three cells wide: cells ahead are kept, and the
    // scroll below frees only those behind.
    EXPECT_EQ(indices(table->getUsedCells()), (std::vector<ssize_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    table->setContentOffset(Vec2(-350, 0));  // first visible index 3: 0 and 1 go
    EXPECT_EQ(indices(table->getUsedCells()), (std::vector<ssize_t>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(indices(table->getFreedCells()), (std::vector<ssize_t>{-1, -1}));

    palette->asked.clear();
    table->setContentOffset(Vec2(-50, 0));
    EXPECT_EQ(palette->asked, (std::vector<ssize_t>{0, 1}));
    EXPECT_TRUE(table->getFreedCells().empty());
    EXPECT_EQ(sortedIndices(table->getUsedCells()), (std::vector<ssize_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(pbTableViewTest, DequeueTakesTheOldestFreedCellOfATag) {
    make(10);
    auto* first = table->getUsedCells().at(0);
    auto* second = table->getUsedCells().at(1);
    auto* third = table->getUsedCells().at(2);
    second->setTag(7);
    table->setContentOffset(Vec2(-450, 0));  // frees 0, 1, 2
    ASSERT_EQ(table->getFreedCells().size(), 3u);

    // The tag set while the cell was in use survives the freeing, and the lookup passes over the
    // older, untagged first.
    EXPECT_EQ(table->dequeueCell(7), second);
    EXPECT_EQ(table->dequeueCell(7), nullptr);
    EXPECT_EQ(table->dequeueCell(), first);
    EXPECT_EQ(table->dequeueCell(), third);
    EXPECT_EQ(table->dequeueCell(), nullptr);
}

TEST_F(pbTableViewTest, TouchesOnCells) {
    make(3);
    struct Case {
        const char* name;
        // A plain function pointer: the lambdas capture nothing, so the fixture's touch comes in
        // as the argument.
        void (*script)(engine::TouchInjector&);
        std::vector<std::string> events;
    };
    // The table starts at x 100, so cell 1 spans 200 to 300 on screen and cell 2 300 to 400. Each
    // highlight is paired with an unhighlight; touched follows only for a lone finger lifted
    // within the threshold.
    const Case cases[] = {
        {"tap",
         [](engine::TouchInjector& t) { t.tap(Vec2(250, 150)); },
         {"highlight 1", "unhighlight 1", "touched 1"}},
        {"drag past the threshold",
         [](engine::TouchInjector& t) {
             t.begin(Vec2(250, 150));
             t.move(Vec2(230, 150));
             t.end(Vec2(230, 150));
         },
         {"highlight 1", "unhighlight 1"}},
        {"small wobble",
         [](engine::TouchInjector& t) {
             t.begin(Vec2(250, 150));
             t.move(Vec2(245, 150));
             t.end(Vec2(245, 150));
         },
         {"highlight 1", "unhighlight 1", "touched 1"}},
        {"second finger",
         [](engine::TouchInjector& t) {
             t.begin(Vec2(250, 150), 0);
             // This finger lands on cell 2, yet no event names that cell, and the first finger's
             // lift is no longer a tap.
             t.begin(Vec2(350, 150), 1);
             t.end(Vec2(350, 150), 1);
             t.end(Vec2(250, 150), 0);
         },
         {"highlight 1", "unhighlight 1"}},
        {"cancel",
         [](engine::TouchInjector& t) {
             t.begin(Vec2(150, 150));
             t.cancel(Vec2(150, 150));
         },
         {"highlight 0", "unhighlight 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        palette->events.clear();
        c.script(touch);
        EXPECT_EQ(palette->events, c.events);
        EXPECT_FALSE(table->isDragging());
        // A drag may have scrolled the table, which would put other cells under the next touches.
        table->setContentOffset(Vec2(0, 0));
    }
}

TEST_F(pbTableViewTest, RemovingACellShiftsTheLaterOnesBack) {
    make(4);
    std::vector<pbTableViewCell*> before(table->getUsedCells().begin(), table->getUsedCells().end());
    // Lowered before the call, so the source already describes the three cells that remain.
    palette->count = 3;
    table->removeCellAtIndex(1);
    EXPECT_EQ(indices(table->getUsedCells()), (std::vector<ssize_t>{0, 1, 2}));
    EXPECT_EQ(table->getUsedCells().at(1), before[2]);
    EXPECT_EQ(table->getUsedCells().at(2), before[3]);
    settle();
    EXPECT_EQ(before[3]->getPosition(), Vec2(200, 0));
    // The index set follows: a scroll step asks for no cell again.
    palette->asked.clear();
    table->setContentOffset(Vec2(-10, 0));
    EXPECT_TRUE(palette->asked.empty());
    EXPECT_EQ(table->getUsedCells().size(), 3u);
}

TEST_F(pbTableViewTest, UpdatesOutsideTheTableDoNothing) {
    make(3);
    palette->asked.clear();
    for (ssize_t idx : {-1, 3, 4}) table->updateCellAtIndex(idx);
    EXPECT_TRUE(palette->asked.empty());
    table->updateCellAtIndex(2);
    EXPECT_EQ(palette->asked, (std::vector<ssize_t>{2}));

    // The cells still exist, but the source now counts none, and the count decides: no second
    // request is made.
    palette->count = 0;
    table->updateCellAtIndex(0);
    EXPECT_EQ(palette->asked.size(), 1u);
}

TEST_F(pbTableViewTest, SnapIndicesReachTheTableDelegate) {
    make(10);
    table->adjustOn = true;
    table->adjustSize = Size(100, 0);
    table->setContentOffset(Vec2(-250, 0));
    table->deaccelerateScrolling(1.f / 60.f);
    // Reported at the start of the snap, before the frames that move the table: -250 / 100 = -2.5
    // goes to -3, and -3 * 100 = -300 is where it settles.
    EXPECT_EQ(palette->events, (std::vector<std::string>{"adjust -3 0"}));
    settle();
    EXPECT_EQ(table->getContentOffset(), Vec2(-300, 0));
}

}  // namespace
