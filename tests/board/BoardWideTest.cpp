/*
 * Tests a board that keeps pieces on a square grid: path search, falling, closing of empty
 * columns, cell and piece lists, and shuffling. Each test builds its board with make before
 * placing pieces with addPiece, since the fixture starts with neither board nor layer. A piece's
 * place is recorded in its own _tpos, in the board's piece grid and, as a value, in _map, and
 * several tests check that the three still agree after a move. Row 0 is the top, so falling raises
 * y.
 */
#include <gtest/gtest.h>

#include <set>

#include "BoardTestUtil.h"

using boardtest::Cells;
using boardtest::mapCfg;
using boardtest::MovingPiece;
using boardtest::TestBoard;
using boardtest::TestPiece;
using engine::Vec2;

namespace {

class BoardWide : public boardtest::BoardFixture {
protected:
    void make(float cols, float rows) {
        // The fixture takes its own reference on the layer and the board, and TearDown gives both
        // back after it has cleared the autorelease pool.
        layer = engine::Node::create();
        layer->retain();
        MapCfgKernal cfg = mapCfg(MAP_SQUARE, cols, rows, 10, 10);
        // With -1 as the blank value, 0 stays usable as a piece value; both shuffle tests place a
        // piece of value 0.
        cfg.defValue = -1;
        board = TestBoard::create(cfg, layer);
        board->retain();
    }
    void TearDown() override {
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        // Both pointers stay null in a test that never calls make. The board goes before the layer
        // it was created with, and whatever it prints while being released is captured and
        // dropped.
        if (board) {
            testing::internal::CaptureStdout();
            board->release();
            testing::internal::GetCapturedStdout();
        }
        if (layer) layer->release();
    }
    template <class P = MovingPiece>
    P* addPiece(Vec2 t, int value = 1) {
        P* p = P::create(t, board, value);
        layer->addChild(p);
        // The piece lands on t, the cell it was created with; (-1, 0) is off the map and is not
        // its destination.
        board->insertTile(p, Vec2(-1, 0));
        return p;
    }
    // Every piece stands in the grid at its recorded cell, and the value grid agrees.
    void expectConsistent() {
        int pieces = 0;
        board->eachTile([&](const Vec2& t, CEntity* piece, int) {
            if (piece) {
                ++pieces;
                EXPECT_EQ(piece->_tpos, t);
                EXPECT_EQ(board->_map.tileGidAt(t), piece->getValue());
            } else {
                // A cell without a piece must hold the blank value, so this check does not suit a
                // test that writes a bare value into _map, as GravityStopsOnAValueWithoutAPiece
                // does.
                EXPECT_EQ(board->_map.tileGidAt(t), -1) << t;
            }
            return false;
        });
    }
    // A set ignores the order of the pieces and merges equal cells, so its size falls below the
    // number of pieces if two of them report the same cell.
    std::set<std::pair<float, float>> occupied() {
        std::set<std::pair<float, float>> cells;
        for (const Vec2& t : board->posInfo().tilePos) cells.emplace(t.x, t.y);
        return cells;
    }

    engine::Node* layer = nullptr;
    TestBoard* board = nullptr;
};

TEST_F(BoardWide, FindFarthestPosition) {
    make(3, 3);
    addPiece(Vec2(1, 1));
    // A stop of (-1, -1) is off the map and so sets no stop cell for a walk across it. The steps
    // count includes the last, failed try, which is why a piece that cannot move still gives 1.
    struct Case {
        Vec2 start;
        eDir dir;
        Vec2 stop;
        Vec2 farthest, blockedAt;
        int steps;
    };
    // Fourth case: from (0, 0) downward, (0, 1) and (0, 2) are blank and (0, 3) is off the map,
    // which makes three tries with (0, 2) as the farthest cell. When the walk ends on the stop
    // cell, farthest and blockedAt are both that cell.
    const Case cases[] = {
        {{1, 0}, DIR_DOWN, {-1, -1}, {1, 0}, {1, 1}, 1},  // neighbour not blank
        {{0, 2}, DIR_DOWN, {-1, -1}, {0, 2}, {0, 3}, 1},  // at the edge
        {{2, 2}, DIR_UP, {2, 2}, {2, 2}, {2, 2}, 1},      // already at the stop cell
        {{0, 0}, DIR_DOWN, {-1, -1}, {0, 2}, {0, 3}, 3},
        {{2, 0}, DIR_LEFT, {1, 0}, {1, 0}, {1, 0}, 2},  // the stop cell is entered, not passed
        {{0, 2}, DIR_UP_RIGHT, {-1, -1}, {0, 2}, {1, 1}, 1},
        {{0, 0}, DIR_NONE, {-1, -1}, {0, 0}, {-1, -1}, 1},  // no direction: no step
    };
    for (const auto& c : cases) {
        FarthestPosInfo r = board->findFarthestPosition(c.start, c.dir, c.stop);
        EXPECT_EQ(r.farthest, c.farthest) << c.start << " dir " << c.dir;
        EXPECT_EQ(r.blockedAt, c.blockedAt) << c.start << " dir " << c.dir;
        EXPECT_EQ(r.steps, c.steps) << c.start << " dir " << c.dir;
    }
}

TEST_F(BoardWide, GravityDropsAColumn) {
    make(1, 3);
    MovingPiece* top = addPiece(Vec2(0, 0));
    MovingPiece* middle = addPiece(Vec2(0, 1));
    HeavyResult r = board->dealHeavy(DIR_DOWN);
    EXPECT_TRUE(r.moved);
    EXPECT_EQ(r.maxSteps, 1);
    // The order matters: the lower piece has to leave (0, 1) before the upper one can drop into
    // it.
    EXPECT_EQ(r.movedTiles, (std::vector<CEntity*>{middle, top}));
    EXPECT_EQ(board->tileAt(Vec2(0, 2)), middle);
    EXPECT_EQ(board->tileAt(Vec2(0, 1)), top);
    EXPECT_EQ(board->tileAt(Vec2(0, 0)), nullptr);
    expectConsistent();
    // A settled board reports no move, so a caller can repeat the call until moved is false.
    HeavyResult again = board->dealHeavy(DIR_DOWN);
    EXPECT_FALSE(again.moved);
    EXPECT_TRUE(again.movedTiles.empty());
}

TEST_F(BoardWide, GravityStopsOnAValueWithoutAPiece) {
    make(2, 4);
    // Writes only the value grid, so (0, 3) blocks falling pieces although no piece is there.
    // Column 0 therefore drops 2 cells and column 1 drops 3, and maxSteps is the larger of the
    // two.
    board->_map.setTileGidAt(Vec2(0, 3), 7);
    MovingPiece* a = addPiece(Vec2(0, 0));
    MovingPiece* b = addPiece(Vec2(1, 0));
    HeavyResult r = board->dealHeavy(DIR_DOWN);
    EXPECT_EQ(a->_tpos, Vec2(0, 2));
    EXPECT_EQ(b->_tpos, Vec2(1, 3));
    EXPECT_EQ(r.maxSteps, 3);
    // This list goes by pieces and not by values: 8 cells less 2 pieces leaves 6, with (0, 3)
    // among them.
    EXPECT_EQ(board->blankPosArr(false, {}).size(), 6u);  // (0, 3) holds no piece
    HeavyResult sideways = board->dealHeavy(DIR_LEFT);
    EXPECT_EQ(b->_tpos, Vec2(1, 3));  // (0, 3) is not blank
    EXPECT_FALSE(sideways.moved);
}

TEST_F(BoardWide, GravityOnAnEmptyBoard) {
    make(3, 3);
    HeavyResult r = board->dealHeavy(DIR_DOWN);
    EXPECT_FALSE(r.moved);
    EXPECT_EQ(r.maxSteps, 0);
    EXPECT_TRUE(r.movedTiles.empty());
    EXPECT_EQ(board->dealHeavy2(DIR_DOWN, 0, false, DIR_LEFT), std::make_pair(false, 0));
}

// Empty columns close up toward the left; the first column's piece never moves.
TEST_F(BoardWide, ColumnsCloseUp) {
    // Columns 0 and 2 are empty and every piece already rests on the floor or on another piece, so
    // all movement is sideways. Column 1 shifts by 1, columns 3 and 4 by 2 each, which gives the 2
    // in the result, and stacked pieces keep their order.
    make(5, 2);
    MovingPiece* b1 = addPiece(Vec2(1, 1));
    MovingPiece* t1 = addPiece(Vec2(1, 0));
    MovingPiece* b3 = addPiece(Vec2(3, 1));
    MovingPiece* b4 = addPiece(Vec2(4, 1));
    MovingPiece* t4 = addPiece(Vec2(4, 0));
    auto r = board->dealHeavy2(DIR_DOWN, 0, false, DIR_LEFT);
    EXPECT_EQ(r, std::make_pair(true, 2));
    EXPECT_EQ(b1->_tpos, Vec2(0, 1));
    EXPECT_EQ(t1->_tpos, Vec2(0, 0));
    EXPECT_EQ(b3->_tpos, Vec2(1, 1));
    EXPECT_EQ(b4->_tpos, Vec2(2, 1));
    EXPECT_EQ(t4->_tpos, Vec2(2, 0));
    expectConsistent();

    auto again = board->dealHeavy2(DIR_DOWN, 0, false, DIR_LEFT);
    EXPECT_FALSE(again.first);
    EXPECT_EQ(b1->_tpos, Vec2(0, 1));
}

TEST_F(BoardWide, BlankCellLists) {
    make(3, 2);
    EXPECT_TRUE(board->beAllBlankPos());
    EXPECT_TRUE(board->hasBlankPos());
    addPiece(Vec2(1, 0));
    EXPECT_FALSE(board->beAllBlankPos());
    EXPECT_EQ(board->blankPosArr(false, {}), (Cells{{0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    // The second argument names cells to leave out. (1, 0) is already taken and (9, 9) is off the
    // map, so only (2, 0) makes a difference.
    EXPECT_EQ(board->blankPosArr(false, {Vec2(2, 0), Vec2(1, 0), Vec2(9, 9)}),
              (Cells{{0, 0}, {0, 1}, {1, 1}, {2, 1}}));
    auto shuffled = board->blankPosArr(true, {});
    EXPECT_EQ(std::set<Vec2>(shuffled.begin(), shuffled.end()),
              std::set<Vec2>({{0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    for (int i = 0; i < 20; ++i) {
        Vec2 t = board->randomBlankPos();
        EXPECT_EQ(board->tileAt(t), nullptr);
        EXPECT_TRUE(board->_map.beValidLoc(t));
    }
    for (Vec2 t : {Vec2(0, 0), Vec2(2, 0), Vec2(0, 1), Vec2(1, 1), Vec2(2, 1)}) addPiece(t);
    EXPECT_FALSE(board->hasBlankPos());
    // A full board yields an off-map cell, so callers need to check the result before using it as
    // a place.
    EXPECT_EQ(board->randomBlankPos(), Vec2(-1, -1));
}

TEST_F(BoardWide, PieceListsAndSnapshot) {
    make(3, 2);
    MovingPiece* a = addPiece(Vec2(2, 0), 1);
    MovingPiece* b = addPiece(Vec2(0, 1), 2);
    MovingPiece* c = addPiece(Vec2(1, 1), 1);
    EXPECT_EQ(board->tilesArr(false, nullptr), (std::vector<CEntity*>{a, b, c}));
    // The predicate picks the pieces to leave out, not those to keep: dropping value 1 leaves only
    // b, and a predicate that is true for all gives an empty list. A null predicate drops nothing.
    EXPECT_EQ(board->tilesArr(false, [](CEntity* p) { return p->getValue() == 1; }),
              std::vector<CEntity*>{b});
    EXPECT_TRUE(board->tilesArr(false, [](CEntity*) { return true; }).empty());
    auto mixed = board->tilesArr(true, nullptr);
    EXPECT_EQ(std::set<CEntity*>(mixed.begin(), mixed.end()), (std::set<CEntity*>{a, b, c}));

    auto info = board->posInfo();
    EXPECT_EQ(info.allPos.size(), 6u);
    EXPECT_EQ(info.blankPos.size(), 3u);
    ASSERT_EQ(info.tiles.size(), 3u);
    ASSERT_EQ(info.tilePos.size(), 3u);
    // tiles and tilePos run in parallel, so the same index names a piece and its cell.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(board->tileAt(info.tilePos[i]), info.tiles[i]);
}

TEST_F(BoardWide, CellsByValue) {
    make(3, 2);
    addPiece(Vec2(0, 0), 4);
    addPiece(Vec2(2, 1), 4);
    board->_map.setTileGidAt(Vec2(1, 1), 9);
    auto stat = board->gidStatInfo({Vec2(2, 0)});
    // The blank cell (2, 0) is excluded, so the lists cover five of the six cells. The size is
    // checked first because indexing with a missing key would add an entry.
    ASSERT_EQ(stat.size(), 3u);
    EXPECT_EQ(stat[-1], (Cells{{1, 0}, {0, 1}}));
    EXPECT_EQ(stat[4], (Cells{{0, 0}, {2, 1}}));
    EXPECT_EQ(stat[9], (Cells{{1, 1}}));
}

TEST_F(BoardWide, RandomBoardAmongOccupiedCells) {
    make(4, 4);
    std::vector<MovingPiece*> pieces;
    for (Vec2 t : {Vec2(0, 0), Vec2(1, 0), Vec2(3, 1), Vec2(2, 2), Vec2(0, 3), Vec2(3, 3)}) {
        // The value encodes the starting cell, 13 for (3, 1), so each piece has a different one
        // and expectConsistent notices a value that did not travel with its piece.
        pieces.push_back(addPiece(t, static_cast<int>(t.x + 10 * t.y)));
    }
    const auto before = occupied();
    std::vector<unsigned> counts;
    for (auto* p : pieces) counts.push_back(p->getReferenceCount());
    testing::internal::CaptureStdout();
    // With true as the first argument the pieces only trade places among the cells already
    // occupied. The second makes the move instant, so the pixel positions can be compared straight
    // away.
    board->randomBoard(true, true);
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
    EXPECT_EQ(occupied(), before);
    expectConsistent();
    for (size_t i = 0; i < pieces.size(); ++i) {
        // An unchanged count shows that the swaps neither dropped a reference nor left an extra
        // one behind.
        EXPECT_EQ(pieces[i]->getReferenceCount(), counts[i]) << i;
        EXPECT_EQ(pieces[i]->getPosition(), board->position(pieces[i]->_tpos, ANCHOR_CENTER));
    }
}

// Pieces spread over the whole map each end at a cell of their own, with the grid holding exactly
// one reference on each, however the targets displace one another.
TEST_F(BoardWide, RandomBoardOverTheWholeMap) {
    make(3, 3);
    std::vector<MovingPiece*> pieces;
    // Seven pieces fill all but two of the nine cells, so many targets are already occupied; i = 5
    // starts at (2, 1).
    for (int i = 0; i < 7; ++i) pieces.push_back(addPiece(Vec2(i % 3, i / 3), i));
    std::vector<unsigned> counts;
    for (auto* p : pieces) counts.push_back(p->getReferenceCount());
    // Each round starts from the layout the last one left, and the counts are compared with those
    // from before the first round, so a slip in any round shows up.
    for (bool instant : {true, false, true, false}) {
        testing::internal::CaptureStdout();
        board->randomBoard(false, instant);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(occupied().size(), 7u);
        expectConsistent();
        for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i]->getReferenceCount(), counts[i]) << i;
    }
}

TEST_F(BoardWide, RandomEachTileVisitsEveryCell) {
    make(3, 3);
    MovingPiece* p = addPiece(Vec2(1, 2));
    int cells = 0, withPiece = 0;
    // The visiting order is random, so only totals are checked. Returning false lets the walk go
    // on to the next cell.
    board->randomEachTile([&](const Vec2& t, CEntity* piece) {
        ++cells;
        if (piece) {
            ++withPiece;
            EXPECT_EQ(t, Vec2(1, 2));
            EXPECT_EQ(piece, p);
        }
        return false;
    });
    EXPECT_EQ(cells, 9);
    EXPECT_EQ(withPiece, 1);
}

}  // namespace
