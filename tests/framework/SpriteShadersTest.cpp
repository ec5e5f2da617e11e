/*
 * Checks the data that the shader helpers attach to a sprite: which program it uses, and the four
 * corner vectors that tell the shader which part of a second frame to sample. No pixels are drawn
 * or read; the tests turn the corner vectors back into a pixel rectangle with mirror flags and
 * compare it with hand-worked numbers. The helpers look frames up by name, so the frames must be
 * cached before any call. A name that is not found leaves the sprite unchanged or yields null.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/2d/Sprite.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "framework/SpriteShaders.h"
#include "scene_support.h"

using engine::GLProgram;
using engine::Rect;
using engine::Sprite;
using engine::Vec2;
using engine::Vec4;

namespace {

// The order matters: the mask numbers in the tables index this array, and mask i starts at x = 8 *
// i on the texture.
const char* const kMasks[5] = {"mask_white.png", "mask_hor.png", "mask_ver.png", "mask_ver_hor.png",
                               "mask_all.png"};
// Corner vectors hold fractions of the texture, and these sizes turn them back into pixels.
constexpr float kTextureW = 64.f, kTextureH = 16.f;

// Frames on one 64 x 16 texture: the five 8 x 8 masks side by side from x = 0, an 8 x 8 tile at
// x = 40, and a trimmed mask and tile for the offset arithmetic.
class SpriteShadersTest : public scene_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The shader files are assets of the app.
        engine::FileUtils::getInstance()->setAssetsPath(GAME_ASSETS_DIR);
        texture = scene_test::makeTexture(int(kTextureW), int(kTextureH));
        for (int i = 0; i < 5; ++i) scene_test::cacheFrame(kMasks[i], texture, Rect(i * 8.f, 0, 8, 8));
        scene_test::cacheFrame("tile.png", texture, Rect(40, 0, 8, 8));
        // This rectangle overlaps the strip of masks, which does no harm because only coordinates
        // are compared. Both trimmed frames have non-zero offsets, so leaving an offset out of the
        // arithmetic shows up in the result.
        scene_test::cacheFrame("trim_mask.png", texture, Rect(20, 2, 10, 10), Vec2(1, -2),
                               engine::Size(14, 16));
        scene_test::cacheFrame("trim_tile.png", texture, Rect(50, 0, 6, 4), Vec2(1, 1), engine::Size(10, 8));
        scene_test::cacheFrame("shade.png", texture, Rect(16, 8, 8, 4));
        sprite = Sprite::createWithTexture(texture, Rect(40, 0, 8, 8));
        scene->addChild(sprite);
    }

    // The window the sprite's corner vectors describe, in texture pixels, and how it is mirrored.
    struct Window {
        float x0, y0, x1, y1, z;
        bool flipX, flipY;
    };
    // In the corner vectors x and y are the texture position, z carries the caller's last argument
    // and w stays 0.
    Window window() const {
        const auto& q = sprite->getExpandQuad();
        Window w;
        // Texture y grows downwards, so an unmirrored window has its left corner at the smaller x
        // and its top corner at the smaller y. A swapped pair means mirroring, and min and max
        // below then restore a normal rectangle.
        w.flipX = q.tl.x > q.tr.x;
        w.flipY = q.tl.y > q.bl.y;
        w.x0 = std::min(q.tl.x, q.tr.x) * kTextureW;
        w.x1 = std::max(q.tl.x, q.tr.x) * kTextureW;
        w.y0 = std::min(q.tl.y, q.bl.y) * kTextureH;
        w.y1 = std::max(q.tl.y, q.bl.y) * kTextureH;
        w.z = q.tl.z;
        // The four corners agree with one rectangle.
        EXPECT_FLOAT_EQ(q.tl.x, q.bl.x);
        EXPECT_FLOAT_EQ(q.tr.x, q.br.x);
        EXPECT_FLOAT_EQ(q.tl.y, q.tr.y);
        EXPECT_FLOAT_EQ(q.bl.y, q.br.y);
        for (const Vec4* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
            EXPECT_FLOAT_EQ(v->z, w.z);
            EXPECT_FLOAT_EQ(v->w, 0.f);
        }
        return w;
    }

    engine::Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
};

TEST_F(SpriteShadersTest, SplitShadowOffsets) {
    struct Case {
        Vec2 tile, offset;
    };
    // The rows include (0, -2) and (7, 9), opposite corners of the table. One step past each of
    // its four sides gives a zero offset instead of reading outside it.
    const std::vector<Case> cases = {
        {Vec2(0, -2), Vec2(-11, 18)},
        {Vec2(7, 9), Vec2(11, -18)},
        {Vec2(3, 0), Vec2(-1, 11)},
        {Vec2(4, 4), Vec2(2, -2)},
        {Vec2(6, 8), Vec2(8, -15)},
        {Vec2(1, -1), Vec2(-8, 14)},
        // Outside the board's table.
        {Vec2(8, 0), Vec2(0, 0)},
        {Vec2(-1, 0), Vec2(0, 0)},
        {Vec2(0, 10), Vec2(0, 0)},
        {Vec2(0, -3), Vec2(0, 0)},
    };
    for (const auto& c : cases) {
        const Vec2 got = getSplitShdaowOffset(c.tile);
        EXPECT_EQ(got.x, c.offset.x) << c.tile.x << "," << c.tile.y;
        EXPECT_EQ(got.y, c.offset.y) << c.tile.x << "," << c.tile.y;
    }
}

TEST_F(SpriteShadersTest, NeighboursChooseMaskAndMirroring) {
    struct Case {
        Vec2 tile;
        // A tile asks about the neighbours towards the middle of the board. Columns up to 3 look
        // right and rows up to 3 look down; from 4 on both turn round and the window is mirrored
        // on that axis, which is why (3, 3) and (4, 4) are both listed.
        std::vector<eDir> asked;  // horizontal, vertical, diagonal
        bool flipX, flipY;
    };
    const std::vector<Case> positions = {
        {Vec2(2, 5), {DIR_RIGHT, DIR_UP, DIR_UP_RIGHT}, false, true},
        {Vec2(5, 2), {DIR_LEFT, DIR_DOWN, DIR_DOWN_LEFT}, true, false},
        {Vec2(3, 3), {DIR_RIGHT, DIR_DOWN, DIR_DOWN_RIGHT}, false, false},
        {Vec2(4, 4), {DIR_LEFT, DIR_UP, DIR_UP_LEFT}, true, true},
    };
    struct Fill {
        bool vertical, horizontal, diagonal;
        int mask;  // index into kMasks
    };
    // A vertical neighbour alone picks mask 1 and a horizontal one alone mask 2. The diagonal
    // counts only when both are filled, where it decides between 3 and 4.
    const std::vector<Fill> fills = {
        {false, false, false, 0}, {false, false, true, 0}, {false, true, false, 2}, {false, true, true, 2},
        {true, false, false, 1},  {true, false, true, 1},  {true, true, false, 3},  {true, true, true, 4},
    };
    for (const auto& p : positions) {
        for (const auto& f : fills) {
            SCOPED_TRACE(std::to_string(int(p.tile.x)) + "," + std::to_string(int(p.tile.y)) + " mask " +
                         kMasks[f.mask]);
            std::vector<eDir> asked;
            updateSplitShadow(
                sprite, "tile.png", p.tile,
                [&](const Vec2& at, eDir dir) {
                    EXPECT_EQ(at, p.tile);
                    asked.push_back(dir);
                    // The answer depends on the direction asked, not on the order of the calls;
                    // that order is checked separately below.
                    if (dir == p.asked[0]) return f.horizontal;
                    if (dir == p.asked[1]) return f.vertical;
                    return f.diagonal;
                },
                2);
            // All three neighbours are asked about for every fill, even where the diagonal cannot
            // change the mask.
            EXPECT_EQ(asked, p.asked);
            // Equal untrimmed frames: the mask rectangle moved by -dx (+dx mirrored) and +dy
            // (-dy mirrored) in texture y.
            const Vec2 d = getSplitShdaowOffset(p.tile);
            const Window w = window();
            // For tile (4, 4) the offset is (2, -2) and both axes are mirrored, so mask 3 gives x0
            // = 24 + 2 = 26 and y0 = 2.
            EXPECT_FLOAT_EQ(w.x0, f.mask * 8.f + (p.flipX ? d.x : -d.x));
            EXPECT_FLOAT_EQ(w.y0, p.flipY ? -d.y : d.y);
            EXPECT_FLOAT_EQ(w.x1 - w.x0, 8.f);
            EXPECT_FLOAT_EQ(w.y1 - w.y0, 8.f);
            EXPECT_EQ(w.flipX, p.flipX);
            EXPECT_EQ(w.flipY, p.flipY);
            EXPECT_FLOAT_EQ(w.z, 2.f);
        }
    }
    EXPECT_EQ(sprite->getGLProgram(), getSplitShadowProgram(0));
}

TEST_F(SpriteShadersTest, TrimmedFramesCentreTheWindowOnTheUntrimmedMask) {
    struct Case {
        bool flipX, flipY;
        float x0, y0;
    };
    // Mask rect (20, 2, 10, 10) offset (1, -2); tile 6 x 4 offset (1, 1); tile (0, -2): d = (-11, 18).
    // x0 = (20 + 5 - 1) - (3 - 1) + 11 = 33, y0 = (2 + 5 - 2) - (2 + 1) + 18 = 20; mirrored inside
    // the mask rectangle: x0 = 20 + 4 - 13 = 11, y0 = 2 + 6 - 18 = -10.
    const std::vector<Case> cases = {
        {false, false, 33, 20}, {true, false, 11, 20}, {false, true, 33, -10}, {true, true, 11, -10}};
    // In the mirrored sums, 4 and 6 are the space left when the 6 x 4 tile lies in the 10 x 10
    // mask. The window is not clamped: 33 lies right of the mask, which ends at 30, and -10 lies
    // above the texture.
    for (const auto& c : cases) {
        dealTileSplitShadow(sprite, "trim_tile.png", Vec2(0, -2), "trim_mask.png", c.flipX, c.flipY, 1);
        const Window w = window();
        EXPECT_FLOAT_EQ(w.x0, c.x0) << c.flipX << c.flipY;
        EXPECT_FLOAT_EQ(w.y0, c.y0) << c.flipX << c.flipY;
        EXPECT_FLOAT_EQ(w.x1 - w.x0, 6.f);
        EXPECT_FLOAT_EQ(w.y1 - w.y0, 4.f);
        EXPECT_EQ(w.flipX, c.flipX);
        EXPECT_EQ(w.flipY, c.flipY);
        EXPECT_FLOAT_EQ(w.z, 1.f);
    }
}

TEST_F(SpriteShadersTest, MissingFramesLeaveTheSpriteAlone) {
    // Each call below lacks one frame, so the program and the corner vectors must stay as they
    // were on a sprite just made.
    GLProgram* before = sprite->getGLProgram();
    dealTileSplitShadow(sprite, "tile.png", Vec2(0, 0), "no_mask.png", false, false, 0);
    dealTileSplitShadow(sprite, "no_tile.png", Vec2(0, 0), "mask_all.png", false, false, 0);
    dealSpriteLinearBurn(sprite, "no_shade.png", 1.f);
    EXPECT_EQ(sprite->getGLProgram(), before);
    const auto& q = sprite->getExpandQuad();
    EXPECT_FLOAT_EQ(q.br.x + q.br.y + q.br.z + q.tl.x + q.tl.y, 0.f);
}

TEST_F(SpriteShadersTest, LinearBurnPointsAtTheFrame) {
    // The 0 comes after 0.5 to show that the strength is overwritten and that 0 still writes the
    // full window.
    for (float strength : {0.5f, 0.f}) {
        dealSpriteLinearBurn(sprite, "shade.png", strength);
        const Window w = window();
        EXPECT_FLOAT_EQ(w.x0, 16.f);
        EXPECT_FLOAT_EQ(w.y0, 8.f);
        EXPECT_FLOAT_EQ(w.x1, 24.f);
        EXPECT_FLOAT_EQ(w.y1, 12.f);
        EXPECT_FALSE(w.flipX || w.flipY);
        EXPECT_FLOAT_EQ(w.z, strength);
    }
    GLProgram* program = getLinearBurnProgram();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(sprite->getGLProgram(), program);

    // One program for every sprite; the shared vertex shader reads the sprite's corner vector.
    Sprite* other = Sprite::createWithTexture(texture, Rect(0, 0, 8, 8));
    dealSpriteLinearBurn(other, "shade.png", 1.f);
    EXPECT_EQ(other->getGLProgram(), program);
    for (GLProgram* p : {program, getSplitShadowProgram(0), getSplitShadowProgram(1)}) {
        ASSERT_NE(p, nullptr);
        // The attribute must sit at the same fixed location in every program, because that is
        // where the sprite supplies its corner vectors.
        EXPECT_EQ(p->getAttribLocation(GLProgram::ATTRIBUTE_NAME_EXPAND), GLProgram::VERTEX_ATTRIB_EXPAND);
    }
    // The same index returns the same program object, 0 and 1 are different programs, and an index
    // past them gives null.
    EXPECT_EQ(getSplitShadowProgram(0), getSplitShadowProgram(0));
    EXPECT_NE(getSplitShadowProgram(0), getSplitShadowProgram(1));
    EXPECT_EQ(getSplitShadowProgram(2), nullptr);
}

TEST_F(SpriteShadersTest, GreyAndClipStates) {
    engine::GLProgramState* grey1 = createGreyGLProgramState();
    engine::GLProgramState* grey2 = createGreyGLProgramState();
    ASSERT_NE(grey1, nullptr);
    ASSERT_NE(grey2, nullptr);
    // Unlike the shared programs above, this one is built anew per call, so a caller wanting one
    // program for many sprites has to keep the state.
    EXPECT_NE(grey1->getGLProgram(), grey2->getGLProgram());  // a new program each call
    const std::string& source = grey1->getGLProgram()->getFragmentShaderSource();
    // Matches the exact text, so even a change of spacing in the shader source fails here.
    EXPECT_NE(source.find("0.7126 * col.r + 0.0152 * col.g + 0.2722 * col.b"), std::string::npos);

    engine::GLProgramState* clip = createClipGLProgramState("mask_all.png");
    ASSERT_NE(clip, nullptr);
    const engine::UniformValue* mask = clip->getUniformValue("u_texture");
    ASSERT_NE(mask, nullptr);
    // The uniform holds the whole texture on which the mask frame lies, not a cut-out of the
    // frame.
    EXPECT_EQ(mask->getTexture(), texture);
    EXPECT_EQ(createClipGLProgramState("no_mask.png"), nullptr);
}

}  // namespace
