#include <gtest/gtest.h>

#include "MapTestUtil.h"
#include "app/StartupTables.h"
#include "engine/2d/DrawNode.h"

using boardtest::makeMap;
using boardtest::mapCfg;
using engine::Size;
using engine::Vec2;

namespace {

class SquareMap74 : public ::testing::Test {
protected:
    void SetUp() override {
        MapCfgKernal cfg = mapCfg(MAP_SQUARE, 10, 10, 74, 74);
        cfg.defValue = -1;
        cfg.mapOffset = Vec2(13, 27);
        map = makeMap(cfg);
    }
    std::unique_ptr<CMapAssisant> map;
};

TEST_F(SquareMap74, PixelSizesAndCornerCells) {
    EXPECT_EQ(map->getMapWidthPx(), 740);
    EXPECT_EQ(map->getMapHeightPx(), 740);
    EXPECT_EQ(map->positionAt(Vec2(0, 0)), Vec2(13, 767));
    EXPECT_EQ(map->positionAt(Vec2(9, 9)), Vec2(679, 101));
    EXPECT_EQ(map->positionAtAnchor(Vec2(0, 0), ANCHOR_CENTER), Vec2(50, 730));
    EXPECT_EQ(map->positionAtAnchor(Vec2(9, 9), ANCHOR_BOTTOM_RIGHT), Vec2(753, 27));
    EXPECT_EQ(map->positionAtAnchor(Vec2(9, 0), ANCHOR_TOP_CENTER), Vec2(716, 767));
}

TEST_F(SquareMap74, TposAtInsideAndJustOutside) {
    const std::pair<Vec2, Vec2> cases[] = {
        {{14, 766}, {0, 0}},   // just inside the top-left corner
        {{12, 766}, {-1, 0}},  // a point just left of the map
        {{14, 768}, {0, -1}},  // just above
        {{752, 28}, {9, 9}},   // just inside the bottom-right corner
        {{754, 28}, {10, 9}},  // just right of it
        {{752, 26}, {9, 10}},  // just below it
    };
    for (const auto& c : cases) {
        Vec2 t = map->tposAt(c.first);
        EXPECT_EQ(t, c.second) << c.first;
        EXPECT_EQ(map->beValidLoc(t),
                  c.second.x >= 0 && c.second.x < 10 && c.second.y >= 0 && c.second.y < 10);
    }
}

TEST_F(SquareMap74, ValueGridReadsAndWritesStayInside) {
    EXPECT_EQ(map->tileGidAt(Vec2(4, 4)), -1);
    map->setTileGidAt(Vec2(9, 0), 5);
    map->setTileGidAt(Vec2(10, 0), 7);  // would land on (0, 1) in a flat grid
    map->setTileGidAt(Vec2(-1, 3), 7);
    map->setTileGidAt(Vec2(0, 10), 7);
    map->setTileGidAt(Vec2(3, -0.5f), 7);
    EXPECT_EQ(map->tileGidAt(Vec2(9, 0)), 5);
    EXPECT_EQ(map->tileGidAt(Vec2(9.5f, 0.2f)), 5);  // fractions inside the map are truncated
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            if (x != 9 || y != 0) {
                ASSERT_EQ(map->tileGidAt(Vec2(x, y)), -1) << x << "," << y;
            }
        }
    }
    // Reads outside give the blank value.
    EXPECT_EQ(map->tileGidAt(Vec2(10, 0)), -1);
    EXPECT_EQ(map->tileGidAt(Vec2(-1, -1)), -1);
    EXPECT_EQ(map->tileGidAt(Vec2(1e9f, 1e9f)), -1);
    EXPECT_EQ(map->tileGidAtDir(Vec2(9, 1), DIR_UP), 5);
    EXPECT_EQ(map->tileGidAtDir(Vec2(9, 0), DIR_UP), -1);
}

TEST_F(SquareMap74, PassableValues) {
    map->setTileGidAt(Vec2(1, 1), 1);
    map->setTileGidAt(Vec2(2, 1), 4);
    EXPECT_TRUE(map->canPassAt(Vec2(1, 1)));
    EXPECT_FALSE(map->canPassAt(Vec2(2, 1)));
    EXPECT_FALSE(map->canPassAt(Vec2(0, 0)));
    map->setPassTid(4);
    EXPECT_FALSE(map->canPassAt(Vec2(1, 1)));
    EXPECT_TRUE(map->canPassAt(Vec2(2, 1)));
    map->setPassTid(-1);  // the blank value itself
    EXPECT_TRUE(map->canPassAt(Vec2(0, 0)));
    EXPECT_FALSE(map->canPassAt(Vec2(-1, 0)));  // nothing passes outside the map
}

TEST_F(SquareMap74, SquareEdgesFollowTheDirections) {
    auto dirsAndEdges = map->getValidDirsAndBoard(Vec2(0, 0));
    ASSERT_EQ(dirsAndEdges.first, (std::vector<eDir>{DIR_UP, DIR_RIGHT, DIR_DOWN, DIR_LEFT}));
    const std::vector<CMapAssisant::Edge> expected = {{{{13, 767}, {87, 767}}},
                                                      {{{87, 767}, {87, 693}}},
                                                      {{{87, 693}, {13, 693}}},
                                                      {{{13, 693}, {13, 767}}}};
    EXPECT_EQ(dirsAndEdges.second, expected);
}

TEST(MapGeometry, CentringInAContainer) {
    MapCfgKernal cfg = mapCfg(MAP_SQUARE, 10, 10, 74, 74);
    cfg.mapOffset = Vec2(500, 500);  // replaced by the centring
    cfg.containerSize = Size(800, 900);
    cfg.anchorOffset = Vec2(0, 20);
    EXPECT_EQ(makeMap(cfg)->getMapOffset(), Vec2(30, 100));
    cfg.containerSize = Size(0, 900);  // no width: no centring
    EXPECT_EQ(makeMap(cfg)->getMapOffset(), Vec2(500, 500));
}

TEST(MapGeometry, PixelSizesByKind) {
    struct Case {
        eMapType type;
        float cols, rows, w, h;
        int widthPx, heightPx;
    };
    const Case cases[] = {
        {MAP_HEX_COLUMNS, 9, 9, 70, 60, 490, 540},
        {MAP_HEX_ROWS, 9, 9, 70, 60, 630, 420},
        {MAP_ISO, 4, 3, 128, 64, 512, 192},
        {MAP_SQUARE, 8, 8, 90, 90, 720, 720},
    };
    for (const auto& c : cases) {
        auto map = makeMap(c.type, c.cols, c.rows, c.w, c.h);
        EXPECT_EQ(map->getMapWidthPx(), c.widthPx) << c.type;
        EXPECT_EQ(map->getMapHeightPx(), c.heightPx) << c.type;
    }
}

TEST(MapGeometry, HexAndIsoReferencePoints) {
    auto cols = makeMap(MAP_HEX_COLUMNS, 9, 9, 70, 60);         // 540 high
    EXPECT_EQ(cols->positionAt(Vec2(1, 0)), Vec2(52.5f, 510));  // odd column half a tile lower
    EXPECT_EQ(cols->positionAt(Vec2(2, 1)), Vec2(105, 480));
    auto rows = makeMap(MAP_HEX_ROWS, 9, 9, 70, 60);         // 420 high
    EXPECT_EQ(rows->positionAt(Vec2(0, 1)), Vec2(35, 375));  // odd row half a tile further right
    EXPECT_EQ(rows->positionAt(Vec2(2, 2)), Vec2(140, 330));
    auto iso = makeMap(MAP_ISO, 4, 4, 128, 64);  // 256 high
    EXPECT_EQ(iso->positionAt(Vec2(0, 0)), Vec2(-64, 256));
    EXPECT_EQ(iso->positionAt(Vec2(2, 1)), Vec2(0, 160));
}

// The centre of every cell maps back to that cell, on every kind of map.
TEST(MapGeometry, TposAtOfEveryCellCentre) {
    for (eMapType type : {MAP_SQUARE, MAP_HEX_COLUMNS, MAP_HEX_ROWS, MAP_ISO}) {
        MapCfgKernal cfg = mapCfg(type, 9, 9, 70, 60);
        cfg.mapOffset = Vec2(-17, 41);
        auto map = makeMap(cfg);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 9; ++x) {
                Vec2 t(x, y);
                ASSERT_EQ(map->tposAt(map->positionAtAnchor(t, ANCHOR_CENTER)), t) << "type " << type;
            }
        }
    }
}

// Points in the zig-zag band between two hexagon columns (or rows) go to the nearer candidate.
TEST(MapGeometry, TposAtInTheHexZigZagBand) {
    struct Case {
        eMapType type;
        Vec2 fromTopLeft;  // x right, y down from the map's top-left corner
        Vec2 expected;
    };
    const Case cases[] = {
        {MAP_HEX_COLUMNS, {121, 10}, {1, -1}},  // even column, upper half
        {MAP_HEX_COLUMNS, {121, 50}, {1, 0}},   // even column, lower half
        {MAP_HEX_COLUMNS, {61, 85}, {0, 1}},    // odd column, upper half
        {MAP_HEX_COLUMNS, {61, 45}, {0, 0}},    // odd column, lower half
        {MAP_HEX_COLUMNS, {145, 10}, {2, 0}},   // outside the band
        {MAP_HEX_ROWS, {10, 121}, {-1, 1}},     // even row, left half
        {MAP_HEX_ROWS, {50, 121}, {0, 1}},      // even row, right half
        {MAP_HEX_ROWS, {10, 61}, {0, 0}},       // odd row, left half
        {MAP_HEX_ROWS, {70, 85}, {0, 1}},       // outside the band
    };
    for (const auto& c : cases) {
        // Tiles of 80 x 60 in columns and 60 x 80 in rows: the band is 20 pixels wide.
        auto map = c.type == MAP_HEX_COLUMNS ? makeMap(c.type, 5, 5, 80, 60) : makeMap(c.type, 5, 5, 60, 80);
        Vec2 p(c.fromTopLeft.x, map->getMapHeightPx() - c.fromTopLeft.y);
        EXPECT_EQ(map->tposAt(p), c.expected) << c.type << " " << c.fromTopLeft;
    }
}

TEST(MapGeometry, HexEdgesCloseAroundTheCell) {
    for (eMapType type : {MAP_HEX_COLUMNS, MAP_HEX_ROWS}) {
        auto map = makeMap(type, 5, 5, 80, 60);
        auto dirsAndEdges = map->getValidDirsAndBoard(Vec2(1, 2));
        ASSERT_EQ(dirsAndEdges.first.size(), 6u);
        ASSERT_EQ(dirsAndEdges.second.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(dirsAndEdges.second[i][1], dirsAndEdges.second[(i + 1) % 6][0])
                << type << " edge " << i;
        }
    }
    auto cols = makeMap(MAP_HEX_COLUMNS, 5, 5, 80, 60);
    Vec2 p = cols->positionAt(Vec2(1, 2));
    // The edge toward DIR_UP runs along the top.
    EXPECT_EQ(cols->getValidDirsAndBoard(Vec2(1, 2)).second[1],
              (CMapAssisant::Edge{{{p.x + 20, p.y}, {p.x + 60, p.y}}}));
}

TEST(MapGeometry, IsoHasDirectionsButNoEdges) {
    auto four = makeMap(MAP_ISO, 4, 4, 128, 64);
    EXPECT_EQ(four->getValidDirsAndBoard(Vec2(1, 1)).first.size(), 4u);
    EXPECT_TRUE(four->getValidDirsAndBoard(Vec2(1, 1)).second.empty());
    auto eight = makeMap(MAP_ISO, 4, 4, 128, 64, true);
    EXPECT_EQ(eight->getValidDirsAndBoard(Vec2(1, 1)).first.size(), 8u);
    auto square8 = makeMap(MAP_SQUARE, 4, 4, 74, 74, true);
    EXPECT_EQ(square8->getValidDirsAndBoard(Vec2(1, 1)).second.size(), 4u);
}

TEST(MapGeometry, DumpWritesTheGridRowByRow) {
    auto map = makeMap(MAP_SQUARE, 3, 2);
    boardtest::fillRows(*map, {{1, 2, 3}, {4, 5, -6}});
    testing::internal::CaptureStdout();
    map->dumplayerInfo();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\t2\t3\t\n4\t5\t-6\t\n");
}

TEST(MapGeometry, SetUpAgainRebuildsTheGrid) {
    auto map = makeMap(MAP_SQUARE, 3, 3);
    map->setTileGidAt(Vec2(2, 2), 9);
    map->setPassTid(9);
    MapCfgKernal cfg = mapCfg(MAP_SQUARE, 5, 4, 10, 10);
    cfg.defValue = 3;
    map->setUpWithUserMap(cfg);
    EXPECT_EQ(map->tileGidAt(Vec2(2, 2)), 3);
    EXPECT_EQ(map->tileGidAt(Vec2(4, 3)), 3);
    map->setTileGidAt(Vec2(4, 3), 1);
    EXPECT_TRUE(map->canPassAt(Vec2(4, 3)));
    EXPECT_EQ(map->getTravelDirMap().size(), 8u);
    EXPECT_EQ(map->getTravelDirMap()[DIR_DOWN].size(), 5u);
}

}  // namespace

namespace {

// Flips the release flag for one test.
class DebugBuild {
public:
    DebugBuild() : _saved(g_release) { g_release = 0; }
    ~DebugBuild() { g_release = _saved; }

private:
    unsigned char _saved;
};

TEST(MapDebugNode, ReleaseBuildsDrawNothing) {
    ASSERT_EQ(g_release, 1);
    auto parent = engine::Node::create();
    auto map = makeMap(MAP_SQUARE, 3, 2);
    map->addDebugLayersTo(parent);
    ASSERT_NE(map->getDebugLayer(), nullptr);
    EXPECT_EQ(map->getDebugLayer()->getParent(), parent);
    EXPECT_TRUE(map->getDebugLayer()->isEmpty());
}

TEST(MapDebugNode, DebugBuildsOutlineTheCells) {
    DebugBuild debug;
    auto square = makeMap(MAP_SQUARE, 3, 2, 10, 10);
    const auto& lines = square->getDebugLayer()->getPrimitives();
    ASSERT_EQ(lines.size(), 7u);  // 3 horizontal and 4 vertical lines
    EXPECT_EQ(lines[0].points, (boardtest::Cells{{0, 20}, {30, 20}}));
    EXPECT_EQ(lines[6].points, (boardtest::Cells{{30, 20}, {30, 0}}));
    EXPECT_EQ(lines[0].fillColor, CMapAssisant::debugLayerColor);
    EXPECT_EQ(makeMap(MAP_HEX_ROWS, 3, 2, 10, 10)->getDebugLayer()->getPrimitives().size(), 36u);
    EXPECT_EQ(makeMap(MAP_ISO, 3, 2, 20, 10)->getDebugLayer()->getPrimitives().size(), 7u);
    // Setting the map up again redraws instead of adding.
    square->setUpWithUserMap(mapCfg(MAP_SQUARE, 1, 1, 10, 10));
    EXPECT_EQ(square->getDebugLayer()->getPrimitives().size(), 4u);
}

TEST(MapDebugNode, DestroyingTheMapDetachesTheNode) {
    auto parent = engine::Node::create();
    {
        auto map = makeMap(MAP_SQUARE, 3, 2);
        map->addDebugLayersTo(parent);
        map->addDebugLayersTo(parent);  // a second call keeps one child
        EXPECT_EQ(parent->getChildrenCount(), 1);
    }
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

}  // namespace
