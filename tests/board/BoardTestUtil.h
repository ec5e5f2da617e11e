/*
 * Supplies the pieces, boards and fixtures that the board tests share. The create functions set an
 * object up fully and return it autoreleased, so a test that needs it past a pool drain must
 * retain it or hand it to a grid or a node. The test boards empty their grids on destruction, and
 * the fixtures drain the pool after a test, with PictureFixture adding a picture on disk and two
 * cached frames.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MapTestUtil.h"
#include "board/CBoard.h"
#include "board/CBoardNN.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Ref.h"
#include "engine/platform/Image.h"
#include "engine/renderer/TextureCache.h"

namespace boardtest {

// A plain single-cell piece.
class TestPiece : public CEntity {
public:
    static TestPiece* create(engine::Vec2 tpos, CBoard* board, int value) {
        auto* p = new TestPiece();
        p->setPosAndBoard(tpos, board);
        p->setValue(value);
        p->autorelease();
        return p;
    }
};

// A piece whose moveTo records the new cell and calls back at once, as game pieces do.
class MovingPiece : public TestPiece {
public:
    static MovingPiece* create(engine::Vec2 tpos, CBoard* board, int value) {
        auto* p = new MovingPiece();
        p->setPosAndBoard(tpos, board);
        p->setValue(value);
        p->autorelease();
        return p;
    }
    // Recording the cell here is what lets removeTile find the piece after a move; done may be
    // null.
    void moveTo(const engine::Vec2& tpos, int steps, std::function<void()> done) override {
        setPosAndBoard(tpos, _board);
        lastSteps = steps;
        if (done) done();
    }
    int lastSteps = -1;
};

class TestBoard : public CBoard {
public:
    static TestBoard* create(const MapCfgKernal& cfg, engine::Node* layer) {
        auto* b = new TestBoard();
        b->initWithMapCfg(cfg);
        b->setGameLayer(layer, false, false);
        // Needs the layer set just before, since it scales that layer to fit the container's
        // width.
        b->autoScaleGameLayer(1, 0);
        b->autorelease();
        return b;
    }
    // Runs before the base destructor, so pieces still in the grid give their references back.
    ~TestBoard() override { removeAllTiles(); }
};

class TestPieceNN : public CEntityNN {
public:
    static TestPieceNN* create(const std::vector<engine::Vec2>& cells, CBoardNN* board, int value) {
        auto* p = new TestPieceNN();
        p->setPosAndBoard(cells, board);
        p->setValue(value);
        p->autorelease();
        return p;
    }
};

class TestBoardNN : public CBoardNN {
public:
    static TestBoardNN* create(const MapCfgKernal& cfg, engine::Node* layer) {
        auto* b = new TestBoardNN();
        b->initWithMapCfg(cfg);
        b->setGameLayer(layer, false, false);
        b->autorelease();
        return b;
    }
    ~TestBoardNN() override { removeAllTiles(); }
};

// Drains the autorelease pool after each test so that reference counts and leaks are real.
class BoardFixture : public ::testing::Test {
protected:
    void TearDown() override { engine::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

// A 16 x 16 picture written to a temporary file, with two 8 x 8 frames cut from it.
class PictureFixture : public BoardFixture {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so the template has to be a writable array.
        char dirTemplate[] = "/tmp/board_tests_XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        dir = dirTemplate;
        picture = dir + "/cells.png";
        std::vector<unsigned char> rgba(16 * 16 * 4, 200);
        auto* image = new engine::Image();
        ASSERT_TRUE(image->initWithRawData(rgba.data(), rgba.size(), 16, 16, 8));
        ASSERT_TRUE(image->saveToFile(picture));
        image->release();
        auto* texture = engine::TextureCache::getInstance()->addImage(picture);
        ASSERT_NE(texture, nullptr);
        auto* cache = engine::SpriteFrameCache::getInstance();
        // The frames lie side by side, so a test can tell them apart by their x origin, 0 or 8.
        cache->addSpriteFrame(engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 8, 8)),
                              "cell_a.png");
        cache->addSpriteFrame(engine::SpriteFrame::createWithTexture(texture, engine::Rect(8, 0, 8, 8)),
                              "cell_b.png");
    }
    void TearDown() override {
        // The frame cache is shared by the whole process, so the frames are taken out by name or
        // later tests would find them.
        auto* cache = engine::SpriteFrameCache::getInstance();
        cache->removeSpriteFrameByName("cell_a.png");
        cache->removeSpriteFrameByName("cell_b.png");
        BoardFixture::TearDown();
        // The file goes first, as rmdir fails on a directory that is not empty.
        std::remove(picture.c_str());
        rmdir(dir.c_str());
    }
    std::string dir, picture;
};

}  // namespace boardtest
