/*
 * Drives LumoParticleSystemQuad with JSON documents built in memory and compares its particle
 * data, frame records, quads and vertex buffer with values worked out by hand. document() supplies
 * the basic emitter keys and law() the curve tables; a test then emits directly with
 * addParticles() or lets time do it. Calling update() steps one system alone, while frames() runs
 * the Director's main loop and so reaches only systems added to the scene. The fixture resets the
 * Director, caches and particle switches around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "engine/2d/Node.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/EventDispatcher.h"
#include "engine/particle/ParticleRandom.h"
#include "framework/LumoParticleSystemQuad.h"
#include "json11/json11.hpp"

using engine::EngineConfig;
using engine::Vec2;
using json11::Json;
using particle_test::makeTexture;

namespace {

// A still, endless emitter of `total` particles living `life` seconds, plus the extra keys.
std::string document(int total, double life, const Json::object& extra = {}) {
    Json::object doc{{"maxParticles", total}, {"particleLifespan", life}, {"duration", -1}};
    // Extra keys are assigned after the defaults, so a key that repeats one of those three
    // replaces its value.
    for (const auto& kv : extra) doc[kv.first] = kv.second;
    return Json(doc).dump();
}

// 101 entries: f(percent).
template <typename F>
Json law(F f) {
    Json::array values;
    // The bound is inclusive because percent 100, the end of life, is looked up as well as percent
    // 0.
    for (int i = 0; i <= 100; ++i) values.push_back(f(i));
    return values;
}

class LumoParticleTest : public particle_test::ParticleFixture {};

// 20 particles over 2 s would be 10 a second, and 85 % of that is 8.5. Only whole particles are
// emitted and the fraction is carried over: the running totals 2.125, 4.25, 6.375 and 8.5 give 2,
// 4, 6 and 8. Nothing expires, as four frames cover 1 s of a 2 s life.
TEST_F(LumoParticleTest, ConfiguredRateIsEightyFivePercentOfTotalOverLifeAndEmissionAccumulates) {
    LumoParticleSystemQuad* system = LumoParticleSystemQuad::createWithJsonString(document(20, 2.0));
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 8.5f);
    scene->addChild(system);
    // 2.125 particles a frame.
    const int expected[] = {2, 4, 6, 8};
    for (int count : expected) {
        frames(1, 0.25f);
        EXPECT_EQ(system->getParticleCount(), count);
    }
}

// Creation applies the 85 % factor, but a later setTotalParticles(40) works out 40 / 2 s = 20 a
// second without it. With the switch on, the 8.5 found at creation stays.
TEST_F(LumoParticleTest, SettingTheTotalUsesTotalOverLifeUnlessTheKeepRateSwitchIsOn) {
    struct Case {
        bool keepRate;
        float rate;
    } cases[] = {{false, 40.f / 2.f}, {true, 8.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepRate);
        EngineConfig::setCCBParticleUseEmitrate(c.keepRate);
        LumoParticleSystemQuad* system = LumoParticleSystemQuad::createWithJsonString(document(20, 2.0));
        system->setTotalParticles(40);
        EXPECT_FLOAT_EQ(system->getEmissionRate(), c.rate);
        // The extra arrays grew with the total: a full system updates safely.
        system->setEmissionRate(1000.f);
        // 1000 a second for 0.1 s asks for 100 particles, so the update fills all 40 slots and
        // writes beyond the 20 the system was created with.
        system->update(0.1f);
        EXPECT_EQ(system->getParticleCount(), 40);
        EXPECT_GE(system->getExpansion().capacity, 40);
    }
}

// The counter holds seconds of emission still owed: at 8 a second a particle costs 0.125 s, so a
// 0.25 s frame pays for 2. It is not cleared when there is no room, hence the burst once the
// system empties. Had it stood still while full, the last frame would emit 2 instead of 4.
TEST_F(LumoParticleTest, EmissionCounterKeepsGrowingWhileTheSystemIsFull) {
    LumoParticleSystemQuad* system = LumoParticleSystemQuad::createWithJsonString(document(4, 100.0));
    system->setEmissionRate(8.f);
    scene->addChild(system);
    frames(2, 0.25f);  // 2 + 2: full
    ASSERT_EQ(system->getParticleCount(), 4);
    frames(2, 0.25f);  // counter 0.5 while full
    // The reset ends the particles' lives, but the next update is what removes them. That update
    // still sees a full system when it emits, so its frame finishes with no particles at all.
    system->resetSystem();
    frames(1, 0.25f);  // all end; counter 0.75
    EXPECT_EQ(system->getParticleCount(), 0);
    frames(1, 0.25f);  // counter 1.0: 8 wanted, room for 4
    EXPECT_EQ(system->getParticleCount(), 4);
}

// The expected values replay the generator: one rand() value seeds it, and the draws are used in
// the order life, start frame, x, y, z, z speed. Adding, dropping or moving a draw in the emission
// code shifts the ones after it, so this list has to follow the same order.
TEST_F(LumoParticleTest, EmissionDrawsFollowTheGeneratorSeededFromRand) {
    LumoParticleSystemQuad* system =
        LumoParticleSystemQuad::createWithJsonString(document(5, 2.0,
                                                              {{"particleLifespanVariance", 1},
                                                               {"sourcePositionVariancex", 10},
                                                               {"sourcePositionVariancey", 20},
                                                               {"sourcePositionVariancez", 3},
                                                               {"maxSpeendZOffset", 4}}));
    engine::Texture2D* texture = makeTexture(8, 8);
    // Each call appends a frame record even though the texture is the same, which gives the random
    // start frame four values to pick from.
    for (int i = 0; i < 4; ++i) system->setTexture(texture);
    ASSERT_EQ(system->getFrameCount(), 4);

    std::srand(7);
    engine::ParticleRandom rng(static_cast<uint32_t>(std::rand()));
    const float life = 2.f + rng.next();
    // The sign of the draw is dropped: 0.6 or -0.6 gives int(2.4) = 2. A magnitude of 1 would give
    // 4, one past the last frame, so the result is capped at 3.
    const int frame = std::min(int(4 * std::fabs(rng.next())), 3);
    const float x = 10.f * rng.next();
    const float y = 20.f * rng.next();
    const float z = 3.f * rng.next();
    const float zSpeed = 4.f * rng.next();

    // Seeding again makes the system draw the same rand() value as above. Another rand() call
    // between this line and addParticles() would break the match.
    std::srand(7);
    system->addParticles(1);
    EXPECT_FLOAT_EQ(system->getParticleData().timeToLive[0], life);
    EXPECT_FLOAT_EQ(system->getExpansion().lifeStart[0], life);
    // Age is kept in percent of life, so the rate is percent per second: a life of 2.5 s gains 40
    // a second.
    EXPECT_FLOAT_EQ(system->getExpansion().lifePercentRate[0], 100.f / life);
    EXPECT_EQ(system->getExpansion().frameStart[0], frame);
    EXPECT_FLOAT_EQ(system->getParticleData().posx[0], x);
    EXPECT_FLOAT_EQ(system->getParticleData().posy[0], y);
    EXPECT_FLOAT_EQ(system->getExpansion().z[0], z);
    EXPECT_FLOAT_EQ(system->getExpansion().zSpeed[0], zSpeed);
    texture->release();
}

// A law turns percent of life into percent of the way from the start to the finish value. At 25 %
// the width law gives 6.25, so 10 + 20 x 0.0625 = 11.25; at 50 % it gives 25, so 15. The alpha law
// jumps at entry 50, taking alpha from 1 to 0 in one step, and the spin law runs backwards, giving
// 40 and then 30 degrees.
TEST_F(LumoParticleTest, LawsShapeTheParticleOverItsLife) {
    LumoParticleSystemQuad* system = LumoParticleSystemQuad::createWithJsonString(
        document(1, 1.0,
                 {{"startParticleSizeWidth", 10},
                  {"finishParticleSizeWidth", 30},
                  {"startParticleSizeHeight", 8},
                  {"finishParticleSizeHeight", -1},
                  {"sizeWidthChangeLaw", law([](int p) { return p * p / 100.0; })},
                  {"startColorAlpha", 1},
                  {"finishColorAlpha", 0},
                  {"colorAChangeLaw", law([](int p) { return p < 50 ? 0.0 : 100.0; })},
                  {"rotationStart", 10},
                  {"rotationEnd", 50},
                  {"spinChangeLaw", law([](int p) { return 100.0 - p; })},
                  {"speedXOffset", law([](int) { return 40.0; })}}));
    ASSERT_NE(system, nullptr);
    system->addParticles(1);
    system->update(0.25f);  // 25 % of life
    const auto& e = system->getExpansion();
    EXPECT_FLOAT_EQ(e.width[0], 10.f + 20.f * 6.25f * 0.01f);
    EXPECT_FLOAT_EQ(e.height[0], 8.f);  // -1: the start height stays
    EXPECT_FLOAT_EQ(system->getParticleData().colorA[0], 1.f);
    EXPECT_FLOAT_EQ(system->getParticleData().rotation[0], 10.f + 40.f * 0.75f);
    system->update(0.25f);  // 50 %
    EXPECT_FLOAT_EQ(e.width[0], 10.f + 20.f * 25.f * 0.01f);
    EXPECT_FLOAT_EQ(system->getParticleData().colorA[0], 0.f);
    EXPECT_FLOAT_EQ(system->getParticleData().rotation[0], 10.f + 40.f * 0.5f);
    // This table holds speeds, not shares of a range: 40 units a second for 0.5 s moves the
    // particle by 20.
    EXPECT_FLOAT_EQ(system->getParticleData().posx[0], 40.f * 0.5f);
    system->update(0.75f);  // life over: removed
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(LumoParticleTest, WindAndFramesFollowTheirPhase) {
    engine::Texture2D* texture = makeTexture(8, 8);
    struct Case {
        const char* name;
        Json::object keys;
        float dt;
        std::vector<int> steps;  // frames past the start frame after each step
    } cases[] = {
        // 4 frames a second.
        {"frame rate", {{"frameRate", 4}}, 0.25f, {1, 2, 3, 0}},
        // -1: the 4 frames once over the life: trunc(3 x 25 %), trunc(3 x 50 %), trunc(3 x 75 %).
        {"over the life", {{"frameRate", -1}}, 0.5f, {0, 1, 2}},
        // Absent: the start frame throughout.
        {"still", {}, 0.25f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LumoParticleSystemQuad* system =
            LumoParticleSystemQuad::createWithJsonString(document(1, 2.0, c.keys));
        for (int i = 0; i < 4; ++i) system->setTexture(texture);
        // With a total of 1 this particle leaves no room for emission, so index 0 is the same
        // particle in every step.
        system->addParticles(1);
        const int start = system->getExpansion().frameStart[0];
        // The case spread over the life has only three steps because a fourth would bring the
        // particle to the end of its 2 s life and fail the count check.
        for (int step : c.steps) {
            system->update(c.dt);
            ASSERT_EQ(system->getParticleCount(), 1);
            // Frames wrap around from a random start: start 3 with step 2 shows frame 1.
            EXPECT_EQ(system->getExpansion().frameIndex[0], (start + step) % 4);
        }
    }
    texture->release();

    // Wind: phase advances by 100 per cycle; its table scales the wind acceleration.
    LumoParticleSystemQuad* windy = LumoParticleSystemQuad::createWithJsonString(
        document(10, 100.0, {{"maxWindX", 100}, {"windCycle", 2}, {"windOffset", law([](int p) {
                                                                       return p >= 25 ? 1.0 : 0.0;
                                                                   })}}));
    windy->setEmissionRate(0.001f);  // active, no particle in the first second
    windy->addParticles(1);
    // A cycle of 2 s moves the phase by 50 a second, so 0.25 s gives 12.5, where the table still
    // holds 0.
    windy->update(0.25f);  // phase 12.5: no wind
    EXPECT_FLOAT_EQ(windy->getParticleData().modeA.dirX[0], 0.f);
    windy->update(0.25f);  // phase 25: wind 100
    EXPECT_FLOAT_EQ(windy->getWindPhase(), 25.f);
    // Entry 25 is 1, so the full acceleration of 100 acts for this 0.25 s step and adds 25; the
    // step before added nothing.
    EXPECT_FLOAT_EQ(windy->getParticleData().modeA.dirX[0], 25.f);
}

TEST_F(LumoParticleTest, RotatedTrimmedFrameGivesCornerFactorsAndTurnedTextureCorners) {
    engine::Texture2D* texture = makeTexture(64, 64);
    LumoParticleSystemQuad* system =
        LumoParticleSystemQuad::createWithJsonString(document(1, 10.0,
                                                              {{"positionType", 2},
                                                               {"startParticleSizeWidth", 12},
                                                               {"startParticleSizeHeight", 24},
                                                               {"finishParticleSizeWidth", -1},
                                                               {"finishParticleSizeHeight", -1},
                                                               {"rotationStart", 90},
                                                               {"rotationEnd", -1}}));
    // A 8 x 16 part, stored turned at (10, 20), of a 12 x 24 picture, its centre at (1, -2).
    engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(
        texture, engine::Rect(10, 20, 8, 16), true, Vec2(1, -2), engine::Size(12, 24));
    system->addSpriteFrame(frame);
    ASSERT_EQ(system->getFrameCount(), 1);
    // Each factor is the distance from the picture's centre to an edge of the part, divided by
    // half the picture's size. With the centre shifted by (1, -2): left (4 - 1) / 6, right (4 + 1)
    // / 6, bottom (8 + 2) / 12, top (8 - 2) / 12.
    const auto& f = system->getFrameRecord(0);
    EXPECT_FLOAT_EQ(f.left, 0.5f);
    EXPECT_FLOAT_EQ(f.right, 5.f / 6.f);
    EXPECT_FLOAT_EQ(f.bottom, 5.f / 6.f);
    EXPECT_FLOAT_EQ(f.top, 0.5f);
    // Stored turned, the 8 x 16 part covers x 10 to 26 and y 20 to 28 of the texture. Going left
    // to right in the picture therefore moves along texture y, and bottom to top along texture x.
    EXPECT_EQ(f.bl, engine::Tex2F(10 / 64.f, 20 / 64.f));
    EXPECT_EQ(f.br, engine::Tex2F(10 / 64.f, 28 / 64.f));
    EXPECT_EQ(f.tl, engine::Tex2F(26 / 64.f, 20 / 64.f));
    EXPECT_EQ(f.tr, engine::Tex2F(26 / 64.f, 28 / 64.f));

    system->setSourcePosition(Vec2(100, 50));
    system->addParticles(1);
    // A step of no time builds the quads without ageing or moving the particle.
    system->update(0.f);
    // Box x from -3 to 5, y from -10 to 6, turned 90 degrees clockwise about (100, 50).
    const auto& q = system->getQuads()[0];
    // The turn sends an offset (x, y) to (y, -x): bottom left (-3, -10) becomes (-10, 3), which
    // lands at (90, 53).
    struct Corner {
        const engine::V3F_C4B_T2F& vertex;
        float x, y;
    } corners[] = {{q.bl, 90, 53}, {q.br, 90, 45}, {q.tr, 106, 45}, {q.tl, 106, 53}};
    for (const Corner& c : corners) {
        EXPECT_NEAR(c.vertex.vertices.x, c.x, 1e-4f);
        EXPECT_NEAR(c.vertex.vertices.y, c.y, 1e-4f);
    }
    EXPECT_EQ(q.tr.texCoords, f.tr);

    // Trimmed to half its width, centred: factors 0.5, 0.5, 1, 1.
    system->setTextureWithRect(texture, engine::Rect(0, 0, 6, 24), false, Vec2::ZERO, engine::Size(12, 24));
    // The second frame goes into record 1, after the sprite frame. Its part reaches 3 of 6 to each
    // side and 12 of 12 up and down.
    const auto& half = system->getFrameRecord(1);
    EXPECT_FLOAT_EQ(half.left, 0.5f);
    EXPECT_FLOAT_EQ(half.right, 0.5f);
    EXPECT_FLOAT_EQ(half.bottom, 1.f);
    EXPECT_FLOAT_EQ(half.top, 1.f);
    texture->release();
}

// Green works out at 50.2 and is cut to 50. Red stays at 200 although alpha is 0.5, so for this
// texture the colour is not multiplied by the particle's alpha.
TEST_F(LumoParticleTest, QuadColourCombinesParticleNodeColourAndOpacity) {
    engine::Texture2D* texture = makeTexture(4, 4, false);
    LumoParticleSystemQuad* system =
        LumoParticleSystemQuad::createWithJsonString(document(1, 10.0,
                                                              {{"startColorRed", 1},
                                                               {"startColorGreen", 0.5},
                                                               {"startColorAlpha", 0.5},
                                                               {"finishColorRed", 1},
                                                               {"finishColorGreen", 0.5},
                                                               {"finishColorAlpha", 0.5}}));
    system->setTexture(texture);
    system->setColor(engine::Color3B(255, 128, 0));
    system->setOpacity(200);
    system->addParticles(1);
    system->update(0.f);
    // R = 1 * 255 * 255/255 * 200/255, G = 0.5 * 255 * 128/255 * 200/255, A = 0.5 * 255 * 200/255.
    EXPECT_EQ(system->getQuads()[0].bl.colors, engine::Color4B(200, 50, 0, 100));
    texture->release();
}

TEST_F(LumoParticleTest, HiddenSystemRebuildsQuadsButUploadsOnlyWhenVisible) {
    engine::Texture2D* texture = makeTexture(4, 4);
    LumoParticleSystemQuad* system =
        LumoParticleSystemQuad::createWithJsonString(document(2, 10.0,
                                                              {{"startParticleSizeWidth", 4},
                                                               {"startParticleSizeHeight", 4},
                                                               {"finishParticleSizeWidth", -1},
                                                               {"finishParticleSizeHeight", -1}}));
    system->setTexture(texture);
    system->setSourcePosition(Vec2(7, 0));
    system->addParticles(1);
    system->setVisible(false);
    system->update(0.f);
    // The right edge is the source x plus half the width, 7 + 4 / 2 = 9. The quads already hold
    // it, while the vertex buffer keeps 0 until an update runs with the system visible.
    EXPECT_FLOAT_EQ(system->getQuads()[0].tr.vertices.x, 9.f);
    EXPECT_FLOAT_EQ(system->getVertexBuffer()[0].tr.vertices.x, 0.f);
    system->setVisible(true);
    system->update(0.f);
    EXPECT_FLOAT_EQ(system->getVertexBuffer()[0].tr.vertices.x, 9.f);

    // Growing the total with a texture set adds a whole-texture frame.
    const int framesBefore = system->getFrameCount();
    system->setTotalParticles(3);
    EXPECT_EQ(system->getFrameCount(), framesBefore + 1);
    // Six indices for each quad, so 3 particles need 18.
    EXPECT_EQ(system->getIndices().size(), 18u);
    texture->release();
}

TEST_F(LumoParticleTest, RendererRecreationGivesNewGLNames) {
    LumoParticleSystemQuad* system = LumoParticleSystemQuad::createWithJsonString(document(2, 1.0));
    scene->addChild(system);
    const engine::GLuint before = system->getVertexBufferName();
    ASSERT_NE(before, 0u);
    // The event is sent by hand, and the old name has to be read before it, since the system
    // replaces its buffer in response.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        LumoParticleSystemQuad::EVENT_RENDERER_RECREATED);
    EXPECT_NE(system->getVertexBufferName(), 0u);
    EXPECT_NE(system->getVertexBufferName(), before);
}

// --- malformed documents -----------------------------------------------------------------------

TEST_F(LumoParticleTest, MalformedDocumentsGiveNullOrASafeSystem) {
    // Unparsable text, a negative total and an absent file each give null. The odd values in the
    // table further down are accepted instead, and have to survive running.
    EXPECT_EQ(LumoParticleSystemQuad::createWithJsonString("{not json"), nullptr);
    EXPECT_EQ(LumoParticleSystemQuad::createWithJsonString(document(-5, 1.0)), nullptr);
    EXPECT_EQ(LumoParticleSystemQuad::createWithJsonFile("missing.json"), nullptr);

    engine::Texture2D* texture = makeTexture(4, 4);
    struct Case {
        const char* name;
        int total;
        double life;
        Json::object keys;
        int frames;  // frames registered
    } cases[] = {
        {"short tables",
         5,
         1.0,
         {{"sizeWidthChangeLaw", Json::array{0, 50}},
          {"colorAChangeLaw", Json::array{}},
          {"speedXOffset", Json::array{1}},
          {"spinChangeLaw", Json::array{"x", 2}},
          {"windOffset", Json::array{1, 2}},
          {"maxWindX", 5},
          {"windCycle", 0.1}},
         1},
        {"wind cycle 0",
         5,
         1.0,
         {{"windCycle", 0}, {"maxWindX", 5}, {"windOffset", law([](int) { return 1.0; })}},
         1},
        {"negative wind cycle", 5, 1.0, {{"windCycle", -3}, {"windOffset", law([](int) { return 1.0; })}}, 1},
        {"no frames", 5, 1.0, {{"frameRate", 3}}, 0},
        {"no frames over the life", 5, 1.0, {{"frameRate", -1}}, 0},
        {"frame rate below -1", 5, 1.0, {{"frameRate", -7}}, 3},
        {"huge frame rate", 5, 1.0, {{"frameRate", 2000000000}}, 3},
        {"life 0", 5, 0.0, {{"particleLifespanVariance", 0.5}}, 1},
        {"more frames than the table", 5, 1.0, {{"frameRate", 60}}, 130},
        {"total above the maximum", 100000, 1.0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LumoParticleSystemQuad* system =
            LumoParticleSystemQuad::createWithJsonString(document(c.total, c.life, c.keys));
        ASSERT_NE(system, nullptr);
        EXPECT_LE(system->getTotalParticles(), LumoParticleSystem::MAX_PARTICLES);
        for (int i = 0; i < c.frames; ++i) system->setTexture(texture);
        EXPECT_LE(system->getFrameCount(), LumoParticleSystemQuad::MAX_FRAMES);
        system->addSpriteFrame("no-such-frame.png");  // resolves to nothing: registers nothing
        // At 50 a second a 0.05 s frame earns 2.5 particles, so a total of 5 is reached in two
        // frames. The 30 frames span 1.5 s, longer than the 1 s life most rows use, so expiry and
        // replacement are covered too.
        system->setEmissionRate(50.f);
        scene->addChild(system);
        frames(30, 0.05f);
        for (int i = 0; i < system->getParticleCount(); ++i) {
            const int frame = system->getExpansion().frameIndex[i];
            // With no frames registered the count is 0 and no index can be below it, so index 0 is
            // accepted on its own.
            EXPECT_TRUE(frame == 0 || (frame > 0 && frame < system->getFrameCount())) << frame;
            EXPECT_TRUE(std::isfinite(system->getExpansion().width[i]));
        }
        // Taken out so that the main loop does not go on updating this system during the next
        // case.
        scene->removeChild(system);
    }
    texture->release();
}

// The quotient would be 1e40, above the float limit of about 3.4e38. An infinite rate times a step
// of 0 is not a number and could not index a table, so the percent has to be set to 100 directly;
// law entry 100 then gives the finish width of 30.
TEST_F(LumoParticleTest, LifeTooShortForAPercentRateEndsAtOnceEvenInAFrameWithoutTime) {
    // 100 / 1e-38 does not fit a float: the particle is at the end of its life from the start.
    LumoParticleSystemQuad* system = LumoParticleSystemQuad::createWithJsonString(
        document(2, 1e-38,
                 {{"sizeWidthChangeLaw", law([](int p) { return p; })},
                  {"startParticleSizeWidth", 10},
                  {"finishParticleSizeWidth", 30}}));
    ASSERT_NE(system, nullptr);
    system->addParticles(1);
    system->update(0.f);
    // The particle is still there because a step of 0 takes nothing from its tiny but positive
    // life.
    ASSERT_EQ(system->getParticleCount(), 1);
    EXPECT_FLOAT_EQ(system->getExpansion().lifePercent[0], 100.f);
    EXPECT_FLOAT_EQ(system->getExpansion().width[0], 30.f);
}

}  // namespace
