/*
 * Tests how a map names directions: between two cells, between pixel points, from an angle and
 * from a pixel distance, along with the reverse task of stepping from a cell in a direction.
 * Tables of cases run over square, isometric and both hexagonal layouts, with a new map built for
 * each case. Hexagonal results depend on whether the column or row is odd, because odd ones are
 * shifted by half a tile. Cell rows count downward while pixel y grows upward, so signs differ
 * between the two kinds of coordinates.
 */
#include <gtest/gtest.h>

#include "MapTestUtil.h"

using boardtest::makeMap;
using engine::Vec2;

namespace {

TEST(MapDirections, OppositeTableIsAnInvolution) {
    for (int d = 0; d < 10; ++d) EXPECT_EQ(gDirOp[gDirOp[d]], d) << d;
    // A table that maps each direction to itself would pass the loop too, so two real pairs are
    // pinned down here.
    EXPECT_EQ(gDirOp[DIR_UP_LEFT], DIR_DOWN_RIGHT);
    EXPECT_EQ(gDirOp[DIR_UP_RIGHT], DIR_DOWN_LEFT);
}

struct TposCase {
    eMapType type;
    Vec2 from, to;
    // Kept as an int because -1, the answer for equal cells, is compared alongside the direction
    // values.
    int expected;
};

TEST(MapDirections, DirBetweenTpos) {
    // For MAP_HEX_COLUMNS, the same row means a lower neighbour when starting from an even column
    // and a higher one from an odd column: (2, 2) to (1, 2) is DIR_DOWN_LEFT, but (3, 2) to (2, 2)
    // is DIR_UP_LEFT. MAP_HEX_ROWS follows the same idea with odd rows shifted to the right.
    const TposCase cases[] = {
        {MAP_SQUARE, {1, 1}, {1, 1}, -1},
        {MAP_SQUARE, {0, 0}, {2, 0}, DIR_FAR},
        {MAP_SQUARE, {2, 0}, {0, 0}, -1},
        {MAP_SQUARE, {3, 3}, {2, 2}, DIR_UP_LEFT},
        {MAP_SQUARE, {3, 3}, {3, 4}, DIR_DOWN},
        {MAP_SQUARE, {3, 3}, {4, 2}, DIR_UP_RIGHT},
        {MAP_HEX_COLUMNS, {2, 2}, {1, 3}, DIR_FAR},
        {MAP_HEX_COLUMNS, {2, 2}, {1, 2}, DIR_DOWN_LEFT},
        {MAP_HEX_COLUMNS, {2, 2}, {3, 2}, DIR_DOWN_RIGHT},
        {MAP_HEX_COLUMNS, {3, 2}, {2, 2}, DIR_UP_LEFT},
        {MAP_HEX_COLUMNS, {3, 2}, {2, 1}, DIR_FAR},
        {MAP_HEX_COLUMNS, {3, 2}, {4, 3}, DIR_DOWN_RIGHT},
        {MAP_HEX_COLUMNS, {3, 2}, {3, 2}, -1},
        {MAP_HEX_ROWS, {2, 2}, {2, 1}, DIR_UP_RIGHT},
        {MAP_HEX_ROWS, {2, 2}, {3, 1}, DIR_FAR},
        {MAP_HEX_ROWS, {2, 3}, {2, 2}, DIR_UP_LEFT},
        {MAP_HEX_ROWS, {2, 3}, {3, 4}, DIR_DOWN_RIGHT},
        {MAP_HEX_ROWS, {2, 3}, {1, 3}, DIR_LEFT},
    };
    for (const auto& c : cases) {
        auto map = makeMap(c.type, 9, 9);
        EXPECT_EQ(map->dirBetweenTpos(c.from, c.to), c.expected)
            << "type " << c.type << " " << c.from << " -> " << c.to;
    }
}

// Every neighbour reached with tposAtTpos is named back by dirBetweenTpos, on both parities.
TEST(MapDirections, HexStepAndDirectionAgree) {
    for (eMapType type : {MAP_HEX_COLUMNS, MAP_HEX_ROWS}) {
        auto map = makeMap(type, 9, 9);
        // These four cells combine even and odd columns with even and odd rows, and lie far enough
        // inside the map for each neighbour to be on it.
        for (Vec2 t : {Vec2(2, 2), Vec2(3, 3), Vec2(2, 3), Vec2(3, 2)}) {
            for (eDir d : map->getMapDirArr()) {
                EXPECT_EQ(map->dirBetweenTpos(t, map->tposAtTpos(t, d)), d) << type << " " << t << " " << d;
            }
        }
    }
}

struct StepCase {
    eMapType type;
    Vec2 from;
    int dir;
    Vec2 expected;
};

TEST(MapDirections, TposAtTposOnHexMaps) {
    // In hexagonal columns an upward diagonal changes the row only from an even column: (2, 3)
    // goes to (3, 2), but (3, 3) goes to (4, 3). Column -1 needs care, since -1 % 2 is -1 in C++
    // and a comparison with 1 would take it for even.
    const StepCase cases[] = {
        {MAP_HEX_COLUMNS, {2, 3}, DIR_DOWN_LEFT, {1, 3}},
        {MAP_HEX_COLUMNS, {3, 3}, DIR_DOWN_LEFT, {2, 4}},
        {MAP_HEX_COLUMNS, {3, 3}, DIR_UP_RIGHT, {4, 3}},
        {MAP_HEX_COLUMNS, {2, 3}, DIR_UP_RIGHT, {3, 2}},
        {MAP_HEX_COLUMNS, {-1, 0}, DIR_UP_RIGHT, {0, 0}},  // -1 counts as odd
        {MAP_HEX_COLUMNS, {2, 3}, DIR_LEFT, {1, 3}},       // not a hex direction: square step
        {MAP_HEX_ROWS, {2, 2}, DIR_UP_RIGHT, {2, 1}},
        {MAP_HEX_ROWS, {2, 3}, DIR_UP_RIGHT, {3, 2}},
        {MAP_HEX_ROWS, {2, 3}, DIR_DOWN_LEFT, {2, 4}},
        {MAP_HEX_ROWS, {2, 2}, DIR_DOWN_LEFT, {1, 3}},
        {MAP_SQUARE, {2, 2}, DIR_DOWN_LEFT, {1, 3}},
        {MAP_SQUARE, {2, 2}, DIR_NONE, {-1, -1}},  // no step: off the map
        {MAP_SQUARE, {2, 2}, -1, {-1, -1}},
    };
    for (const auto& c : cases) {
        auto map = makeMap(c.type, 9, 9);
        EXPECT_EQ(map->tposAtTpos(c.from, static_cast<eDir>(c.dir)), c.expected)
            << c.type << " " << c.from << " dir " << c.dir;
    }
}

struct AngleCase {
    float angle;
    bool eight;
    eDir expected;
};

TEST(MapDirections, FreeDirFromVectorAtAngleBorders) {
    // Eight directions use sectors of 45 degrees, with DIR_UP_RIGHT running from 23 to 67; four
    // use sectors of 90, with DIR_UP from 45 to 134. Angles wrap around in both senses: -1000 plus
    // three full turns is 80, hence DIR_UP.
    const AngleCase cases[] = {
        {22.9f, true, DIR_RIGHT}, {23, true, DIR_UP_RIGHT},    {-23, true, DIR_DOWN_RIGHT},
        {67, true, DIR_UP_RIGHT}, {68, true, DIR_UP},          {112, true, DIR_UP},
        {113, true, DIR_UP_LEFT}, {202, true, DIR_LEFT},       {203, true, DIR_DOWN_LEFT},
        {292, true, DIR_DOWN},    {293, true, DIR_DOWN_RIGHT}, {337, true, DIR_DOWN_RIGHT},
        {338, true, DIR_RIGHT},   {-360, true, DIR_RIGHT},     {719, true, DIR_RIGHT},
        {44, false, DIR_RIGHT},   {45, false, DIR_UP},         {134, false, DIR_UP},
        {135, false, DIR_LEFT},   {224, false, DIR_LEFT},      {225, false, DIR_DOWN},
        {314, false, DIR_DOWN},   {315, false, DIR_RIGHT},     {-46, false, DIR_DOWN},
        {-1000, false, DIR_UP},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dirFromVector(CVector{c.angle, 1}, c.eight), c.expected) << c.angle << " eight " << c.eight;
    }
    // Angles beyond the int range still give a direction.
    for (float huge : {1e12f, -1e12f}) {
        eDir d = dirFromVector(CVector{huge, 1}, true);
        EXPECT_TRUE(d >= DIR_UP && d <= DIR_DOWN_RIGHT) << huge;
    }
}

struct MapAngleCase {
    eMapType type;
    bool eight;
    float angle;
    eDir expected;
};

TEST(MapDirections, MemberDirFromVectorByMapKind) {
    // Hexagonal columns have sectors of 60 degrees starting at 0, while in hexagonal rows they
    // start at 30, which centres DIR_RIGHT on 0. On the isometric map, 18 + 26 = 44 stays
    // DIR_RIGHT and 19 + 26 = 45 becomes DIR_UP; with eight directions the border is 23, so -4 +
    // 26 = 22 is still DIR_RIGHT.
    const MapAngleCase cases[] = {
        {MAP_HEX_COLUMNS, false, 0, DIR_UP_RIGHT},
        {MAP_HEX_COLUMNS, false, 59, DIR_UP_RIGHT},
        {MAP_HEX_COLUMNS, false, 60, DIR_UP},
        {MAP_HEX_COLUMNS, false, 180, DIR_DOWN_LEFT},
        {MAP_HEX_COLUMNS, false, 359, DIR_DOWN_RIGHT},
        {MAP_HEX_ROWS, false, 29, DIR_RIGHT},
        {MAP_HEX_ROWS, false, 30, DIR_UP_RIGHT},
        {MAP_HEX_ROWS, false, 150, DIR_LEFT},
        {MAP_HEX_ROWS, false, 329, DIR_DOWN_RIGHT},
        {MAP_HEX_ROWS, false, 330, DIR_RIGHT},
        // Isometric 128 x 64: the tilt of 26 degrees is added first.
        {MAP_ISO, false, 0, DIR_RIGHT},
        {MAP_ISO, false, 70, DIR_UP},
        {MAP_ISO, false, 18, DIR_RIGHT},
        {MAP_ISO, false, 19, DIR_UP},
        {MAP_ISO, true, 0, DIR_UP_RIGHT},
        {MAP_ISO, true, -4, DIR_RIGHT},
        {MAP_SQUARE, true, 30, DIR_UP_RIGHT},
        {MAP_SQUARE, false, 30, DIR_RIGHT},
    };
    for (const auto& c : cases) {
        auto map = makeMap(c.type, 4, 4, 128, 64, c.eight);
        EXPECT_EQ(map->dirFromVector(CVector{c.angle, 1}), c.expected)
            << c.type << " " << c.angle << " eight " << c.eight;
    }
}

TEST(MapDirections, DirBetweenPixelPoints) {
    auto square = makeMap(MAP_SQUARE, 4, 4);
    // The target comes first and the origin second, the reverse of dirBetweenTpos. Equal points
    // also differ: they give DIR_RIGHT here, not -1.
    EXPECT_EQ(square->dirBetweenPos(Vec2(10, 0), Vec2(0, 0)), DIR_RIGHT);
    EXPECT_EQ(square->dirBetweenPos(Vec2(0, 0), Vec2(0, 10)), DIR_DOWN);  // pixel y up
    EXPECT_EQ(square->dirBetweenPos(Vec2(0, 10), Vec2(0, 0)), DIR_UP);
    EXPECT_EQ(square->dirBetweenPos(Vec2(-3, 1), Vec2(0, 0)), DIR_LEFT);
    EXPECT_EQ(square->dirBetweenPos(Vec2(5, 5), Vec2(5, 5)), DIR_RIGHT);  // angle 0
    auto hex = makeMap(MAP_HEX_COLUMNS, 4, 4);
    // This offset points at 225 degrees, inside the sector that starts at 180.
    EXPECT_EQ(hex->dirBetweenPos(Vec2(-10, -10), Vec2(0, 0)), DIR_DOWN_LEFT);
}

TEST(MapDirections, DistanceByDir) {
    EXPECT_EQ(makeMap(MAP_SQUARE, 4, 4, 74, 74)->distanceByDir(DIR_UP), Vec2(0, 74));
    EXPECT_EQ(makeMap(MAP_SQUARE, 4, 4, 74, 74)->distanceByDir(DIR_DOWN_LEFT), Vec2(-74, -74));
    auto hex = makeMap(MAP_HEX_COLUMNS, 4, 4, 70, 60);
    EXPECT_EQ(hex->distanceByDir(DIR_RIGHT), Vec2(0, 0));
    // Neighbouring hexagonal columns are three quarters of a tile apart and offset by half a tile:
    // 0.75 * 70 = 52.5 and 60 / 2 = 30. Rows swap the two factors, giving 35 and 45. DIR_RIGHT is
    // no step in a column layout, so its distance is zero.
    EXPECT_EQ(hex->distanceByDir(DIR_UP_RIGHT), Vec2(52.5f, 30));
    EXPECT_EQ(hex->distanceByDir(DIR_NONE), Vec2(0, 0));
    EXPECT_EQ(makeMap(MAP_HEX_ROWS, 4, 4, 70, 60)->distanceByDir(DIR_DOWN_RIGHT), Vec2(35, -45));
    // One column and one row back cancel out sideways on an isometric map and add up to a full
    // tile height upward.
    EXPECT_EQ(makeMap(MAP_ISO, 4, 4, 128, 64)->distanceByDir(DIR_UP_LEFT), Vec2(0, 64));
}

TEST(MapDirections, DirFromDistance) {
    // On the square map a positive y means down, unlike in distanceByDir, and the hexagonal column
    // case below reads it as up. A small positive distance is not yet a step, as the 10 in (80,
    // 10) shows, whereas -1 already counts as one.
    auto square = makeMap(MAP_SQUARE, 4, 4, 74, 74);
    EXPECT_EQ(square->dirFromDistance(Vec2(0, 0)), DIR_FAR);  // (0, 0) is no step
    EXPECT_EQ(square->dirFromDistance(Vec2(80, 10)), DIR_RIGHT);
    EXPECT_EQ(square->dirFromDistance(Vec2(5000, 5000)), DIR_DOWN_RIGHT);  // clamped; y not flipped
    EXPECT_EQ(square->dirFromDistance(Vec2(-1, -1)), DIR_UP_LEFT);
    EXPECT_EQ(makeMap(MAP_HEX_COLUMNS, 4, 4, 70, 60)->dirFromDistance(Vec2(10, 10)), DIR_RIGHT);
    EXPECT_EQ(makeMap(MAP_HEX_COLUMNS, 4, 4, 70, 60)->dirFromDistance(Vec2(60, 31)), DIR_UP_RIGHT);
    EXPECT_EQ(makeMap(MAP_HEX_ROWS, 4, 4, 70, 60)->dirFromDistance(Vec2(10, 10)), DIR_UP);
}

TEST(MapDirections, DirectionListsAndNeighbourOffsets) {
    using Dirs = std::vector<eDir>;
    // Vectors compare element by element, so the order of the directions is part of what is
    // checked, not just their presence.
    EXPECT_EQ(makeMap(MAP_SQUARE, 3, 3)->getMapDirArr(), (Dirs{DIR_UP, DIR_RIGHT, DIR_DOWN, DIR_LEFT}));
    EXPECT_EQ(makeMap(MAP_ISO, 3, 3, 74, 74, true)->getMapDirArr().size(), 8u);
    EXPECT_EQ(makeMap(MAP_HEX_COLUMNS, 3, 3)->getMapDirArr(),
              (Dirs{DIR_UP_LEFT, DIR_UP, DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_DOWN, DIR_DOWN_LEFT}));
    EXPECT_EQ(makeMap(MAP_HEX_ROWS, 3, 3)->getMapDirArr(),
              (Dirs{DIR_UP_RIGHT, DIR_RIGHT, DIR_DOWN_RIGHT, DIR_DOWN_LEFT, DIR_LEFT, DIR_UP_LEFT}));
    // A kind outside the four tested layouts has no directions of its own, yet its neighbour
    // offsets still come out as the 4 or 8 of a square grid.
    auto odd = makeMap(static_cast<eMapType>(7), 3, 3);
    EXPECT_TRUE(odd->getMapDirArr().empty());
    EXPECT_EQ(odd->getAroundTposesOffsetArr(Vec2(1, 1), false).size(), 4u);
    EXPECT_EQ(odd->getAroundTposesOffsetArr(Vec2(1, 1), true).size(), 8u);

    auto hex = makeMap(MAP_HEX_COLUMNS, 3, 3);
    // The four straight offsets come first, then the two that depend on parity: the row below for
    // odd column 1, the row above for even column 2. The flag that adds diagonals on a square grid
    // leaves the count at six here.
    EXPECT_EQ(hex->getAroundTposesOffsetArr(Vec2(1, 0), false),
              (boardtest::Cells{{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, 1}, {1, 1}}));
    EXPECT_EQ(hex->getAroundTposesOffsetArr(Vec2(2, 0), true),
              (boardtest::Cells{{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}}));
    auto rows = makeMap(MAP_HEX_ROWS, 3, 3);
    EXPECT_EQ(rows->getAroundTposesOffsetArr(Vec2(0, 1), false),
              (boardtest::Cells{{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}}));
}

}  // namespace
