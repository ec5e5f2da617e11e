/*
 * Tests the table model, which works out positions for a list of cells that each hold several
 * frames, and the factory that builds a TableView on a data source. The index queries run on three
 * cells with 6 frames each, so global frames 0-5, 6-11 and 12-17 belong to cells 0, 1 and 2.
 * Output arguments are preset to unlikely values, which shows whether a query wrote them or left
 * them alone.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/ui/TableViewCell.h"
#include "foundation/KolvTable.h"

using kolv::table::model;

namespace {

model::CellInfo cell(int count, float width, float height, const std::string& ccb = "",
                     const std::string& type = "1") {
    model::CellInfo c;
    c.count = count;
    c.type = type;
    c.size = engine::Size(width, height);
    c.ccb = ccb;
    return c;
}

// Three cells holding 6 frames each, 100, 200 and 300 wide.
model wall() {
    model m;
    m.cells = {cell(6, 100, 50, "a.ccbi"), cell(6, 200, 60, "b.ccbi"), cell(6, 300, 70, "c.ccbi")};
    return m;
}

}  // namespace

TEST(KolvTable, CountsAndSize) {
    model m = wall();
    EXPECT_EQ(m.FrameCount(), 18);
    EXPECT_EQ(m.CellCount(), 3);
    EXPECT_EQ(m.TableSize().width, 600.f);
    // Sizes add up along the direction and the other side comes from the first cell: 100 + 200 +
    // 300 by 50, and with direction 1, 100 by 50 + 60 + 70.
    EXPECT_EQ(m.TableSize().height, 50.f);
    m.direction = 1;
    EXPECT_EQ(m.TableSize().width, 100.f);
    EXPECT_EQ(m.TableSize().height, 180.f);
    EXPECT_TRUE(model().TableSize().equals(engine::Size()));
    EXPECT_TRUE(m.checkCellExist(2));
    EXPECT_FALSE(m.checkCellExist(3));
    EXPECT_TRUE(m.checkFrameExist(17));
    EXPECT_FALSE(m.checkFrameExist(18));
}

TEST(KolvTable, IndexQueries) {
    const model m = wall();
    struct Case {
        int input, expected;
    };
    // cellIndexByFrame counts cells from 1 and clamps: frame 6 gives 2, 40 gives 3, -3 gives 1.
    // firstFrameInCell counts from 0, and an index outside gives the total of 18. In
    // cellCountForFrames, 7 frames need a second cell. framesToFillCell gives the frames still
    // needed: 5 need one more, 6 begin a new cell and need 6, 18 or more need none.
    const std::pair<const char*, std::vector<Case>> tables[] = {
        {"cellIndexByFrame", {{0, 1}, {5, 1}, {6, 2}, {17, 3}, {18, 3}, {40, 3}, {-3, 1}}},
        {"firstFrameInCell", {{0, 0}, {1, 6}, {2, 12}, {3, 18}, {-1, 18}}},
        {"cellCountForFrames", {{0, 1}, {6, 1}, {7, 2}, {13, 3}, {18, 3}, {20, 2}}},
        {"framesToFillCell", {{0, 6}, {5, 1}, {6, 6}, {12, 6}, {17, 1}, {18, 0}, {25, 0}}},
    };
    for (const auto& [name, cases] : tables) {
        for (const auto& c : cases) {
            int got = -100;
            std::string which = name;
            if (which == "cellIndexByFrame") m.getCellIndexByFrameGlobalIndex(c.input, got);
            if (which == "firstFrameInCell") m.getGlobalIndexForFirstFrameInCell(c.input, got);
            if (which == "cellCountForFrames") got = m.CellCount(c.input);
            if (which == "framesToFillCell") got = m.FrameNeedCountForFullCell(c.input);
            EXPECT_EQ(got, c.expected) << which << "(" << c.input << ")";
        }
    }
    // The offset is the far edge of the cell: cell 1 ends at 100 + 200 = 300. Past the last cell
    // it stays at 600, and a negative index gives 0.
    const std::pair<int, float> offsets[] = {{0, 100.f}, {1, 300.f}, {2, 600.f}, {5, 600.f}, {-1, 0.f}};
    for (const auto& [cellIdx, offset] : offsets) {
        float got = -1.f;
        m.getOffsetByCellGlobalIndex(cellIdx, got);
        EXPECT_EQ(got, offset) << cellIdx;
    }
    // Without cells the argument comes back unchanged.
    EXPECT_EQ(model().CellCount(4), 4);
    EXPECT_EQ(model().CellCount(0), 0);
}

TEST(KolvTable, CellAndLocalFrame) {
    const model m = wall();
    struct Case {
        int frame, cell, local;
    };
    // Cells count from 0 here. Frame 17 passes two cells of 6 and has 5 left, so cell 2, local 5.
    // A negative frame stays in cell 0 and keeps its negative value as local index.
    const Case cases[] = {{0, 0, 0}, {7, 1, 1}, {11, 1, 5}, {12, 2, 0}, {17, 2, 5}, {-2, 0, -2}};
    for (const auto& c : cases) {
        int cellIdx = -9, local = -9;
        m.get_cell_and_localFrameIndex_by_globalFrameIndex(cellIdx, local, c.frame);
        EXPECT_EQ(cellIdx, c.cell) << c.frame;
        EXPECT_EQ(local, c.local) << c.frame;
    }
    int cellIdx = -9, local = -9;
    // Frame 18 is one past the end, and neither output is written.
    m.get_cell_and_localFrameIndex_by_globalFrameIndex(cellIdx, local, 18);
    EXPECT_EQ(cellIdx, -9);
    EXPECT_EQ(local, -9);
}

TEST(KolvTable, CellAccessorsResetOutputsOutsideTheList) {
    const model m = wall();
    float width = -1.f;
    m.getCellWidth(1, width);
    EXPECT_EQ(width, 200.f);
    EXPECT_EQ(m.getCellCCB(2), "c.ccbi");
    int count = -1;
    std::string type = "x";
    m.get_type_and_count_by_cellIdx(0, count, type);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(type, "1");
    // Outside the list, width and count become 0 and the file name empty, but `type` is not
    // written, so a caller can't rely on it being reset.
    for (int bad : {-1, 3, 100}) {
        width = -1.f;
        m.getCellWidth(bad, width);
        EXPECT_EQ(width, 0.f);
        EXPECT_EQ(m.getCellCCB(bad), "");
        count = -1;
        type = "kept";
        m.get_type_and_count_by_cellIdx(bad, count, type);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(type, "kept");
    }
}

TEST(KolvTable, ExpandConfig) {
    struct Case {
        int repeat, maxCells;
        std::string expected;
    };
    // A negative repeat count goes on until maxCellCount is reached, even in the middle of a
    // group: room for 5 gives ABABA. With other counts the limit just cuts off: 3 repeats with
    // room for 1 give A.
    const Case cases[] = {{-3, 5, "ABABA"}, {2, 10, "ABAB"}, {0, 10, ""}, {3, 1, "A"}, {1, 0, ""}};
    for (const auto& c : cases) {
        model m;
        m.cellGroups.push_back({{cell(1, 1, 1, "A"), cell(1, 1, 1, "B")}, c.repeat});
        m.maxCellCount = c.maxCells;
        m.expandConfig();
        std::string got;
        for (const auto& x : m.cells) got += x.ccb;
        EXPECT_EQ(got, c.expected) << c.repeat << "/" << c.maxCells;
    }

    // Groups expand in order; a second call appends to what is there.
    model m;
    m.cellGroups.push_back({{cell(6, 1, 1, "A")}, 2});
    m.cellGroups.push_back({{cell(6, 1, 1, "B"), cell(6, 1, 1, "C")}, 1});
    m.maxCellCount = 6;
    m.expandConfig();
    std::string got;
    for (const auto& x : m.cells) got += x.ccb;
    EXPECT_EQ(got, "AABC");
    // The limit includes the cells already there: with 4 of 6 used, only two more fit.
    m.expandConfig();
    got.clear();
    for (const auto& x : m.cells) got += x.ccb;
    EXPECT_EQ(got, "AABCAA");
}

TEST(KolvTable, Cycles) {
    std::vector<std::pair<int, int>> calls;
    model::mutiCycle(2, [&](int a, int b) {
        calls.push_back({a, b});
        return b < 5;
    });
    // The first number runs from 0 to 2 inclusive and starts over, the second counts on. The call
    // that returns false, at 5, is still made and is the last.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 1}, {2, 2}, {0, 3}, {1, 4}, {2, 5}};
    EXPECT_EQ(calls, expected);

    std::vector<int> seen;
    model::singleCycle(4, [&](int i) {
        seen.push_back(i);
        return i < 2;
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    seen.clear();
    model::singleCycle(-1, [&](int i) {
        seen.push_back(i);
        return true;
    });
    EXPECT_TRUE(seen.empty());
}

namespace {

// Three cells of 40 x 100, stacked in the table's default vertical direction.
class ThreeCells : public engine::extension::TableViewDataSource {
public:
    engine::Size cellSizeForTable(engine::extension::TableView*) override { return {40.f, 100.f}; }
    engine::extension::TableViewCell* tableCellAtIndex(engine::extension::TableView* table,
                                                       ssize_t) override {
        auto* cell = table->dequeueCell();
        return cell ? cell : engine::extension::TableViewCell::create();
    }
    ssize_t numberOfCellsInTableView(engine::extension::TableView*) override { return 3; }
};

}  // namespace

TEST(KolvTableView, CreateSetsTheSourceAndSizesTheContent) {
    // The table keeps the address of this object, not a copy, so it has to outlive the table's use
    // of it.
    ThreeCells source;
    auto* table = kolv::table::view::create(&source, engine::Size(100.f, 100.f));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getDataSource(), &source);
    // Three cells of 100 are already counted when create returns; the test asks for no reload.
    EXPECT_FLOAT_EQ(table->getContentSize().height, 300.f);
    EXPECT_EQ(table->getViewSize().width, 100.f);

    auto* empty = kolv::table::view::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getDataSource(), nullptr);
    EXPECT_EQ(empty->getViewSize().width, 0.f);
}
