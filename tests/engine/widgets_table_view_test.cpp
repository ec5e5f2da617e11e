/*
 * Runs a recycling table view against a scripted data source and compares the cells it keeps with
 * the part of the content in view. The source answers size, count and cell requests from plain
 * lists, logs calls it receives and serves as the delegate too. After scrolling, dragging,
 * inserting, removing or reloading, tests call one shared consistency check that walks the table's
 * children and ties index, item, position and visibility together. The source's list has to be
 * changed before the table is told of an insertion or removal, since the table asks it for counts
 * and sizes.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/ui/TableView.h"
#include "widgets_support.h"

using engine::Node;
using engine::Size;
using engine::Vec2;
using engine::extension::ScrollView;
using engine::extension::TableView;
using engine::extension::TableViewCell;
using engine::extension::TableViewDataSource;
using engine::extension::TableViewDelegate;

namespace {

// Items with ids; each cell is tagged with the id of the item it shows. Cells come from the
// table's freed list when it has one.
class Source : public TableViewDataSource, public TableViewDelegate {
public:
    // Indices beyond the sizes list fall back to the common cell size, so a test fills in just one
    // of the two. idx must not be negative, as it is cast to an unsigned index.
    Size tableCellSizeForIndex(TableView*, ssize_t idx) override {
        return idx < static_cast<ssize_t>(sizes.size()) ? sizes[static_cast<size_t>(idx)] : cellSize;
    }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        asked.push_back(idx);
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++created;
        }
        // The tag is set on new and reused cells alike, because a reused one still carries the tag
        // of the item it showed before. at() throws when the table asks for an index past the end.
        cell->setTag(ids.at(static_cast<size_t>(idx)));
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return static_cast<ssize_t>(ids.size()); }

    // Entries are a letter and the cell's index, so H1 means a highlight of the cell at index 1,
    // whatever item id it shows.
    void tableCellTouched(TableView*, TableViewCell* cell) override { log.push_back("T" + id(cell)); }
    void tableCellHighlight(TableView*, TableViewCell* cell) override { log.push_back("H" + id(cell)); }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override { log.push_back("U" + id(cell)); }
    void tableCellWillRecycle(TableView*, TableViewCell* cell) override {
        recycled.push_back(cell->getIdx());
    }
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }

    static std::string id(TableViewCell* cell) { return std::to_string(cell->getIdx()); }

    std::vector<int> ids;
    Size cellSize;
    std::vector<Size> sizes;  // per index, before cellSize
    int created = 0;
    int scrolls = 0;
    std::vector<ssize_t> asked;
    std::vector<ssize_t> recycled;
    std::vector<std::string> log;
};

// Starting ids away from 0, as in range(4, 10) giving 10, 11, 12, 13, keeps an item id from being
// mistaken for an index.
std::vector<int> range(int n, int first = 0) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(first + i);
    return v;
}

class TableViewTest : public widgets_test::WidgetsTest {
protected:
    TableView* makeTable(const Size& viewSize, ScrollView::Direction direction,
                         TableView::VerticalFillOrder order = TableView::VerticalFillOrder::BOTTOM_UP) {
        TableView* table = TableView::create(&source, viewSize);
        table->setDelegate(&source);
        table->setDirection(direction);
        table->setVerticalFillOrder(order);
        table->setPosition(Vec2(100, 100));
        scene->addChild(table);
        table->reloadData();
        return table;
    }

    static std::vector<ssize_t> usedIndices(TableView* table) {
        std::vector<ssize_t> out;
        for (Node* child : table->getContainer()->getChildren())
            if (auto* cell = dynamic_cast<TableViewCell*>(child)) out.push_back(cell->getIdx());
        // Child order need not follow the indices once cells are reused, so they are sorted to
        // compare with a plain list.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Every cell in use shows its item at its place; the cells overlapping the view are all in
    // use and no cell in use lies wholly outside it.
    void expectConsistent(TableView* table) {
        const bool horizontal = table->getDirection() == ScrollView::Direction::HORIZONTAL;
        const Vec2 offset = table->getContentOffset();
        // The visible window in content coordinates: an x offset of -320 with a width of 250 gives
        // 320..570.
        const float lo = horizontal ? -offset.x : -offset.y;
        const float hi = lo + (horizontal ? table->getViewSize().width : table->getViewSize().height);
        std::set<ssize_t> seen;
        for (Node* child : table->getContainer()->getChildren()) {
            auto* cell = dynamic_cast<TableViewCell*>(child);
            if (!cell) continue;
            const ssize_t idx = cell->getIdx();
            ASSERT_GE(idx, 0);
            ASSERT_LT(idx, static_cast<ssize_t>(source.ids.size()));
            EXPECT_TRUE(seen.insert(idx).second) << "index " << idx << " twice";
            EXPECT_EQ(cell->getTag(), source.ids[static_cast<size_t>(idx)]) << "index " << idx;
            EXPECT_EQ(cell->getPosition(), table->getOffsetFromIndex(idx)) << "index " << idx;
            EXPECT_EQ(table->cellAtIndex(idx), cell);
            const float start = horizontal ? cell->getPositionX() : cell->getPositionY();
            const Size size = source.tableCellSizeForIndex(table, idx);
            const float end = start + (horizontal ? size.width : size.height);
            // A cell that merely touches the edge of the window passes here, while the loop below
            // asks only for cells with a real overlap; one lying exactly on the edge may therefore
            // be in use or not.
            EXPECT_TRUE(end >= lo && start <= hi) << "index " << idx << " is out of sight";
        }
        for (ssize_t idx = 0; idx < static_cast<ssize_t>(source.ids.size()); ++idx) {
            const Vec2 at = table->getOffsetFromIndex(idx);
            const float start = horizontal ? at.x : at.y;
            const Size size = source.tableCellSizeForIndex(table, idx);
            const float end = start + (horizontal ? size.width : size.height);
            if (end > lo && start < hi) {
                EXPECT_TRUE(seen.count(idx)) << "index " << idx << " is missing";
            }
        }
    }

    Source source;
};

TEST_F(TableViewTest, HorizontalCellsMapOffsetsToIndices) {
    source.ids = range(10);
    source.cellSize = Size(100, 80);
    TableView* table = makeTable(Size(250, 80), ScrollView::Direction::HORIZONTAL);

    EXPECT_EQ(table->getContentSize(), Size(1000, 80));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(usedIndices(table), std::vector<ssize_t>({0, 1, 2}));
    EXPECT_EQ(table->cellAtIndex(2)->getPosition(), Vec2(200, 0));
    EXPECT_EQ(table->cellAtIndex(3), nullptr);
    expectConsistent(table);

    struct Case {
        float offsetX;
        std::vector<ssize_t> used;
    };
    // Shifted by -60 the window is 60..310 and overlaps four cells; at the other offsets, such as
    // -750 with 750..1000, three are enough.
    const Case cases[] = {
        {-320, {3, 4, 5}}, {-750, {7, 8, 9}}, {-60, {0, 1, 2, 3}}, {30, {0, 1, 2}},  // bounced past the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetX);
        table->setContentOffset(Vec2(c.offsetX, 0));
        EXPECT_EQ(usedIndices(table), c.used);
        expectConsistent(table);
    }
    // Scrolling reuses freed cells: never more cells than ever showed at once.
    EXPECT_EQ(source.created, 4);
}

TEST_F(TableViewTest, FillOrderPlacesIndexZeroAtTheBottomOrTheTop) {
    struct Case {
        TableView::VerticalFillOrder order;
        std::vector<ssize_t> usedAfterReload;
        Vec2 positionOfZero;
    };
    // Five cells of 100 make 500 points, and at offset -200 the window is 200..500. Counted from
    // the bottom it holds indices 2 to 4; counted from the top, index 0 starts at 400 and 0 to 2
    // are shown.
    const Case cases[] = {
        {TableView::VerticalFillOrder::BOTTOM_UP, {2, 3, 4}, Vec2(0, 0)},
        {TableView::VerticalFillOrder::TOP_DOWN, {0, 1, 2}, Vec2(0, 400)},
    };
    for (const Case& c : cases) {
        source = Source();
        source.ids = range(5);
        source.cellSize = Size(200, 100);
        TableView* table = makeTable(Size(200, 300), ScrollView::Direction::VERTICAL, c.order);
        // The content starts at its top.
        EXPECT_EQ(table->getContentOffset(), Vec2(0, -200));
        EXPECT_EQ(usedIndices(table), c.usedAfterReload);
        EXPECT_EQ(table->getOffsetFromIndex(0), c.positionOfZero);
        expectConsistent(table);
        // The next table goes to the same place with the same source, so this one has to leave the
        // scene first.
        table->removeFromParent();
    }
}

TEST_F(TableViewTest, ScriptedDragsRecycleCellsAndKeepTheMapping) {
    source.ids = range(20, 100);
    source.cellSize = Size(200, 50);
    TableView* table =
        makeTable(Size(200, 300), ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    ASSERT_FALSE(usedIndices(table).empty());
    EXPECT_EQ(usedIndices(table).front(), 0);
    expectConsistent(table);

    // Push the content up by 200 points, then let it glide and settle.
    touch.begin(Vec2(200, 150));
    // The first move passes the threshold, the ten after it scroll 20 points each, from -700 to
    // -500; the glide then carries the content further the same way.
    for (float y = 170; y <= 370; y += 20) {
        touch.move(Vec2(200, y));
        expectConsistent(table);
    }
    touch.end(Vec2(200, 370));
    for (int i = 0; i < 90; ++i) {
        frames(1);
        if (i % 10 == 0) expectConsistent(table);
    }
    EXPECT_GT(table->getContentOffset().y, -500);
    EXPECT_FALSE(source.recycled.empty());
    expectConsistent(table);

    // And all the way back down.
    touch.begin(Vec2(200, 390));
    // These moves cover 260 points after the threshold and the glide adds up to about 380 more,
    // enough to run past the lower bound and need the bounce back.
    for (float y = 370; y >= 110; y -= 20) touch.move(Vec2(200, y));
    touch.end(Vec2(200, 110));
    frames(120);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -700));  // bounced back to the top
    expectConsistent(table);
    // At most 7 cells of 50 points can overlap a 300 point view at once, so 8 leaves one to spare.
    EXPECT_LE(source.created, 8);
    // Freed cells carry no index and no parent.
    while (TableViewCell* cell = table->dequeueCell()) {
        EXPECT_EQ(cell->getIdx(), TableViewCell::INVALID_INDEX);
        EXPECT_EQ(cell->getParent(), nullptr);
    }
}

TEST_F(TableViewTest, TouchesOnCellsReachTheDelegate) {
    struct Step {
        enum Kind { BEGIN, MOVE, END, CANCEL } kind;
        Vec2 at;
        int finger;
    };
    struct Script {
        const char* name;
        std::vector<Step> steps;
        // T follows U just in the tap script. The drag moves 30 points, past the threshold of 14,
        // while going from 345 to 355 stays under it but ends beyond the table's edge at 350.
        std::vector<std::string> log;
    };
    // Horizontal cells of 100 in a 250 x 80 view at (100, 100): cell 1 spans x 200..300.
    const std::vector<Script> scripts = {
        {"tap", {{Step::BEGIN, {250, 140}, 0}, {Step::END, {252, 140}, 0}}, {"H1", "U1", "T1"}},
        {"drag",
         {{Step::BEGIN, {250, 140}, 0}, {Step::MOVE, {220, 140}, 0}, {Step::END, {220, 140}, 0}},
         {"H1", "U1"}},
        {"released outside the table",
         {{Step::BEGIN, {345, 140}, 0}, {Step::END, {355, 140}, 0}},
         {"H2", "U2"}},
        {"second finger",
         {{Step::BEGIN, {150, 140}, 0},
          {Step::BEGIN, {250, 140}, 1},
          {Step::END, {250, 140}, 1},
          {Step::END, {150, 140}, 0}},
         {"H0", "U0"}},
        {"cancel", {{Step::BEGIN, {150, 140}, 0}, {Step::CANCEL, {150, 140}, 0}}, {"H0", "U0"}},
        {"outside the content", {{Step::BEGIN, {150, 140}, 0}, {Step::END, {150, 140}, 0}}, {}},
    };
    source.ids = range(3);
    source.cellSize = Size(100, 80);
    TableView* table = makeTable(Size(250, 80), ScrollView::Direction::HORIZONTAL);
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        source.log.clear();
        table->setContentOffset(Vec2(0, 0));
        // Pushed right by 100, the content starts at x 200, so a touch at 150 is inside the view
        // but before cell 0.
        if (std::string(script.name) == "outside the content") table->setContentOffset(Vec2(100, 0));
        for (const Step& step : script.steps) {
            switch (step.kind) {
                case Step::BEGIN:
                    touch.begin(step.at, step.finger);
                    break;
                case Step::MOVE:
                    touch.move(step.at, step.finger);
                    break;
                case Step::END:
                    touch.end(step.at, step.finger);
                    break;
                case Step::CANCEL:
                    touch.cancel(step.at, step.finger);
                    break;
            }
        }
        EXPECT_EQ(source.log, script.log);
        // Gives a glide or bounce from this script time to run out before the next one starts.
        frames(30);
    }
}

TEST_F(TableViewTest, InsertAndRemoveShiftTheCellsAfterThem) {
    source.ids = range(4, 10);
    source.cellSize = Size(200, 50);
    TableView* table =
        makeTable(Size(200, 300), ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    EXPECT_EQ(usedIndices(table), std::vector<ssize_t>({0, 1, 2, 3}));

    source.ids.erase(source.ids.begin() + 1);  // id 11 goes
    table->removeCellAtIndex(1);
    EXPECT_EQ(usedIndices(table), std::vector<ssize_t>({0, 1, 2}));
    EXPECT_EQ(table->getContentSize(), Size(200, 150));
    expectConsistent(table);

    source.ids.insert(source.ids.begin() + 1, 99);
    source.asked.clear();
    table->insertCellAtIndex(1);
    // Just the new index is asked for: the cells after it are renumbered and moved, not fetched
    // again.
    EXPECT_EQ(source.asked, std::vector<ssize_t>({1}));
    EXPECT_EQ(usedIndices(table), std::vector<ssize_t>({0, 1, 2, 3}));
    EXPECT_EQ(table->cellAtIndex(1)->getTag(), 99);
    expectConsistent(table);

    // A cell that is not in use still shifts the later ones.
    source.ids = range(20, 100);
    table->reloadData();
    ASSERT_EQ(table->cellAtIndex(19), nullptr);
    table->setContentOffset(table->maxContainerOffset());  // the bottom: cells 14..19
    source.ids.erase(source.ids.begin() + 2);
    // Index 2 is out of view, yet item 114 has to go from index 14 to 13 and the items after it
    // likewise.
    table->removeCellAtIndex(2);
    expectConsistent(table);
}

TEST_F(TableViewTest, ReloadRecyclesEverythingAndDequeueIsOldestFirst) {
    source.ids = range(3);
    source.cellSize = Size(100, 80);
    TableView* table = makeTable(Size(250, 80), ScrollView::Direction::HORIZONTAL);
    std::vector<TableViewCell*> before;
    for (ssize_t i = 0; i < 3; ++i) before.push_back(table->cellAtIndex(i));
    // The window 50..300 still overlaps all three cells, so the reload has each of them to free.
    table->setContentOffset(Vec2(-50, 0));

    source.recycled.clear();
    source.ids = {};
    table->reloadData();
    EXPECT_EQ(source.recycled, std::vector<ssize_t>({0, 1, 2}));
    EXPECT_TRUE(usedIndices(table).empty());
    EXPECT_EQ(table->getContentSize(), Size(0, 0));
    EXPECT_EQ(table->dequeueCell(), before[0]);
    EXPECT_EQ(table->dequeueCell(), before[1]);
    EXPECT_EQ(table->dequeueCell(), before[2]);
    EXPECT_EQ(table->dequeueCell(), nullptr);

    // Updates outside the table do nothing.
    source.asked.clear();
    for (ssize_t idx : {ssize_t(-1), ssize_t(0), ssize_t(5)}) table->updateCellAtIndex(idx);
    source.ids = range(2);
    table->updateCellAtIndex(2);
    EXPECT_TRUE(source.asked.empty());

    // Changing the fill order of a table in use reloads it.
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->reloadData();
    // Cleared after the explicit reload, so the count below comes from the change of fill order
    // alone.
    source.recycled.clear();
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    EXPECT_EQ(source.recycled.size(), 2u);
    expectConsistent(table);
}

TEST_F(TableViewTest, CellsOfDifferentSizes) {
    source.ids = range(4);
    source.sizes = {Size(200, 100), Size(200, 20), Size(200, 300), Size(200, 40)};
    TableView* table =
        makeTable(Size(200, 100), ScrollView::Direction::VERTICAL, TableView::VerticalFillOrder::TOP_DOWN);
    EXPECT_EQ(table->getContentSize(), Size(200, 460));
    EXPECT_EQ(table->getOffsetFromIndex(0), Vec2(0, 360));
    EXPECT_EQ(table->getOffsetFromIndex(2), Vec2(0, 40));
    // At -200 the window 200..300 lies wholly inside index 2, which spans 40..340; at -300 the
    // window 300..400 holds parts of indices 2 and 0 with index 1 between them.
    for (float y : {-360.f, -300.f, -200.f, -50.f, 0.f}) {
        table->setContentOffset(Vec2(0, y));
        expectConsistent(table);
    }
}

}  // namespace
