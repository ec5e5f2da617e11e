/*
 * Checks a sprite's quad, colours, blending, shader program and expand vectors, first alone and
 * then inside a batch node. Pictures of known size become textures, sprites are built on them, and
 * the resulting corners are compared with numbers worked out by hand. Positions grow upwards from
 * the bottom-left corner while texture v grows downwards, so bottom corners carry the larger v. A
 * single sprite's quad is read straight after its setters, whereas the batch's arrays are read
 * after a frame has been run.
 */
#include <gtest/gtest.h>

#include <string>

#include "drawables_support.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

using engine::BlendFunc;
using engine::Color3B;
using engine::Color4B;
using engine::ExpandQuad;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::SpriteBatchNode;
using engine::SpriteFrame;
using engine::Tex2F;
using engine::Texture2D;
using engine::TextureCache;
using engine::V3F_C4B_T2F_Quad;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// A failed EXPECT does not end the test, so one run reports each wrong corner by its label. The
// comparison allows gtest's few-ULP float tolerance.
void expectTex(const Tex2F& actual, float u, float v, const char* corner) {
    EXPECT_FLOAT_EQ(actual.u, u) << corner;
    EXPECT_FLOAT_EQ(actual.v, v) << corner;
}

void expectPos(const Vec3& actual, float x, float y, const char* corner) {
    EXPECT_FLOAT_EQ(actual.x, x) << corner;
    EXPECT_FLOAT_EQ(actual.y, y) << corner;
}

class SpriteTest : public drawables_test::DrawablesTest {
protected:
    // Both sides are powers of two, so texel positions divided by them are exact floats, such as
    // 64 / 256 = 0.25. The cache holds the texture, and callers do not release it.
    Texture2D* texture256x128() {
        return TextureCache::getInstance()->addImage(picture("atlas.png", 256, 128));
    }
};

// The default anchor is the middle, yet the quad is in the sprite's own space, so its bottom-left
// corner stays at (0, 0).
TEST_F(SpriteTest, WholePictureQuad) {
    Sprite* sprite = Sprite::create(picture("pic.png", 40, 20));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(40, 20));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const V3F_C4B_T2F_Quad& q = sprite->getQuad();
    expectPos(q.bl.vertices, 0, 0, "bl");
    expectPos(q.br.vertices, 40, 0, "br");
    expectPos(q.tl.vertices, 0, 20, "tl");
    expectPos(q.tr.vertices, 40, 20, "tr");
    expectTex(q.bl.texCoords, 0, 1, "bl");
    expectTex(q.br.texCoords, 1, 1, "br");
    expectTex(q.tl.texCoords, 0, 0, "tl");
    expectTex(q.tr.texCoords, 1, 0, "tr");
    EXPECT_EQ(q.tl.colors, Color4B(255, 255, 255, 255));
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
}

// A frame stored rotated in the texture at (10, 20), 30 x 40 upright, trimmed out of 50 x 60 with
// its centre moved by (3, -2).
TEST_F(SpriteTest, RotatedTrimmedFrameQuadUnderEachFlip) {
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture256x128(), Rect(10, 20, 30, 40), true,
                                                        Vec2(3, -2), Size(50, 60));
    // Rotated storage swaps the sides in the texture: the 30 x 40 frame covers 40 texels across
    // and 30 down, so u runs from 10 to 50 and v from 20 to 50.
    const float l = 10.f / 256, r = 50.f / 256, t = 20.f / 128, b = 50.f / 128;
    struct Case {
        bool flipX, flipY;
        float x1, y1;  // bottom-left vertex; the quad is 30 x 40
        Tex2F bl, br, tl, tr;
    };
    // Unflipped, the left margin is (50 - 30) / 2 + 3 = 13 and the bottom one (60 - 40) / 2 - 2 =
    // 8. A flip negates the offset on its axis, giving 10 - 3 = 7 or 10 + 2 = 12. Because of the
    // rotation, moving right across the sprite changes v and moving up changes u, so flipX swaps t
    // with b and flipY swaps l with r.
    const Case cases[] = {
        {false, false, 13, 8, {l, t}, {l, b}, {r, t}, {r, b}},
        {true, false, 7, 8, {l, b}, {l, t}, {r, b}, {r, t}},
        {false, true, 13, 12, {r, t}, {r, b}, {l, t}, {l, b}},
        {true, true, 7, 12, {r, b}, {r, t}, {l, b}, {l, t}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        Sprite* sprite = Sprite::createWithSpriteFrame(frame);
        ASSERT_NE(sprite, nullptr);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        EXPECT_EQ(sprite->getContentSize(), Size(50, 60));
        EXPECT_TRUE(sprite->isTextureRectRotated());
        const V3F_C4B_T2F_Quad& q = sprite->getQuad();
        expectPos(q.bl.vertices, c.x1, c.y1, "bl");
        expectPos(q.br.vertices, c.x1 + 30, c.y1, "br");
        expectPos(q.tl.vertices, c.x1, c.y1 + 40, "tl");
        expectPos(q.tr.vertices, c.x1 + 30, c.y1 + 40, "tr");
        expectTex(q.bl.texCoords, c.bl.u, c.bl.v, "bl");
        expectTex(q.br.texCoords, c.br.u, c.br.v, "br");
        expectTex(q.tl.texCoords, c.tl.u, c.tl.v, "tl");
        expectTex(q.tr.texCoords, c.tr.u, c.tr.v, "tr");
    }
}

TEST_F(SpriteTest, FlippingTwiceRestoresTheQuad) {
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture256x128(), Rect(10, 20, 30, 40), true,
                                                        Vec2(3, -2), Size(50, 60));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    // Copied by value, so that the later flips cannot change the values compared against.
    const V3F_C4B_T2F_Quad before = sprite->getQuad();
    sprite->setFlippedX(true);
    sprite->setFlippedY(true);
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    const V3F_C4B_T2F_Quad& after = sprite->getQuad();
    EXPECT_EQ(after.bl.vertices, before.bl.vertices);
    EXPECT_EQ(after.tr.vertices, before.tr.vertices);
    EXPECT_EQ(after.bl.texCoords, before.bl.texCoords);
    EXPECT_EQ(after.tr.texCoords, before.tr.texCoords);
}

TEST_F(SpriteTest, WorldQuadFollowsTheNodeTransform) {
    Sprite* sprite = Sprite::create(picture("pic.png", 40, 20));
    scene->addChild(sprite);
    sprite->setPosition(100, 200);
    sprite->setScale(2.f);
    // The 40 x 20 sprite doubles to 80 x 40 around its centred anchor at (100, 200), so it spans
    // 60 to 140 across and 180 to 220 up.
    const V3F_C4B_T2F_Quad q = sprite->getWorldQuad();
    expectPos(q.bl.vertices, 60, 180, "bl");
    expectPos(q.tr.vertices, 140, 220, "tr");
}

TEST_F(SpriteTest, TextureRectAndFrameSwitching) {
    Texture2D* texture = texture256x128();
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(64, 32, 16, 8));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(16, 8));
    expectTex(sprite->getQuad().tl.texCoords, 64.f / 256, 32.f / 128, "tl");
    expectTex(sprite->getQuad().br.texCoords, 80.f / 256, 40.f / 128, "br");

    sprite->setTextureRect(Rect(0, 0, 128, 64));
    EXPECT_EQ(sprite->getContentSize(), Size(128, 64));
    expectTex(sprite->getQuad().br.texCoords, 0.5f, 0.5f, "br");

    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8), false, Vec2(1, 1), Size(12, 12));
    sprite->setSpriteFrame(frame);
    EXPECT_EQ(sprite->getSpriteFrame(), frame);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    // The 8 x 8 rect is centred in 12 x 12 and then moved by (1, 1): (12 - 8) / 2 + 1 = 3 on both
    // axes.
    expectPos(sprite->getQuad().bl.vertices, 3, 3, "bl");

    Texture2D* other = TextureCache::getInstance()->addImage(picture("other.png", 8, 8));
    sprite->setTexture(other);
    EXPECT_EQ(sprite->getTexture(), other);
    EXPECT_FALSE(sprite->isFrameDisplayed(frame));
}

TEST_F(SpriteTest, BlendAndOpacityModifiesRgbFollowTheTexture) {
    Sprite* sprite = Sprite::create(picture("pic.png", 4, 4));
    ASSERT_TRUE(sprite->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(sprite->isOpacityModifyRGB());

    sprite->setColor(Color3B(200, 100, 50));
    sprite->setOpacity(128);
    // With premultiplied alpha the colour is scaled by the opacity before it reaches the vertices:
    // 200 * 128 / 255 = 100.4, stored as 100, and likewise 50 and 25.
    EXPECT_EQ(sprite->getQuad().bl.colors, Color4B(100, 50, 25, 128));
    // Switching the mode has to rewrite the vertex colours by itself, as no setColor or setOpacity
    // call follows.
    sprite->setOpacityModifyRGB(false);
    EXPECT_EQ(sprite->getQuad().tr.colors, Color4B(200, 100, 50, 128));

    Texture2D* straight = TextureCache::getInstance()->addImage(picture("straight.png", 4, 4));
    // The flag is changed before the sprite is created, because the blend function and opacity
    // mode are checked as creation leaves them.
    straight->setPremultipliedAlpha(false);
    Sprite* plain = Sprite::createWithTexture(straight);
    EXPECT_EQ(plain->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(plain->isOpacityModifyRGB());

    for (const BlendFunc& f :
         {BlendFunc{GL_ONE, GL_ZERO}, BlendFunc{GL_ONE, GL_ONE}, BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
          BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}}) {
        sprite->setBlendFunc(f);
        EXPECT_EQ(sprite->getBlendFunc(), f);
    }
}

TEST_F(SpriteTest, ParentOpacityCascadesIntoTheVertexColours) {
    auto* parent = engine::Node::create();
    parent->setCascadeOpacityEnabled(true);
    Sprite* sprite = Sprite::create(picture("pic.png", 4, 4));
    parent->addChild(sprite);
    parent->setOpacity(0);
    // The sprite's own opacity is untouched; the parent's 0 scales it to 0. Red, green and blue
    // drop to 0 as well because this texture is premultiplied.
    EXPECT_EQ(sprite->getQuad().tl.colors, Color4B(0, 0, 0, 0));
}

TEST_F(SpriteTest, UsesTheStandardProgramUntilGivenAnother) {
    Sprite* sprite = Sprite::create(picture("pic.png", 4, 4));
    ASSERT_NE(sprite->getGLProgramState(), nullptr);
    engine::GLProgramState* standard = engine::GLProgramState::getOrCreateWithGLProgramName(
        engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    EXPECT_EQ(sprite->getGLProgram(), standard->getGLProgram());

    engine::GLProgram* own = engine::GLProgram::createWithByteArrays(
        "attribute vec4 a_position; void main() { gl_Position = a_position; }",
        "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(own, nullptr);
    auto* state = engine::GLProgramState::create(own);
    sprite->setGLProgramState(state);
    // A texture change must leave a program state that was set by hand in place.
    sprite->setTexture(TextureCache::getInstance()->addImage(picture("b.png", 4, 4)));
    EXPECT_EQ(sprite->getGLProgramState(), state);
}

// The extra corner vectors: start and end of a window in normalised texture coordinates.
TEST_F(SpriteTest, ExpandVectorsFromARect) {
    const Vec2 s(0.1f, 0.2f), e(0.6f, 0.9f);
    // Each corner holds u, v, the last argument of updateExpandVecWithRect, and 0. s.y is the top
    // edge because v grows downwards.
    const Vec4 TL(s.x, s.y, 2, 0), BL(s.x, e.y, 2, 0), TR(e.x, s.y, 2, 0), BR(e.x, e.y, 2, 0);
    struct Case {
        bool flipX, flipY;
        Vec4 tl, bl, tr, br;
    };
    // flipX exchanges left and right corners, flipY top and bottom, and both together exchange the
    // diagonals: tl then gets BR, (0.6, 0.9, 2, 0).
    const Case cases[] = {
        {false, false, TL, BL, TR, BR},
        {true, false, TR, BR, TL, BL},
        {false, true, BL, TL, BR, TR},
        {true, true, BR, TR, BL, TL},
    };
    // One sprite serves all four cases, so each update must replace the former vectors instead of
    // flipping them again.
    Sprite* sprite = Sprite::create(picture("pic.png", 4, 4));
    EXPECT_EQ(sprite->getExpandQuad().tl, Vec4());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        sprite->updateExpandVecWithRect(s, e, c.flipX, c.flipY, 2.f);
        const ExpandQuad& q = sprite->getExpandQuad();
        EXPECT_EQ(q.tl, c.tl);
        EXPECT_EQ(q.bl, c.bl);
        EXPECT_EQ(q.tr, c.tr);
        EXPECT_EQ(q.br, c.br);
    }
}

TEST_F(SpriteTest, BatchTakesQuadsAndExpandVectorsInItsSpace) {
    Texture2D* texture = texture256x128();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    ASSERT_NE(batch, nullptr);
    scene->addChild(batch);
    batch->setPosition(500, 500);  // the batch's own transform is not in its quads

    Sprite* a = Sprite::createWithTexture(texture, Rect(0, 0, 10, 10));
    Sprite* b = Sprite::createWithTexture(texture, Rect(10, 0, 20, 10));
    a->setPosition(100, 50);
    b->setPosition(0, 0);
    b->setRotation(90);
    // Added in the reverse of their z order, so the atlas indices checked below can't come from
    // insertion order.
    batch->addChild(a, 1);
    batch->addChild(b, 0);
    EXPECT_EQ(a->getBatchNode(), batch);

    // A sprite on another texture is refused.
    Sprite* stranger = Sprite::create(picture("other.png", 4, 4));
    batch->addChild(stranger);
    EXPECT_EQ(stranger->getParent(), nullptr);

    a->updateExpandVecWithRect(Vec2(0.25f, 0.5f), Vec2(0.75f, 1.f), false, false, 1.f);
    frames(1);
    ASSERT_EQ(batch->getTotalQuads(), 2);
    // Drawing order by z: b first.
    EXPECT_EQ(b->getAtlasIndex(), 0);
    EXPECT_EQ(a->getAtlasIndex(), 1);
    const V3F_C4B_T2F_Quad& qa = batch->getQuads()[1];
    // a is 10 x 10 and centred on (100, 50). Had the batch's position been included, this corner
    // would be at (595, 545).
    expectPos(qa.bl.vertices, 95, 45, "a bl");
    expectPos(qa.tr.vertices, 105, 55, "a tr");
    EXPECT_EQ(batch->getExpandQuads()[1].tl, Vec4(0.25f, 0.5f, 1, 0));
    EXPECT_EQ(batch->getExpandQuads()[1].br, Vec4(0.75f, 1.f, 1, 0));
    // b: 20 x 10 turned 90 degrees clockwise about its centre at the origin.
    const V3F_C4B_T2F_Quad& qb = batch->getQuads()[0];
    // Relative to the centre the bottom-left corner is (-10, -5). A clockwise quarter turn maps
    // (x, y) to (y, -x), giving (-5, 10). The tolerance absorbs the rounding of the rotation.
    EXPECT_NEAR(qb.bl.vertices.x, -5, 1e-4);
    EXPECT_NEAR(qb.bl.vertices.y, 10, 1e-4);
    EXPECT_NEAR(qb.tr.vertices.x, 5, 1e-4);
    EXPECT_NEAR(qb.tr.vertices.y, -10, 1e-4);

    // A later change is seen by the next draw.
    a->updateExpandVecWithRect(Vec2(0, 0), Vec2(1, 1), true, false, 3.f);
    // A hidden sprite keeps its slot, with its corners collapsed to (0, 0), while its expand
    // vectors are still refreshed. With flipX, tl takes the right edge, so its u is 1.
    a->setVisible(false);
    frames(1);
    EXPECT_EQ(batch->getExpandQuads()[1].tl, Vec4(1, 0, 3, 0));
    expectPos(batch->getQuads()[1].tr.vertices, 0, 0, "hidden");

    // The extra reference keeps the sprite alive once the batch lets go of it, so that
    // getBatchNode can still be called.
    a->retain();
    batch->removeChild(a, true);
    EXPECT_EQ(a->getBatchNode(), nullptr);
    EXPECT_EQ(batch->getTotalQuads(), 1);
    a->release();
}

}  // namespace
