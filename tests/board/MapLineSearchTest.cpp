/*
 * Pins the runs that sameValueOnOneLine reports on square and hexagon boards. Each test builds a
 * map with makeMap, writes its values with fillRows and compares the complete result, so the order
 * of the runs and of the cells inside a run is checked too. Runs along columns come before runs
 * along rows, and one cell may belong to runs on several axes.
 */
#include <gtest/gtest.h>

#include "MapTestUtil.h"

using boardtest::Cells;
using boardtest::fillRows;
using boardtest::makeMap;
using engine::Vec2;

namespace {

using Runs = std::vector<Cells>;

// Cases are filled by position. breakValues and wildValues have the same type, so swapping them
// still compiles but tests something else.
struct RowCase {
    const char* name;
    std::vector<int> values;
    int minLen;
    std::vector<int> breakValues;
    Cells excluded;
    std::vector<int> wildValues;
    Runs expected;
};

// One row of five cells: only the row scan can report runs of two or more.
TEST(MapLineSearch, RunsOnOneRow) {
    // The two wild cases on {2, 9, 9, 1, 1} differ only in minLen. At 3 the run 2, 9, 9 is long
    // enough and uses up the wild cells, which leaves 1, 1 too short. At 4 that run fails, and the
    // same wild cells count towards 9, 9, 1, 1, starting at x = 1.
    const RowCase cases[] = {
        {"plain", {1, 1, 1, 2, 2}, 3, {}, {}, {}, {{{0, 0}, {1, 0}, {2, 0}}}},
        {"plain, two runs", {1, 1, 1, 2, 2}, 2, {}, {}, {}, {{{0, 0}, {1, 0}, {2, 0}}, {{3, 0}, {4, 0}}}},
        {"wild inside", {1, 9, 1, 2, 2}, 3, {}, {}, {9}, {{{0, 0}, {1, 0}, {2, 0}}}},
        {"wild stays with a long run", {2, 9, 9, 1, 1}, 3, {}, {}, {9}, {{{0, 0}, {1, 0}, {2, 0}}}},
        {"wild opens the later run", {2, 9, 9, 1, 1}, 4, {}, {}, {9}, {{{1, 0}, {2, 0}, {3, 0}, {4, 0}}}},
        {"break value", {1, 1, 0, 1, 1}, 2, {0}, {}, {}, {{{0, 0}, {1, 0}}, {{3, 0}, {4, 0}}}},
        {"excluded cell", {1, 1, 0, 1, 1}, 2, {}, {{2, 0}}, {}, {{{0, 0}, {1, 0}}, {{3, 0}, {4, 0}}}},
        {"wild only", {9, 9, 9, 1, 2}, 3, {}, {}, {9}, {{{0, 0}, {1, 0}, {2, 0}}}},
        // A breaking cell is taken into a run only by the look back, when its value is also wild.
        {"wild break value", {1, 1, 9, 1, 1}, 2, {9}, {}, {9}, {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}, {4, 0}}}},
        {"too short", {1, 1, 2, 2, 3}, 3, {}, {}, {}, {}},
        {"whole row", {6, 6, 6, 6, 6}, 5, {}, {}, {}, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}}},
    };
    for (const auto& c : cases) {
        auto map = makeMap(MAP_SQUARE, 5, 1);
        fillRows(*map, {c.values});
        EXPECT_EQ(map->sameValueOnOneLine(c.minLen, c.breakValues, false, c.excluded, c.wildValues),
                  c.expected)
            << c.name;
    }
}

TEST(MapLineSearch, ColumnsRunFromTheBottomUp) {
    auto map = makeMap(MAP_SQUARE, 2, 3);
    fillRows(*map, {{7, 1}, {7, 2}, {7, 3}});
    EXPECT_EQ(map->sameValueOnOneLine(3, {}, false, {}, {}), (Runs{{{0, 2}, {0, 1}, {0, 0}}}));
}

TEST(MapLineSearch, DiagonalsOnRequestOrByTheEightDirectionFlag) {
    const std::vector<std::vector<int>> values = {{2, 5, 6}, {7, 2, 8}, {9, 4, 2}};
    auto four = makeMap(MAP_SQUARE, 3, 3);
    fillRows(*four, values);
    EXPECT_TRUE(four->sameValueOnOneLine(3, {}, false, {}, {}).empty());
    const Runs diagonal = {{{0, 0}, {1, 1}, {2, 2}}};
    EXPECT_EQ(four->sameValueOnOneLine(3, {}, true, {}, {}), diagonal);
    auto eight = makeMap(MAP_SQUARE, 3, 3, 74, 74, true);
    fillRows(*eight, values);
    EXPECT_EQ(eight->sameValueOnOneLine(3, {}, false, {}, {}), diagonal);
}

TEST(MapLineSearch, ARowAndAColumnShareACell) {
    auto map = makeMap(MAP_SQUARE, 3, 3);
    fillRows(*map, {{0, 4, 0}, {4, 4, 4}, {0, 4, 0}});
    const Runs expected = {{{1, 2}, {1, 1}, {1, 0}}, {{0, 1}, {1, 1}, {2, 1}}};
    EXPECT_EQ(map->sameValueOnOneLine(3, {0}, false, {}, {}), expected);
}

// Hexagon axes: starts that lie inside an earlier line are scanned again.
TEST(MapLineSearch, HexColumnAxesRescanTails) {
    auto map = makeMap(MAP_HEX_COLUMNS, 3, 2);
    fillRows(*map, {{1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(map->sameValueOnOneLine(3, {}, false, {}, {}),
              (Runs{{{2, 0}, {1, 0}, {0, 1}}, {{2, 1}, {1, 0}, {0, 0}}}));
    // (1,0) is also a start on the up-right axis, so the last two cells of the three-cell run come
    // back as a pair of their own.
    const Runs pairs = {
        {{0, 1}, {0, 0}}, {{1, 1}, {1, 0}},         {{2, 1}, {2, 0}},  // columns
        {{2, 1}, {1, 1}}, {{2, 0}, {1, 0}, {0, 1}}, {{1, 0}, {0, 1}},  // up-right axis
        {{1, 1}, {0, 1}}, {{2, 1}, {1, 0}, {0, 0}},                    // down-right axis
    };
    EXPECT_EQ(map->sameValueOnOneLine(2, {}, false, {}, {}), pairs);
}

TEST(MapLineSearch, HexRowAxes) {
    auto map = makeMap(MAP_HEX_ROWS, 3, 3);
    // The zeros at (1,0), (0,1) and (0,2) form a parallel line one column further left, so 0 has
    // to be a break value or a second run would be reported.
    fillRows(*map, {{0, 0, 5}, {0, 5, 0}, {0, 5, 0}});
    // (2,0), (1,1) and (1,2) lie on one axis of a row-offset map, running down and to the left.
    EXPECT_EQ(map->sameValueOnOneLine(3, {0}, false, {}, {}), (Runs{{{2, 0}, {1, 1}, {1, 2}}}));
}

}  // namespace
