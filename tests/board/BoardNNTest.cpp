/*
 * Checks that a piece covering several cells behaves as one unit on a 4 x 4 board of 10-pixel
 * tiles. The fixture keeps a layer and a board alive by hand, and addPiece hangs a piece on both.
 * Between them the tests compare three things that have to agree: the piece the grid holds at a
 * cell, the value map read through gid, and the piece's reference count. Rows count downward from
 * the top, while pixel y grows upward.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "BoardTestUtil.h"

using boardtest::Cells;
using boardtest::mapCfg;
using boardtest::TestBoardNN;
using boardtest::TestPieceNN;
using engine::Vec2;

namespace {

class BoardNN : public boardtest::BoardFixture {
protected:
    void SetUp() override {
        layer = engine::Node::create();
        layer->retain();
        MapCfgKernal cfg = mapCfg(MAP_SQUARE, 4, 4, 10, 10);
        cfg.defValue = -1;
        board = TestBoardNN::create(cfg, layer);
        board->retain();
    }
    void TearDown() override {
        // Draining the pool first leaves the board with one reference, so release destroys it
        // here, inside the capture, while the layer its pieces hang on still exists.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        testing::internal::CaptureStdout();
        board->release();
        testing::internal::GetCapturedStdout();
        layer->release();
    }
    TestPieceNN* addPiece(const Cells& cells, int value) {
        TestPieceNN* p = TestPieceNN::create(cells, board, value);
        layer->addChild(p);
        board->insertTile(p);
        return p;
    }
    int gid(float x, float y) const { return board->_map.tileGidAt(Vec2(x, y)); }

    engine::Node* layer = nullptr;
    TestBoardNN* board = nullptr;
};

// Three cells cost one reference: insertTile adds 1 for the whole piece, and removeTile gives 1
// back while clearing all three cells.
TEST_F(BoardNN, APieceStandsInEveryCellItCovers) {
    TestPieceNN* p = TestPieceNN::create({{0, 0}, {1, 0}, {1, 1}}, board, 5);
    const unsigned rc = p->getReferenceCount();
    board->insertTile(p);
    EXPECT_EQ(p->getReferenceCount(), rc + 1);
    for (Vec2 t : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)}) {
        EXPECT_EQ(board->tileAt(t), p) << t;
        EXPECT_FALSE(board->isBlankAt(t)) << t;
        EXPECT_EQ(gid(t.x, t.y), 5);
    }
    board->changeTileValue(p, 6);
    EXPECT_EQ(gid(1, 1), 6);
    board->removeTile(p);
    EXPECT_EQ(p->getReferenceCount(), rc);
    for (Vec2 t : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)}) {
        EXPECT_EQ(board->tileAt(t), nullptr);
        EXPECT_TRUE(board->isBlankAt(t));
    }
}

// removeTile looks up the first listed cell and goes on only if the grid holds this very piece
// there. With q on (0, 0), p keeps both its reference and (1, 0); once p lists (1, 0) first, the
// same call succeeds.
TEST_F(BoardNN, RemoveChecksTheFirstCellOnly) {
    TestPieceNN* p = addPiece({{0, 0}, {1, 0}}, 2);
    TestPieceNN* q = addPiece({{0, 0}}, 3);  // overwrites p's first cell
    const unsigned rc = p->getReferenceCount();
    board->removeTile(p);
    EXPECT_EQ(p->getReferenceCount(), rc);
    EXPECT_EQ(board->tileAt(Vec2(1, 0)), p);
    EXPECT_EQ(board->tileAt(Vec2(0, 0)), q);
    TestPieceNN* loose = TestPieceNN::create({{3, 3}, {1, 0}}, board, 2);
    const unsigned rcLoose = loose->getReferenceCount();
    board->removeTile(loose);  // its first cell holds nothing
    EXPECT_EQ(loose->getReferenceCount(), rcLoose);
    EXPECT_EQ(board->tileAt(Vec2(1, 0)), p);
    p->setPosAndBoard(Cells{{1, 0}}, board);  // listed by the cell the grid still holds it at
    board->removeTile(p);
    EXPECT_EQ(p->getReferenceCount(), rc - 1);
    EXPECT_EQ(board->tileAt(Vec2(0, 0)), q);
}

TEST_F(BoardNN, PiecesWithACellOffTheMapAreNotInserted) {
    TestPieceNN* p = TestPieceNN::create({{3, 0}, {4, 0}}, board, 7);  // (4, 0) would wrap onto (0, 1)
    TestPieceNN* none = TestPieceNN::create({}, board, 7);
    const unsigned rc = p->getReferenceCount();
    // Insertion is all or nothing: one cell off the map keeps (3, 0) blank too.
    board->insertTile(p);
    board->insertTile(none);
    EXPECT_EQ(p->getReferenceCount(), rc);
    EXPECT_EQ(board->tileAt(Vec2(3, 0)), nullptr);
    EXPECT_EQ(gid(3, 0), -1);
    EXPECT_EQ(gid(0, 1), -1);
    board->changeTileValue(p, 8);  // cells on the map change, the one off it is ignored
    EXPECT_EQ(gid(3, 0), 8);
    EXPECT_EQ(gid(0, 1), -1);
}

TEST_F(BoardNN, ListsMeetAPieceOncePerCell) {
    TestPieceNN* p = addPiece({{1, 1}, {2, 1}, {2, 2}}, 4);
    int asked = 0;
    // The callback runs per cell, not per piece; returning false keeps the piece in the list.
    auto all = board->tilesArr(false, [&](CEntityNN*) {
        ++asked;
        return false;
    });
    EXPECT_EQ(all, (std::vector<CEntityNN*>{p, p, p}));
    EXPECT_EQ(asked, 3);
    auto info = board->posInfo();
    EXPECT_EQ(info.tiles, (std::vector<CEntityNN*>{p, p, p}));
    EXPECT_EQ(info.tilePos, (Cells{{1, 1}, {2, 1}, {2, 2}}));
    EXPECT_EQ(info.blankPos.size(), 13u);
}

// The result joins the smallest x with the largest y: (4, 1), (3, 2), (3, 0) give (3, 2). An empty
// list gives (2147483648, -1), where x is the float that INT_MAX rounds to.
TEST_F(BoardNN, LowestLeftCell) {
    const std::pair<Cells, Vec2> cases[] = {
        {{{2, 5}, {2, 6}, {3, 6}}, {2, 6}},
        {{{4, 1}, {3, 2}, {3, 0}}, {3, 2}},
        {{{7, 7}}, {7, 7}},
        {{}, {2147483648.f, -1}},
    };
    for (const auto& c : cases) EXPECT_EQ(CEntityNN::getDLTpos(c.first), c.second) << c.first.size();
}

TEST_F(BoardNN, MovingKeepsTheShape) {
    TestPieceNN* p = TestPieceNN::create({{2, 5}, {2, 6}, {3, 6}}, board, 1);
    // The lowest left cell lands on the target and the others keep their offset: (2, 6) to (0, 9)
    // is a shift of (-2, 3), so (2, 5) becomes (0, 8).
    p->moveToTposes(Vec2(0, 9));
    EXPECT_EQ(p->_poses, (Cells{{0, 8}, {0, 9}, {1, 9}}));

    TestPieceNN* q = addPiece({{0, 0}, {1, 0}, {0, 1}}, 3);
    const unsigned rc = q->getReferenceCount();
    // Here the lowest left cell is (0, 1), so the shift is (2, 2).
    board->moveTileInstant(q, Vec2(2, 3));
    EXPECT_EQ(q->_poses, (Cells{{2, 2}, {3, 2}, {2, 3}}));
    // The node stands at the mean of the cells' centres.
    EXPECT_EQ(q->getPosition(), Vec2((25 + 35 + 25) / 3.f, (15 + 15 + 5) / 3.f));
    EXPECT_EQ(board->tileAt(Vec2(3, 2)), q);
    EXPECT_EQ(board->tileAt(Vec2(0, 0)), nullptr);
    EXPECT_EQ(q->getReferenceCount(), rc);
    bool done = false;
    const Vec2 nodeBefore = q->getPosition();
    // Unlike the single-cell base piece, this one records its new cells straight away, yet it
    // leaves done uncalled.
    board->moveTile(q, Vec2(0, 1), 2, [&] { done = true; });
    EXPECT_EQ(q->_poses, (Cells{{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_EQ(board->tileAt(Vec2(1, 0)), q);
    EXPECT_EQ(q->getPosition(), nodeBefore);  // the base piece does not move its node
    EXPECT_FALSE(done);
    EXPECT_EQ(q->getReferenceCount(), rc);
}

TEST_F(BoardNN, PositionOfCells) {
    TestPieceNN* p = TestPieceNN::create({{0, 3}}, board, 1);
    // Averages the bottom-left corners (0, 0) and (10, 0); an empty list gives the origin instead
    // of dividing by zero.
    EXPECT_EQ(p->position(Cells{{0, 3}, {1, 3}}, ANCHOR_BOTTOM_LEFT), Vec2(5, 0));
    EXPECT_EQ(p->position(Vec2(0, 3), ANCHOR_CENTER), Vec2(5, 5));
    EXPECT_EQ(p->position(Cells{}, ANCHOR_CENTER), Vec2(0, 0));
}

TEST_F(BoardNN, GravityMovesWholePieces) {
    TestPieceNN* bar = addPiece({{1, 0}, {1, 1}}, 2);  // vertical, two cells
    TestPieceNN* dot = addPiece({{2, 0}}, 3);
    // The cells of a piece fall together: the bar drops two rows to the floor and the dot three,
    // the number returned.
    auto r = board->dealHeavy(DIR_DOWN);
    EXPECT_TRUE(r.first);
    EXPECT_EQ(r.second, 3);
    EXPECT_EQ(bar->_poses, (Cells{{1, 2}, {1, 3}}));
    EXPECT_EQ(dot->_poses, (Cells{{2, 3}}));
    EXPECT_EQ(board->tileAt(Vec2(1, 2)), bar);
    EXPECT_EQ(board->tileAt(Vec2(1, 0)), nullptr);
    EXPECT_EQ(gid(1, 3), 2);
}

TEST_F(BoardNN, RandomBoardKeepsReferencesBalanced) {
    TestPieceNN* a = addPiece({{0, 0}}, 1);
    TestPieceNN* b = addPiece({{3, 3}}, 2);
    const unsigned rcA = a->getReferenceCount(), rcB = b->getReferenceCount();
    testing::internal::CaptureStdout();
    board->randomBoard(false, true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(a->getReferenceCount(), rcA);
    EXPECT_EQ(b->getReferenceCount(), rcB);
    EXPECT_EQ(board->tileAt(a->_poses[0]), a);
    EXPECT_EQ(board->tileAt(b->_poses[0]), b);
    EXPECT_EQ(board->posInfo().tiles.size(), 2u);
}

TEST_F(BoardNN, RemoveAllReleasesEachPieceOnce) {
    TestPieceNN* p = addPiece({{0, 0}, {1, 0}, {2, 0}}, 1);
    p->retain();
    const unsigned rc = p->getReferenceCount();
    // Releasing once per covered cell would lower the count by 4 instead of 2.
    board->removeAllTiles();
    EXPECT_EQ(p->getReferenceCount(), rc - 2);  // the grid's and the layer's
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_TRUE(board->beAllBlankPos());
    p->release();
}

TEST(BoardNNJson, SerializesEveryCell) {
    auto* p = TestPieceNN::create({{3, 7}, {4, 7}}, nullptr, 2);
    EXPECT_EQ(p->serialize().dump(), R"({"poses":[{"x":3,"y":7},{"x":4,"y":7}],"value":2})");
    p->setPosAndBoard(Vec2(1, 2), nullptr);
    EXPECT_EQ(p->serialize().dump(), R"({"poses":[{"x":1,"y":2}],"value":2})");
    // This must not lose the cell, as would happen if the setter emptied the list before copying
    // from it.
    p->setPosAndBoard(p->_poses, nullptr);  // its own list
    EXPECT_EQ(p->_poses, (Cells{{1, 2}}));
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
