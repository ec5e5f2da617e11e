/*
 * Checks three ways of moving over a board: ordered and random walks, flood fill from a start
 * cell, and shortest paths. The walk tests record each visited cell with its line number through
 * walk() and compare the whole list, so the visiting order is part of the contract. Flood fill and
 * path search look at neighbours in the order up, right, down, left, and many expected lists
 * depend on that order. Only the random walk and the shuffled flood are compared without regard to
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "MapTestUtil.h"

using boardtest::Cells;
using boardtest::fillRows;
using boardtest::makeMap;
using engine::Vec2;

namespace {

using Visit = std::pair<Vec2, int>;
using Visits = std::vector<Visit>;

// Records what travelAtDir hands to its callback. The callback returns false throughout, because
// true would end the walk early.
Visits walk(const CMapAssisant& map, eDir dir, bool reverse = false, bool snake = false, int firstLine = 0,
            bool startsOnly = false) {
    Visits out;
    map.travelAtDir(
        dir,
        [&](const Vec2& t, int line) {
            out.emplace_back(t, line);
            return false;
        },
        reverse, snake, firstLine, startsOnly);
    return out;
}

TEST(MapTravel, StartListsOfA3x2Map) {
    auto map = makeMap(MAP_SQUARE, 3, 2);
    // The index in this list is the direction. A walk starts at the side or corner that the
    // direction names and crosses to the opposite one, so DIR_UP starts in row 0 and runs down.
    // Diagonal directions start along two edges that share a corner cell, which is listed once: 3
    // + 2 - 1 = 4 starts.
    const std::vector<Cells> expected = {
        {{2, 0}, {1, 0}, {0, 0}},          // DIR_UP
        {{2, 1}, {2, 0}},                  // DIR_RIGHT
        {{0, 1}, {1, 1}, {2, 1}},          // DIR_DOWN
        {{0, 0}, {0, 1}},                  // DIR_LEFT
        {{2, 0}, {1, 0}, {0, 0}, {0, 1}},  // DIR_UP_LEFT
        {{2, 1}, {2, 0}, {1, 0}, {0, 0}},  // DIR_UP_RIGHT
        {{0, 0}, {0, 1}, {1, 1}, {2, 1}},  // DIR_DOWN_LEFT
        {{0, 1}, {1, 1}, {2, 1}, {2, 0}},  // DIR_DOWN_RIGHT
    };
    EXPECT_EQ(map->getTravelDirMap(), expected);
}

struct WalkCase {
    const char* name;
    eDir dir;
    bool reverse, snake;
    // Counts lines to skip after reverse has been applied; the lines that remain are numbered from
    // 0 again.
    int firstLine;
    // Visits just the first cell of each line.
    bool startsOnly;
    Visits expected;
};

TEST(MapTravel, TravelOrdersOnA3x2Map) {
    auto map = makeMap(MAP_SQUARE, 3, 2);
    const WalkCase cases[] = {
        {"up",
         DIR_UP,
         false,
         false,
         0,
         false,
         {{{2, 0}, 0}, {{2, 1}, 0}, {{1, 0}, 1}, {{1, 1}, 1}, {{0, 0}, 2}, {{0, 1}, 2}}},
        {"right",
         DIR_RIGHT,
         false,
         false,
         0,
         false,
         {{{2, 1}, 0}, {{1, 1}, 0}, {{0, 1}, 0}, {{2, 0}, 1}, {{1, 0}, 1}, {{0, 0}, 1}}},
        {"down",
         DIR_DOWN,
         false,
         false,
         0,
         false,
         {{{0, 1}, 0}, {{0, 0}, 0}, {{1, 1}, 1}, {{1, 0}, 1}, {{2, 1}, 2}, {{2, 0}, 2}}},
        {"left",
         DIR_LEFT,
         false,
         false,
         0,
         false,
         {{{0, 0}, 0}, {{1, 0}, 0}, {{2, 0}, 0}, {{0, 1}, 1}, {{1, 1}, 1}, {{2, 1}, 1}}},
        {"up-left",
         DIR_UP_LEFT,
         false,
         false,
         0,
         false,
         {{{2, 0}, 0}, {{1, 0}, 1}, {{2, 1}, 1}, {{0, 0}, 2}, {{1, 1}, 2}, {{0, 1}, 3}}},
        {"up-right",
         DIR_UP_RIGHT,
         false,
         false,
         0,
         false,
         {{{2, 1}, 0}, {{2, 0}, 1}, {{1, 1}, 1}, {{1, 0}, 2}, {{0, 1}, 2}, {{0, 0}, 3}}},
        {"down-left",
         DIR_DOWN_LEFT,
         false,
         false,
         0,
         false,
         {{{0, 0}, 0}, {{0, 1}, 1}, {{1, 0}, 1}, {{1, 1}, 2}, {{2, 0}, 2}, {{2, 1}, 3}}},
        {"down-right",
         DIR_DOWN_RIGHT,
         false,
         false,
         0,
         false,
         {{{0, 1}, 0}, {{1, 1}, 1}, {{0, 0}, 1}, {{2, 1}, 2}, {{1, 0}, 2}, {{2, 0}, 3}}},
        {"down snake",
         DIR_DOWN,
         false,
         true,
         0,
         false,
         {{{0, 1}, 0}, {{0, 0}, 0}, {{1, 0}, 1}, {{1, 1}, 1}, {{2, 1}, 2}, {{2, 0}, 2}}},
        {"down starts only", DIR_DOWN, false, false, 0, true, {{{0, 1}, 0}, {{1, 1}, 1}, {{2, 1}, 2}}},
        {"down from line 2", DIR_DOWN, false, false, 2, false, {{{2, 1}, 0}, {{2, 0}, 0}}},
        {"down reversed",
         DIR_DOWN,
         true,
         false,
         0,
         false,
         {{{2, 1}, 0}, {{2, 0}, 0}, {{1, 1}, 1}, {{1, 0}, 1}, {{0, 1}, 2}, {{0, 0}, 2}}},
        {"left reversed starts only from 1", DIR_LEFT, true, false, 1, true, {{{0, 0}, 0}}},
        {"first line past the end", DIR_DOWN, false, false, 5, false, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(walk(*map, c.dir, c.reverse, c.snake, c.firstLine, c.startsOnly), c.expected) << c.name;
    }
}

TEST(MapTravel, StartsInsideAnEarlierLineAreSkipped) {
    // On a column-offset hexagon map the start (1,0) of DIR_UP_RIGHT lies on the line of (2,0).
    auto map = makeMap(MAP_HEX_COLUMNS, 3, 2);
    // (1,0) opens no line of its own, and (0,0) gets line number 2, so skipped starts leave no gap
    // in the numbering.
    Visits expected = {{{2, 1}, 0}, {{1, 1}, 0}, {{2, 0}, 1}, {{1, 0}, 1}, {{0, 1}, 1}, {{0, 0}, 2}};
    EXPECT_EQ(walk(*map, DIR_UP_RIGHT), expected);
}

TEST(MapTravel, CallbackStopsTheWalk) {
    auto map = makeMap(MAP_SQUARE, 3, 2);
    int calls = 0;
    map->travelAtDir(DIR_LEFT, [&](const Vec2&, int) { return ++calls == 1; });
    EXPECT_EQ(calls, 1);
    calls = 0;
    // DIR_LEFT visits (0,0), (1,0), (2,0), (0,1) and then (1,1). Returning true there ends the
    // whole walk and not just the current line, so (2,1) is not reached after five calls.
    map->travelAtDir(DIR_LEFT, [&](const Vec2& t, int) {
        ++calls;
        return t == Vec2(1, 1);
    });
    EXPECT_EQ(calls, 5);
    calls = 0;
    // DIR_NONE has no lines to walk. The limit of 100 calls would end a walk that kept going, so
    // the test would fail instead of hanging.
    map->travelAtDir(static_cast<eDir>(DIR_NONE), [&](const Vec2&, int) { return ++calls > 100; });
    EXPECT_EQ(calls, 0);
}

// Callbacks may run further walks and searches on the same map.
TEST(MapTravel, NestedWalksAndSearches) {
    auto map = makeMap(MAP_SQUARE, 3, 2);
    // The 1s and the 2s form two connected regions of three cells each, so a flood from any cell
    // finds three.
    fillRows(*map, {{1, 1, 2}, {1, 2, 2}});
    // Taken before the nested run, as the reference for the undisturbed order.
    const Visits outer = walk(*map, DIR_DOWN, false, true);
    Visits seen;
    std::vector<size_t> floodSizes;
    map->travelAtDir(
        DIR_DOWN,
        [&](const Vec2& t, int line) {
            seen.emplace_back(t, line);
            // The inner walk uses another direction and no snake, so state shared between walks
            // would show up as a changed outer order.
            EXPECT_EQ(walk(*map, DIR_LEFT).size(), 6u);
            floodSizes.push_back(map->searchSameValuePos(
                                        t, {}, [](int a, int b) { return a == b; }, false)
                                     .size());
            return false;
        },
        false, true);
    EXPECT_EQ(seen, outer);
    EXPECT_EQ(floodSizes, (std::vector<size_t>{3, 3, 3, 3, 3, 3}));
}

TEST(MapTravel, RandomWalkVisitsEveryCellOnce) {
    auto map = makeMap(MAP_SQUARE, 4, 3);
    // A multiset keeps duplicates, so a cell visited twice raises its count instead of
    // disappearing as it would in a set.
    std::multiset<std::pair<float, float>> seen;
    map->travelRandom([&](const Vec2& t) {
        seen.emplace(t.x, t.y);
        return false;
    });
    ASSERT_EQ(seen.size(), 12u);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(seen.count({x, y}), 1u);
    }
    int calls = 0;
    map->travelRandom([&](const Vec2&) { return ++calls == 2; });
    EXPECT_EQ(calls, 2);
}

// --- flood fill

bool same(int a, int b) {
    // The predicate receives the start's value first and the candidate cell's value second.
    return a == b;
}

TEST(MapFlood, StartAloneWhenNoNeighbourMatches) {
    auto map = makeMap(MAP_SQUARE, 3, 3);
    fillRows(*map, {{0, 0, 0}, {0, 5, 0}, {0, 0, 0}});
    // The start is part of the result even when nothing else matches, and it carries the number 0.
    auto r = map->searchSameValuePos(Vec2(1, 1), {}, same, false);
    EXPECT_EQ(r, (CMapAssisant::FloodResult{{{1, 1}, 0}}));
}

TEST(MapFlood, RowOfEqualValues) {
    auto map = makeMap(MAP_SQUARE, 3, 1);
    fillRows(*map, {{4, 4, 4}});
    EXPECT_EQ(map->searchSameValuePos(Vec2(0, 0), {}, same, false),
              (CMapAssisant::FloodResult{{{0, 0}, 0}, {{1, 0}, 1}, {{2, 0}, 2}}));
}

// The int of each entry is the number of the expansion that found it.
TEST(MapFlood, ExpansionNumbersFollowDiscovery) {
    // Without fillRows all cells of the new map hold the same value, so the region is the whole
    // board.
    auto map = makeMap(MAP_SQUARE, 3, 3);
    auto r = map->searchSameValuePos(Vec2(1, 1), {}, same, false);
    // The centre is expanded first and finds its four neighbours, which get 1. (1,0) is next and
    // finds (2,0) and (0,0) as 2, then (2,1) finds (2,2) as 3 and (1,2) finds (0,2) as 4. The
    // number is therefore not the distance: (2,2) and (2,0) are both two steps away.
    CMapAssisant::FloodResult expected = {{{1, 1}, 0}, {{1, 0}, 1}, {{2, 1}, 1}, {{1, 2}, 1}, {{0, 1}, 1},
                                          {{2, 0}, 2}, {{0, 0}, 2}, {{2, 2}, 3}, {{0, 2}, 4}};
    EXPECT_EQ(r, expected);
}

TEST(MapFlood, ExcludedCellsAndPredicateBoundTheRegion) {
    auto map = makeMap(MAP_SQUARE, 4, 2);
    fillRows(*map, {{1, 1, 1, 1}, {2, 2, 1, 2}});
    // Excluding (2,0) also cuts off (3,0) and (2,1), which hold 1 but can be reached only through
    // it.
    auto r = map->searchSameValuePos(Vec2(0, 0), {Vec2(2, 0)}, same, false);
    EXPECT_EQ(r, (CMapAssisant::FloodResult{{{0, 0}, 0}, {{1, 0}, 1}}));
    // A predicate on the start's value: everything not larger than it.
    auto le = map->searchSameValuePos(
        Vec2(1, 1), {}, [](int sv, int v) { return v <= sv; }, false);
    // The start holds 2, so all eight cells qualify. With the predicate's arguments swapped, only
    // the 2s at (0,1) and (1,1) would be found.
    EXPECT_EQ(le.size(), 8u);
}

TEST(MapFlood, EightDirectionsAndHexNeighbours) {
    auto eight = makeMap(MAP_SQUARE, 3, 3, 74, 74, true);
    // The 7s touch only at their corners, so finding all three needs the diagonal neighbours.
    fillRows(*eight, {{7, 0, 0}, {0, 7, 0}, {0, 0, 7}});
    EXPECT_EQ(eight->searchSameValuePos(Vec2(0, 0), {}, same, false).size(), 3u);

    auto hex = makeMap(MAP_HEX_COLUMNS, 3, 3);
    auto r = hex->searchSameValuePos(Vec2(1, 1), {}, same, false);
    ASSERT_EQ(r.size(), 9u);
    // One start and six neighbours make seven entries. The first four neighbours come in the same
    // order as on a square map, followed by the two lower diagonal ones of the odd column.
    CMapAssisant::FloodResult firstRing = {{{1, 1}, 0}, {{1, 0}, 1}, {{2, 1}, 1}, {{1, 2}, 1},
                                           {{0, 1}, 1}, {{0, 2}, 1}, {{2, 2}, 1}};
    EXPECT_EQ(CMapAssisant::FloodResult(r.begin(), r.begin() + 7), firstRing);
}

TEST(MapFlood, ShuffledSearchFindsTheSameRegion) {
    auto map = makeMap(MAP_SQUARE, 5, 5);
    // The 1 at (0,4) has only zeros beside it, so it does not belong to the region of 13 cells.
    fillRows(*map, {{1, 1, 0, 1, 1}, {0, 1, 0, 1, 0}, {1, 1, 1, 1, 0}, {0, 0, 0, 1, 1}, {1, 0, 0, 0, 1}});
    auto plain = map->searchSameValuePos(Vec2(0, 0), {}, same, false);
    // Shuffling changes the order of discovery, so only the first entry, the size and the set of
    // cells can be compared.
    auto mixed = map->searchSameValuePos(Vec2(0, 0), {}, same, true);
    ASSERT_EQ(mixed.size(), plain.size());
    EXPECT_EQ(mixed.front(), plain.front());
    auto cellsOf = [](const CMapAssisant::FloodResult& r) {
        std::set<std::pair<float, float>> s;
        for (auto& e : r) s.emplace(e.first.x, e.first.y);
        return s;
    };
    EXPECT_EQ(cellsOf(mixed), cellsOf(plain));
    // A fixed size is needed as well, since two floods that both stopped too early could still
    // agree with each other.
    EXPECT_EQ(plain.size(), 13u);
}

// --- path search

TEST(MapPath, ShortestPathOverPassableCells) {
    auto map = makeMap(MAP_SQUARE, 3, 3);
    fillRows(*map, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    // The path leaves out the start and ends with the goal, so its size is the number of steps.
    EXPECT_EQ(map->getPathToTpos(Vec2(0, 0), Vec2(2, 0)), (Cells{{1, 0}, {2, 0}}));
    // An empty path means that the start is already the goal, but failed searches return the same,
    // so a caller has to tell the two apart itself.
    EXPECT_TRUE(map->getPathToTpos(Vec2(1, 1), Vec2(1, 1)).empty());
    // First discovered wins among equally short paths: up, right, down, left.
    EXPECT_EQ(map->getPathToTpos(Vec2(0, 0), Vec2(1, 1)), (Cells{{1, 0}, {1, 1}}));
}

TEST(MapPath, AroundAWallAndFailures) {
    auto map = makeMap(MAP_SQUARE, 3, 3);
    fillRows(*map, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}});
    // The start need not be passable.
    EXPECT_EQ(map->getPathToTpos(Vec2(0, 0), Vec2(2, 0)),
              (Cells{{0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}));
    EXPECT_TRUE(map->getPathToTpos(Vec2(2, 2), Vec2(1, 1)).empty());  // goal not passable
    EXPECT_TRUE(map->getPathToTpos(Vec2(2, 2), Vec2(5, 5)).empty());  // goal off the map
    // Blocks the only link between the left column and the right one.
    map->setTileGidAt(Vec2(1, 2), 0);
    EXPECT_TRUE(map->getPathToTpos(Vec2(0, 2), Vec2(2, 0)).empty());  // cut off
    // From here 0 is passable and 1 is not. The path follows the zeros, although its start (2,2)
    // holds a 1.
    map->setPassTid(0);
    EXPECT_EQ(map->getPathToTpos(Vec2(2, 2), Vec2(0, 0)), (Cells{{1, 2}, {1, 1}, {1, 0}, {0, 0}}));
}

TEST(MapPath, HexNeighbours) {
    auto map = makeMap(MAP_HEX_COLUMNS, 3, 3);
    fillRows(*map, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(map->getPathToTpos(Vec2(0, 0), Vec2(2, 0)), (Cells{{1, 0}, {2, 0}}));
    // (0,1) to (2,1): the odd column's down neighbours make it two steps.
    EXPECT_EQ(map->getPathToTpos(Vec2(0, 1), Vec2(2, 1)).size(), 2u);
}

}  // namespace
