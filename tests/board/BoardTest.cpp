/*
 * Exercises a board of single-cell pieces: placing, removing and moving them, walking the cells,
 * scaling the layer, reading touches and building background sprites. insertTile puts a piece in
 * the grid, writes its value to the map and takes a reference; removeTile undoes all three, but
 * only if the grid holds that piece at the cell the piece itself records. The reference-count
 * checks rest on that pairing. BoardTest works without pictures, BoardSprites adds a texture with
 * two frames, and the two free tests build and drain everything themselves.
 */
#include <gtest/gtest.h>

#include "BoardTestUtil.h"
#include <fstream>

#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/Director.h"
#include "engine/base/Touch.h"
#include "engine/ui/Scale9Sprite.h"

using boardtest::mapCfg;
using boardtest::MovingPiece;
using boardtest::TestBoard;
using boardtest::TestPiece;
using engine::Size;
using engine::Vec2;

namespace {

// A 4 x 3 board of 10-pixel tiles with the blank value -1, in a container of 80 x 90.
class BoardTest : public boardtest::BoardFixture {
protected:
    void SetUp() override {
        layer = engine::Node::create();
        layer->retain();
        MapCfgKernal cfg = mapCfg(MAP_SQUARE, 4, 3, 10, 10);
        cfg.defValue = -1;
        cfg.wallValue = -3;
        cfg.containerSize = Size(80, 90);
        board = TestBoard::create(cfg, layer);
        board->retain();
    }
    void TearDown() override {
        // While the pool still holds the board, release would not run its destructor, and the dump
        // would escape the capture. The layer goes last because the destructor still takes pieces
        // off it.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        testing::internal::CaptureStdout();  // the board's destructor dumps its value grid
        board->release();
        testing::internal::GetCapturedStdout();
        layer->release();
    }
    // A piece shown on the layer and inserted at its own cell.
    template <class P = TestPiece>
    P* addPiece(Vec2 t, int value) {
        P* p = P::create(t, board, value);
        layer->addChild(p);
        board->insertTile(p, Vec2(-1, 0));
        return p;
    }
    int gid(float x, float y) const { return board->_map.tileGidAt(Vec2(x, y)); }

    engine::Node* layer = nullptr;
    TestBoard* board = nullptr;
};

TEST_F(BoardTest, InsertTakesTheOwnCellWhenXIsMinusOne) {
    TestPiece* p = TestPiece::create(Vec2(2, 1), board, 5);
    const unsigned rc = p->getReferenceCount();
    board->insertTile(p, Vec2(-1, 2));  // y is not looked at
    EXPECT_EQ(board->tileAt(Vec2(2, 1)), p);
    EXPECT_EQ(board->tileAt(Vec2(2, 2)), nullptr);
    EXPECT_EQ(gid(2, 1), 5);
    EXPECT_EQ(p->getReferenceCount(), rc + 1);
    board->removeTile(p);
    EXPECT_EQ(board->tileAt(Vec2(2, 1)), nullptr);
    EXPECT_EQ(gid(2, 1), -1);
    EXPECT_EQ(p->getReferenceCount(), rc);
}

// Writing b over a takes a reference on b but does not release a, so rcA still includes the grid's
// reference. removeTile(a) then finds b at (1, 1) and changes nothing, which is why the test
// releases a by hand at the end.
TEST_F(BoardTest, OverwrittenPieceKeepsItsReference) {
    TestPiece* a = addPiece(Vec2(1, 1), 3);
    const unsigned rcA = a->getReferenceCount();
    TestPiece* b = addPiece(Vec2(1, 1), 4);
    const unsigned rcB = b->getReferenceCount();
    EXPECT_EQ(board->tileAt(Vec2(1, 1)), b);
    EXPECT_EQ(a->getReferenceCount(), rcA);
    board->removeTile(a);  // the grid no longer holds it at its cell
    EXPECT_EQ(board->tileAt(Vec2(1, 1)), b);
    EXPECT_EQ(gid(1, 1), 4);
    EXPECT_EQ(a->getReferenceCount(), rcA);
    board->removeTile(b);
    EXPECT_EQ(b->getReferenceCount(), rcB - 1);
    EXPECT_TRUE(board->isBlankAt(Vec2(1, 1)));
    a->release();  // the reference that the overwritten cell left behind
}

// Both pieces claim (0, 0) with value 2, so only a comparison of pointers can tell them apart.
// Null is accepted and ignored.
TEST_F(BoardTest, RemovingAPieceTheGridDoesNotHoldChangesNothing) {
    TestPiece* held = addPiece(Vec2(0, 0), 2);
    TestPiece* loose = TestPiece::create(Vec2(0, 0), board, 2);
    const unsigned rc = loose->getReferenceCount();
    board->removeTile(loose);
    board->removeTile(nullptr);
    EXPECT_EQ(loose->getReferenceCount(), rc);
    EXPECT_EQ(board->tileAt(Vec2(0, 0)), held);
    EXPECT_EQ(gid(0, 0), 2);
}

// moveTile writes the target cell and takes a reference even for a piece the grid never held. The
// base moveTo leaves _tpos at (0, 0), so removeTile looks there, does not find the piece and
// leaves (3, 2) filled until the piece records that cell.
TEST_F(BoardTest, MoveTileOfAPieceNotInTheGrid) {
    TestPiece* p = TestPiece::create(Vec2(0, 0), board, 6);
    const unsigned rc = p->getReferenceCount();
    bool done = false;
    board->moveTile(p, Vec2(3, 2), 3, [&] { done = true; });
    EXPECT_EQ(board->tileAt(Vec2(3, 2)), p);
    EXPECT_EQ(gid(3, 2), 6);
    EXPECT_EQ(p->getReferenceCount(), rc + 1);
    // The base piece neither records the cell nor calls back.
    EXPECT_FALSE(done);
    EXPECT_EQ(p->_tpos, Vec2(0, 0));
    board->removeTile(p);
    EXPECT_EQ(board->tileAt(Vec2(3, 2)), p);
    p->setPosAndBoard(Vec2(3, 2), board);  // once recorded where the grid holds it, it can leave
    board->removeTile(p);
    EXPECT_EQ(p->getReferenceCount(), rc);
}

// With a moveTo that records its cell, the old cell is cleared, the new one filled and the count
// ends where it began, so removeTile works straight after the move.
TEST_F(BoardTest, MoveTileOfARecordingPiece) {
    MovingPiece* p = addPiece<MovingPiece>(Vec2(0, 0), 6);
    const unsigned rc = p->getReferenceCount();
    bool done = false;
    board->moveTile(p, Vec2(3, 2), 5, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(p->lastSteps, 5);
    EXPECT_EQ(board->tileAt(Vec2(0, 0)), nullptr);
    EXPECT_EQ(gid(0, 0), -1);
    EXPECT_EQ(board->tileAt(Vec2(3, 2)), p);
    EXPECT_EQ(p->getReferenceCount(), rc);
    board->removeTile(p);
    EXPECT_EQ(board->tileAt(Vec2(3, 2)), nullptr);
    EXPECT_EQ(p->getReferenceCount(), rc - 1);
}

TEST_F(BoardTest, MoveTileInstantRecordsAndPlacesThePiece) {
    TestPiece* p = addPiece(Vec2(0, 0), 1);
    const unsigned rc = p->getReferenceCount();
    board->moveTileInstant(p, Vec2(2, 1));
    EXPECT_EQ(p->_tpos, Vec2(2, 1));
    EXPECT_EQ(p->_x, 2);
    EXPECT_EQ(p->_y, 1);
    EXPECT_EQ(p->getPosition(), board->position(Vec2(2, 1), ANCHOR_CENTER));
    // Centring adds (80 - 40) / 2 = 20 and (90 - 30) / 2 = 30 to the cell's centre in the map,
    // (25, 15).
    EXPECT_EQ(p->getPosition(), Vec2(45, 45));  // the map is centred at (20, 30)
    EXPECT_EQ(board->tileAt(Vec2(2, 1)), p);
    EXPECT_EQ(board->tileAt(Vec2(0, 0)), nullptr);
    EXPECT_EQ(p->getReferenceCount(), rc);
}

// Pieces whose cell lies off the map (a corrupt save) never reach the grid.
TEST_F(BoardTest, CellsOutsideTheMapAreIgnored) {
    TestPiece* p = TestPiece::create(Vec2(0, 0), board, 8);
    const unsigned rc = p->getReferenceCount();
    // The third cell uses x = -2 because -1 would select the piece's own cell, (0, 0), which is on
    // the map and would be filled.
    for (Vec2 t : {Vec2(4, 0), Vec2(0, 3), Vec2(-2, 1), Vec2(3, -1)}) board->insertTile(p, t);
    TestPiece* far = TestPiece::create(Vec2(7, 7), board, 8);
    board->insertTile(far, Vec2(-1, 0));
    EXPECT_EQ(p->getReferenceCount(), rc);
    EXPECT_EQ(far->getReferenceCount(), rc);
    TestPiece* edge = TestPiece::create(Vec2(4, 0), board, 1);
    // The piece takes the new value, but no map cell does; unchecked, (4, 0) on a map 4 wide would
    // land on (0, 1).
    board->changeTileValue(edge, 9);
    EXPECT_EQ(edge->getValue(), 9);
    EXPECT_TRUE(board->posInfo().tiles.empty());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(gid(x, y), -1) << x << "," << y;
    }
}

// Moving and clearing pieces whose only owner is the grid keeps them alive until they are done.
TEST_F(BoardTest, PiecesHeldOnlyByTheGrid) {
    TestPiece* p = TestPiece::create(Vec2(0, 0), board, 2);
    board->insertTile(p, Vec2(-1, 0));
    MovingPiece* q = MovingPiece::create(Vec2(1, 0), board, 3);
    board->insertTile(q, Vec2(-1, 0));
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    // Neither piece is on the layer, so the grid's reference is the last one. A move that dropped
    // it before taking another would delete the piece halfway.
    ASSERT_EQ(p->getReferenceCount(), 1u);
    board->moveTileInstant(p, Vec2(0, 2));
    board->moveTile(q, Vec2(1, 2), 2, nullptr);
    EXPECT_EQ(board->tileAt(Vec2(0, 2)), p);
    EXPECT_EQ(board->tileAt(Vec2(1, 2)), q);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    // This destroys both pieces, so p and q must not be used afterwards.
    board->removeAllTiles();
    EXPECT_TRUE(board->beAllBlankPos());
}

// The map takes its value from the piece after setValue, not from the argument: asking for 5 makes
// the piece store 10, and 10 goes into the map.
TEST_F(BoardTest, ChangeTileValueMirrorsWhatThePieceStores) {
    struct Doubling : TestPiece {
        void setValue(int v) override { _value = 2 * v; }
    };
    auto* p = new Doubling();
    p->autorelease();
    p->setPosAndBoard(Vec2(3, 0), board);
    p->setValue(1);
    board->insertTile(p, Vec2(-1, 0));
    EXPECT_EQ(gid(3, 0), 2);
    board->changeTileValue(p, 5);
    EXPECT_EQ(gid(3, 0), 10);
}

TEST_F(BoardTest, BlankIsAboutValuesNotPieces) {
    EXPECT_TRUE(board->isBlankAt(Vec2(1, 2)));
    // A value written without a piece is enough to make the cell not blank, while tileAt still
    // finds nothing.
    board->_map.setTileGidAt(Vec2(1, 2), -3);
    EXPECT_FALSE(board->isBlankAt(Vec2(1, 2)));
    EXPECT_EQ(board->tileAt(Vec2(1, 2)), nullptr);
    TestPiece* p = addPiece(Vec2(2, 2), 4);
    EXPECT_FALSE(board->isBlankAt(Vec2(2, 2)));
    board->removeTile(p);
    EXPECT_TRUE(board->isBlankAt(Vec2(2, 2)));
    EXPECT_EQ(board->tilesNum(), 12);
}

// Cells come row by row, so index 4 on a board 4 wide is (0, 1). The walk meets a at index 1 and
// b's cell at index 6; by then b is gone, which shows that pieces are looked up at each step
// rather than collected first.
TEST_F(BoardTest, EachTileReadsPiecesAsItGoes) {
    TestPiece* a = addPiece(Vec2(1, 0), 1);
    TestPiece* b = addPiece(Vec2(2, 1), 1);
    std::vector<std::pair<Vec2, int>> visits;
    std::vector<CEntity*> seen;
    board->eachTile([&](const Vec2& t, CEntity* piece, int line) {
        visits.emplace_back(t, line);
        if (piece) seen.push_back(piece);
        if (piece == a) board->removeTile(b);  // later cells see the change
        return false;
    });
    ASSERT_EQ(visits.size(), 12u);
    EXPECT_EQ(visits[1], std::make_pair(Vec2(1, 0), 0));
    EXPECT_EQ(visits[4], std::make_pair(Vec2(0, 1), 1));
    EXPECT_EQ(seen, std::vector<CEntity*>{a});
    EXPECT_EQ(board->tileAtDir(Vec2(1, 1), DIR_UP), a);
    EXPECT_EQ(board->tileAtDir(Vec2(1, 0), DIR_UP), nullptr);
    int calls = 0;
    // Returning true ends the walk, here at the third cell.
    board->eachTile([&](const Vec2&, CEntity*, int) { return ++calls == 3; }, DIR_DOWN, false, true);
    EXPECT_EQ(calls, 3);
}

// Mode 1 fits the width, 80 / 40 = 2; mode 2 the height, 90 / 30 = 3; mode 0 gives the smaller.
// Mode 3 with 5 matches a map grown by 5 on each side: min(80 / 50, 90 / 40) = 1.6.
TEST_F(BoardTest, AutoScaleByMode) {
    // The map is 40 x 30 pixels in a container of 80 x 90.
    EXPECT_FLOAT_EQ(board->autoScaleGameLayer(1, 0), 2.f);
    EXPECT_FLOAT_EQ(layer->getScale(), 2.f);
    EXPECT_FLOAT_EQ(board->autoScaleGameLayer(2, 0), 3.f);
    EXPECT_FLOAT_EQ(board->autoScaleGameLayer(0, 0), 2.f);
    EXPECT_FLOAT_EQ(board->autoScaleGameLayer(3, 5), 1.6f);
    EXPECT_FLOAT_EQ(layer->getScaleY(), 1.6f);
}

TEST_F(BoardTest, TouchAtReadsTheGameLayerSpace) {
    TestPiece* p = addPiece(Vec2(2, 1), 1);
    layer->setPosition(Vec2(100, 50));
    layer->setScale(2.f);
    // The helper runs the conversion backwards, from cell centre to layer, world and then UI
    // coordinates, so touchAt has to undo the layer's offset and scale. The touch is made with
    // new, so it is released by hand.
    auto touchAtCell = [&](Vec2 cell) {
        Vec2 world = layer->convertToWorldSpace(board->position(cell, ANCHOR_CENTER));
        Vec2 view = engine::Director::getInstance()->convertToUI(world);
        auto* touch = new engine::Touch();
        touch->setTouchInfo(0, view.x, view.y);
        auto result = board->touchAt(touch);
        touch->release();
        return result;
    };
    auto hit = touchAtCell(Vec2(2, 1));
    EXPECT_EQ(hit.first, Vec2(2, 1));
    EXPECT_EQ(hit.second, p);
    // Column 5 is off a map 4 wide: the cell is still reported, with no piece.
    auto off = touchAtCell(Vec2(5, 1));
    EXPECT_EQ(off.first, Vec2(5, 1));
    EXPECT_EQ(off.second, nullptr);
}

TEST(BoardLifetime, DestructorDumpsTheGridAndClearsTheLayerOnRequest) {
    for (bool clear : {false, true}) {
        auto* layer = engine::Node::create();
        layer->retain();
        auto* board = TestBoard::create(mapCfg(MAP_SQUARE, 2, 1, 10, 10), layer);
        board->retain();
        // Replaces the flags set in create; the third argument decides whether the destructor
        // empties the layer.
        board->setGameLayer(layer, false, clear);
        layer->addChild(engine::Node::create());
        // No piece stands behind the 4, so removeAllTiles in ~TestBoard, which runs before the
        // base destructor, leaves it for the dump: one row, with a tab after each value.
        board->_map.setTileGidAt(Vec2(1, 0), 4);
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        testing::internal::CaptureStdout();
        board->release();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "0\t4\t\n");
        EXPECT_EQ(layer->getChildrenCount(), clear ? 0 : 1);
        layer->release();
    }
}

TEST(BoardPieceJson, SerializesCellAndValue) {
    auto* p = TestPiece::create(Vec2(3, 7), nullptr, 2);
    EXPECT_EQ(p->serialize().dump(), R"({"pos":{"x":3,"y":7},"value":2})");
    p->setPosAndBoard(Vec2(0, 0), nullptr);
    // Zero coordinates and a zero value are still written out, not dropped.
    p->setValue(0);
    EXPECT_EQ(p->serialize().dump(), R"({"pos":{"x":0,"y":0},"value":0})");
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}

// --- sprites

class BoardSprites : public boardtest::PictureFixture {
protected:
    void SetUp() override {
        PictureFixture::SetUp();
        layer = engine::Node::create();
        layer->retain();
        board = TestBoard::create(mapCfg(MAP_SQUARE, 3, 2, 10, 10), layer);
        board->retain();
    }
    void TearDown() override {
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        testing::internal::CaptureStdout();
        board->release();
        testing::internal::GetCapturedStdout();
        layer->release();
        // Board and layer let go of their sprites before the base class removes the frames and
        // files.
        PictureFixture::TearDown();
    }
    engine::Node* layer = nullptr;
    TestBoard* board = nullptr;
};

// The first call with a known frame makes one child sprite; later calls only change its frame.
// cell_b starts at x = 8 in the texture, so origin.x shows which frame is in use. An unknown name
// neither changes a sprite nor creates one.
TEST_F(BoardSprites, PieceSpriteIsMadeOnceThenReframed) {
    TestPiece* p = TestPiece::create(Vec2(0, 0), board, 1);
    p->setSpriteImg("cell_a.png");
    engine::Sprite* sprite = p->getSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), p);
    EXPECT_EQ(sprite->getPosition(), Vec2(0, 0));
    p->setSpriteImg("cell_b.png");
    EXPECT_EQ(p->getSprite(), sprite);
    EXPECT_EQ(sprite->getTextureRect().origin.x, 8.f);
    p->setSpriteImg("no_such_frame.png");  // left as it was
    EXPECT_EQ(sprite->getTextureRect().origin.x, 8.f);
    EXPECT_EQ(p->getChildrenCount(), 1);

    TestPiece* bare = TestPiece::create(Vec2(0, 0), board, 1);
    bare->setSpriteImg("no_such_frame.png");
    EXPECT_EQ(bare->getSprite(), nullptr);
    EXPECT_EQ(bare->getChildrenCount(), 0);
}

TEST_F(BoardSprites, BackgroundCellsSkipOccupiedCells) {
    TestPiece* p = TestPiece::create(Vec2(1, 0), board, 1);
    board->insertTile(p, Vec2(-1, 0));
    std::vector<Vec2> cells;
    // Six cells less the occupied (1, 0) give five sprites, and each is already positioned when
    // the callback gets it.
    engine::SpriteBatchNode* batch = board->createBkSprites(
        picture, "cell_a.png",
        [&](engine::Sprite* s, const Vec2& t) {
            cells.push_back(t);
            EXPECT_EQ(s->getPosition(), board->position(t, ANCHOR_CENTER));
        },
        -5);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getParent(), layer);
    EXPECT_EQ(batch->getLocalZOrder(), -5);
    EXPECT_EQ(batch->getChildrenCount(), 5);
    EXPECT_EQ(cells, (boardtest::Cells{{0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(board->createBkSprites(dir + "/missing.png", "cell_a.png", nullptr, 0), nullptr);
}

TEST_F(BoardSprites, CheckerboardWithAnEmptyName) {
    std::vector<std::pair<Vec2, int>> calls;
    // Cells whose x + y is even take the first name and get k = 0: (0, 0), (2, 0) and (1, 1).
    engine::SpriteBatchNode* batch = board->createBkSpritesCross(
        picture, {"cell_a.png", ""}, [&](engine::Sprite*, const Vec2& t, int k) { calls.emplace_back(t, k); },
        0);
    ASSERT_NE(batch, nullptr);
    const std::vector<std::pair<Vec2, int>> expected = {{{0, 0}, 0}, {{2, 0}, 0}, {{1, 1}, 0}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(batch->getChildrenCount(), 3);
    // The other three cells come in with the second name, making six; a null callback is allowed.
    auto* both = board->createBkSpritesCross(picture, {"cell_a.png", "cell_b.png"}, nullptr, 0);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->getChildrenCount(), 6);
}

TEST_F(BoardSprites, BoardBackgroundSitsUnderTheMap) {
    EXPECT_EQ(board->createBoardBk("", 0, false, 0), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 0);
    engine::Node* bk = board->createBoardBk("cell_a.png", 90, false, 0);
    ASSERT_NE(bk, nullptr);
    EXPECT_EQ(bk->getParent(), layer);
    EXPECT_EQ(bk->getLocalZOrder(), -10);
    EXPECT_EQ(bk->getRotation(), 90.f);
    EXPECT_EQ(bk->getPosition(), Vec2(15, 10));
}

TEST_F(BoardSprites, NineSliceBackgroundTakesTheMapSizePlusMargins) {
    engine::Node* bk = board->createBoardBk("cell_a.png", 0, true, 5);
    ASSERT_NE(bk, nullptr);
    EXPECT_NE(dynamic_cast<engine::ui::Scale9Sprite*>(bk), nullptr);
    // The margin counts on both sides: 30 + 2 * 5 by 20 + 2 * 5, around the same centre.
    EXPECT_EQ(bk->getContentSize(), Size(40, 30));
    EXPECT_EQ(bk->getPosition(), Vec2(15, 10));
    EXPECT_EQ(board->createBoardBk("no_such_frame.png", 0, true, 5), nullptr);
}

TEST_F(BoardSprites, FloatingLabelMovesThenRemovesItself) {
    const std::string font = dir + "/digits.fnt";
    {
        // The font's page names cells.png, so the font has to sit beside the picture. The block
        // closes the stream before the label loads the file.
        std::ofstream out(font);
        out << "info face=\"d\" size=8\n"
               "common lineHeight=8 base=8 scaleW=16 scaleH=16 pages=1\n"
               "page id=0 file=\"cells.png\"\n"
               "chars count=2\n"
               "char id=49 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n"
               "char id=50 x=8 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n";
    }
    auto* director = engine::Director::getInstance();
    auto* scene = engine::Scene::create();
    // Actions advance only for nodes in the running scene, so the layer joins it.
    scene->addChild(layer);
    director->runWithScene(scene);

    engine::Label* label = nullptr;
    Vec2 startPos;
    // Starts at -1 so that a 0 proves the callback ran. It runs before the movement starts, so the
    // caller can still adjust the label.
    ssize_t actionsAtCreation = -1;
    board->addFlowFntLabel(
        "12", font, Vec2(1, 0),
        [&](engine::Label* l) {
            label = l;
            startPos = l->getPosition();
            actionsAtCreation = l->getNumberOfRunningActions();
        },
        0.5f, Vec2(0, 40), 7);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), layer);
    EXPECT_EQ(label->getLocalZOrder(), 7);
    EXPECT_EQ(label->getString(), "12");
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
    EXPECT_EQ(startPos, board->position(Vec2(1, 0), ANCHOR_CENTER));
    EXPECT_EQ(actionsAtCreation, 0);
    // The label takes itself off the layer; without this reference getParent below would read a
    // freed object.
    label->retain();
    float highest = startPos.y;
    // Ten steps of 0.1 s outlast the 0.5 s flight; the loop ends as soon as the label is gone.
    for (int i = 0; i < 10 && label->getParent(); ++i) {
        director->mainLoop(0.1f);
        highest = std::max(highest, label->getPositionY());
    }
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_FLOAT_EQ(highest, startPos.y + 40);
    label->release();
    board->addFlowFntLabel("1", dir + "/missing.fnt", Vec2(0, 0), nullptr, 0.5f, Vec2(), 0);
    EXPECT_EQ(layer->getChildrenCount(), 0);
    director->reset();
    // The fixture's TearDown calls rmdir, which removes only an empty directory, so the font has
    // to go first.
    std::remove(font.c_str());
}

}  // namespace
