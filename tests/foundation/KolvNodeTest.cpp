/*
 * Checks helpers that lay out, scale, centre and animate nodes, find the scene on show, split
 * counts into rows or threads, and put a sprite back on its standard shader. The layout helpers
 * change a parent's children directly but pass over the outline that draw_node_bound adds as a
 * DrawNode child, so that child's position and scale are checked too.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "foundation/KolvNode.h"

using namespace engine;

namespace {

class KolvNode : public screen_test::ScreenFixture {};

TEST_F(KolvNode, ChildLayoutSkipsOutlines) {
    Node* row = sized(300, 80, scene);
    Node* a = sized(10, 10, row);
    Node* b = sized(10, 10, row);
    Node* c = sized(10, 10, row);
    a->setPositionY(7);
    kolv::node::draw_node_bound(row, Color4F::RED);
    Node* outline = row->getChildren().back();
    ASSERT_NE(dynamic_cast<DrawNode*>(outline), nullptr);

    // The width is shared by three children, 300 / 3 = 100, each centred in its part: 50, 150,
    // 250. Counting the outline as a fourth would make the parts 75 wide. y stays at 7.
    kolv::node::unifyChildrenGapX(row);
    EXPECT_FLOAT_EQ(a->getPositionX(), 50);
    EXPECT_FLOAT_EQ(b->getPositionX(), 150);
    EXPECT_FLOAT_EQ(c->getPositionX(), 250);
    EXPECT_FLOAT_EQ(a->getPositionY(), 7);
    kolv::node::unifyChildrenPosY(row);
    EXPECT_FLOAT_EQ(a->getPositionY(), 40);
    kolv::node::unifyChildrenScale(row, 0.5f);
    EXPECT_FLOAT_EQ(c->getScale(), 0.5f);
    EXPECT_EQ(outline->getPosition(), Vec2::ZERO);
    EXPECT_FLOAT_EQ(outline->getScale(), 1.f);

    kolv::node::centerChild(row);
    EXPECT_EQ(b->getPosition(), Vec2(150, 40));
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(outline->getPosition(), Vec2::ZERO);

    // A second outline replaces the first.
    kolv::node::draw_node_bound(row, Color4F::GREEN);
    int outlines = 0;
    for (Node* child : row->getChildren()) outlines += dynamic_cast<DrawNode*>(child) != nullptr;
    EXPECT_EQ(outlines, 1);
}

TEST_F(KolvNode, FittingNeverEnlarges) {
    Node* node = sized(200, 100, scene);
    // The smaller ratio decides: 100 / 200 = 0.5 against 100 / 100 = 1. For 400 x 400 the ratios
    // are 2 and 4, and the scale stays at 1.
    kolv::node::visualInSize(node, Size(100, 100));
    EXPECT_FLOAT_EQ(node->getScale(), 0.5f);
    node->setScale(1);
    kolv::node::visualInSize(node, Size(400, 400));
    EXPECT_FLOAT_EQ(node->getScale(), 1.f);

    Node* centred = sized(10, 10, node);
    kolv::node::centerNode(centred);
    EXPECT_EQ(centred->getPosition(), Vec2(100, 50));
}

TEST_F(KolvNode, BounceEndsAtNormalSize) {
    Node* node = sized(10, 10, scene);
    int done = 0;
    kolv::node::bounceNode(node, [&] { ++done; });
    frames(25);
    // The node has grown to about 1.4 after 0.25 s and is back at 1 by 0.55 s, when the callback
    // has run once.
    EXPECT_NEAR(node->getScale(), 1.4f, 0.02f);
    frames(30);
    EXPECT_FLOAT_EQ(node->getScale(), 1.f);
    EXPECT_EQ(done, 1);
    kolv::node::bounceNode(node, nullptr);
    frames(60);
    EXPECT_FLOAT_EQ(node->getScale(), 1.f);
}

TEST_F(KolvNode, VisualSceneIsThePendingOneFirst) {
    EXPECT_EQ(kolv::node::getVisualScene(), scene);
    Scene* next = Scene::create();
    Director::getInstance()->replaceScene(next);
    // No frame is stepped after replaceScene, so the director has not switched yet and `next` is
    // still waiting.
    EXPECT_EQ(kolv::node::getVisualScene(), next);
}

TEST_F(KolvNode, RowsColumnsAndThreadChunks) {
    struct Case {
        int index, columns, row, col;
    };
    // Integer division truncates towards zero, so -7 with 3 columns gives row -2 and column -1.
    for (const Case& c : {Case{7, 3, 2, 1}, Case{-7, 3, -2, -1}, Case{0, 5, 0, 0}}) {
        int row = 99, col = 99;
        kolv::cpp::getRowColIndexByOneDimensionalIndex(row, col, c.index, c.columns);
        EXPECT_EQ(row, c.row) << c.index;
        EXPECT_EQ(col, c.col) << c.index;
    }

    // hardwareThreads is shared state, so the real function is put back after the loop.
    auto saved = kolv::cpp::hardwareThreads;
    struct Chunks {
        unsigned tasks, hardware, threads, chunks;
    };
    // The chunk counts fit 30 tasks each, rounded up: 61 gives 3, 30 gives 1. The thread count is
    // the smaller of chunks and hardware threads, so a hardware count of 0 gives 0 threads.
    for (const Chunks& c :
         {Chunks{61, 8, 3, 3}, Chunks{61, 2, 2, 3}, Chunks{0, 8, 0, 0}, Chunks{30, 0, 0, 1}}) {
        // Static, so the lambda can read it without a capture; a capturing lambda would not
        // convert to a plain function pointer.
        static unsigned hardware;
        hardware = c.hardware;
        kolv::cpp::hardwareThreads = [] { return hardware; };
        unsigned threads = 99, chunks = 99;
        kolv::cpp::get_taskNum_perThread(c.tasks, "", threads, chunks);
        EXPECT_EQ(chunks, c.chunks) << c.tasks;
        EXPECT_EQ(threads, c.threads) << c.tasks;
    }
    kolv::cpp::hardwareThreads = saved;

    int calls = 0;
    EXPECT_GE(kolv::cpp::getMethodProcessDuration([&] { ++calls; }, "x"), 0.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(KolvNode, StandardShaderUndoesACustomOne) {
    Sprite* sprite = Sprite::create();
    sprite->setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR));
    kolv::node::resetProgrameState(sprite);
    EXPECT_EQ(sprite->getGLProgram(), GLProgramState::getOrCreateWithGLProgramName(
                                          GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP)
                                          ->getGLProgram());
}

}  // namespace
