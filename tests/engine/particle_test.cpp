/*
 * Follows a particle system from its random generator through emission, ageing and movement to the
 * quads it builds, then checks loading from property lists. Many tests set the rate to 0 and call
 * addParticles and update by hand, while those about rate or duration put the system in the scene
 * and step it with frames. A particle takes its life, size and colour values when it is emitted,
 * so the order of setters and addParticles matters. Time steps are mostly binary fractions, which
 * keeps the sums exact enough to compare counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/2d/Node.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/EngineConfig.h"
#include "engine/codec/Base64.h"
#include "engine/codec/ZipUtils.h"
#include "engine/particle/ParticleBatchNode.h"
#include "engine/particle/ParticleRandom.h"
#include "engine/particle/ParticleSystemQuad.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "particle_test_support.h"
#include "resource_test_support.h"

using engine::BlendFunc;
using engine::Color4F;
using engine::EngineConfig;
using engine::ParticleSystem;
using engine::ParticleSystemQuad;
using engine::Vec2;

namespace {

using particle_test::makeTexture;

// The switches are set through static functions and so outlive a test. The fixture calls this at
// both ends, so that a test neither inherits a setting nor leaves one behind.
void resetParticleSwitches() {
    particle_test::resetEngineParticleSwitches();
}

// A still emitter: no speed, size or spin, endless, no variances.
ParticleSystemQuad* makeEmitter(int total, float rate, float life) {
    // Setting the life after the rate does not recompute the rate. The emission tests rely on that
    // when they combine a chosen rate with a life of 100 seconds.
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(total);
    system->setEmissionRate(rate);
    system->setLife(life);
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    return system;
}

// The midpoint of two opposite corners is the centre for a turned square too, so this works
// whatever the particle's rotation is.
Vec2 quadCentre(const engine::V3F_C4B_T2F_Quad& q) {
    return Vec2((q.bl.vertices.x + q.tr.vertices.x) / 2, (q.bl.vertices.y + q.tr.vertices.y) / 2);
}

class ParticleTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        resetParticleSwitches();
    }
    void TearDown() override {
        // Runs before the base class tears down, the reverse of the order in SetUp.
        resetParticleSwitches();
        EngineFixture::TearDown();
    }
};

// --- generator ---------------------------------------------------------------------------------

TEST(ParticleRandomTest, DrawsFollowTheSeedSequenceWithinMinusOneToOne) {
    // A draw first advances the seed and then turns its low 15 bits into low / 16384 - 1. The
    // first draw from seed 0 therefore uses seed 1, not 0.
    engine::ParticleRandom fromZero(0);
    // Seeds 1, 134775814, 3698175007: 15 low bits 1, 1030, 11295.
    EXPECT_EQ(fromZero.next(), -0.99993896484375f);
    // 1030 / 16384 - 1 = -0.9371337890625. Dividing by a power of two is exact in a float, so the
    // draws can be compared with EXPECT_EQ.
    EXPECT_EQ(fromZero.next(), -0.9371337890625f);
    EXPECT_EQ(fromZero.next(), -0.31060791015625f);
    EXPECT_EQ(fromZero.getSeed(), 3698175007u);

    struct Case {
        uint32_t seed;
        // These are the two ends of the range: 0 / 16384 - 1 = -1 and 32767 / 16384 - 1, one step
        // short of 1. A draw can be -1 but never 1.
        float draw;
    } ends[] = {{22323u, -1.f}, {11878u, 1.f - 1.f / 16384.f}};  // low bits 0 and 0x7fff
    for (const Case& c : ends) {
        engine::ParticleRandom rng(c.seed);
        EXPECT_EQ(rng.next(), c.draw) << c.seed;
    }
    engine::ParticleRandom varied(0);
    // vary returns the base plus the variance times one draw. The first draw from seed 0 is close
    // to -1, so the result lies just above 10 - 2 = 8.
    EXPECT_FLOAT_EQ(varied.vary(10.f, 2.f), 10.f - 2.f * 0.99993896484375f);
}

// --- emission ----------------------------------------------------------------------------------

TEST_F(ParticleTest, EmissionFollowsRateTimesElapsedTimeUpToTheTotalAndTheDuration) {
    struct Case {
        const char* name;
        int total;
        float rate;
        float duration;
        float dt;
        // Counts are running totals, because a life of 100 seconds lets no particle die during a
        // row. In the first row 1.5, 3, 4.5 and 6 particles are due, which gives 1, 3, 4 and 6.
        std::vector<int> countAfterEachFrame;
        bool activeAtEnd;
    } cases[] = {
        // 1.5 particles per frame: the fraction carries over.
        {"fraction carries", 100, 8.f, -1.f, 0.1875f, {1, 3, 4, 6}, true},
        // Half a particle per frame: one every second frame.
        {"slow rate", 100, 4.f, -1.f, 0.125f, {0, 1, 1, 2, 2}, true},
        // The total caps the count; the excess is not emitted later.
        {"total cap", 5, 100.f, -1.f, 0.125f, {5, 5, 5}, true},
        // Emission stops once the elapsed time passes the duration (0.25 < 0.375).
        {"duration end", 100, 8.f, 0.25f, 0.125f, {1, 2, 3, 3, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystemQuad* system = makeEmitter(c.total, c.rate, 100.f);
        // A duration of -1 never ends. In the last row the elapsed time equals 0.25 after two
        // frames, which does not stop emission yet; the third frame still adds its particle and
        // then stops the system.
        system->setDuration(c.duration);
        scene->addChild(system);
        for (size_t f = 0; f < c.countAfterEachFrame.size(); ++f) {
            frames(1, c.dt);
            EXPECT_EQ(system->getParticleCount(), c.countAfterEachFrame[f]) << "frame " << f + 1;
        }
        EXPECT_EQ(system->isActive(), c.activeAtEnd);
        scene->removeChild(system);
    }
}

TEST_F(ParticleTest, CountFactorScalesTheCapAndCannotOverrunTheArrays) {
    // At 1000 particles per second a frame of 0.1 s asks for 100, so the count is set by the cap
    // alone and not by the rate.
    ParticleSystemQuad* system = makeEmitter(10, 1000.f, 100.f);
    scene->addChild(system);
    // The factor is static and applies to all systems. It scales the total when particles are
    // emitted: 10 * 0.5 = 5, and later 10 * 0.2 = 2.
    ParticleSystem::setTotalParticleCountFactor(0.5f);
    frames(1, 0.1f);
    EXPECT_EQ(system->getParticleCount(), 5);
    // Lowering the factor below the live count drops the excess at the next emission step.
    ParticleSystem::setTotalParticleCountFactor(0.2f);
    frames(1, 0.1f);
    EXPECT_EQ(system->getParticleCount(), 2);
    // A factor above 1 never emits more than the arrays hold.
    ParticleSystem::setTotalParticleCountFactor(3.f);
    frames(2, 0.1f);
    // 10 * 3 would allow 30, but the arrays were sized for 10.
    EXPECT_EQ(system->getParticleCount(), 10);
}

TEST_F(ParticleTest, ParticlesDieWhenTheirLifeRunsOutAndSurvivorsKeepTheirValues) {
    ParticleSystemQuad* system = makeEmitter(10, 0.f, 0.25f);
    // Two short-lived particles, one that lives for 1 second with size 7, then two more
    // short-lived ones. The survivor thus starts at index 2, with dying particles on both sides of
    // it.
    system->addParticles(2);
    system->setLife(1.f);
    system->setStartSize(7.f);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system->addParticles(1);
    system->setLife(0.25f);
    system->setStartSize(0.f);
    system->addParticles(2);
    ASSERT_EQ(system->getParticleCount(), 5);

    system->update(0.125f);
    EXPECT_EQ(system->getParticleCount(), 5);
    // Remaining life reaching exactly 0 counts as dead.
    system->update(0.125f);
    ASSERT_EQ(system->getParticleCount(), 1);
    // The survivor has moved from index 2 to index 0, and all its values must move together: its
    // remaining life of 1 - 0.25 and its size of 7.
    EXPECT_FLOAT_EQ(system->getParticleData().timeToLive[0], 0.75f);
    EXPECT_FLOAT_EQ(system->getParticleData().size[0], 7.f);
    system->update(0.75f);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleTest, GravityAndRadiusModesMoveParticlesAsIntegrated) {
    {
        SCOPED_TRACE("gravity");
        ParticleSystemQuad* system = makeEmitter(1, 0.f, 10.f);
        system->setSpeed(10.f);
        system->setAngle(0.f);
        system->setGravity(Vec2(0.f, -20.f));
        system->addParticles(1);
        // Gravity changes the velocity before the position is moved. With the order swapped, y
        // would still be 0 after this first step instead of -10 * 0.5 = -5.
        system->update(0.5f);  // velocity (10, -10) after the step, then moved by it
        EXPECT_NEAR(system->getParticleData().posx[0], 5.f, 1e-5f);
        EXPECT_NEAR(system->getParticleData().posy[0], -5.f, 1e-5f);
    }
    {
        SCOPED_TRACE("radius");
        ParticleSystemQuad* system = makeEmitter(1, 0.f, 1.f);
        system->setEmitterMode(ParticleSystem::Mode::RADIUS);
        system->setStartRadius(100.f);
        system->setEndRadius(0.f);
        system->setRotatePerSecond(90.f);
        system->addParticles(1);
        // Halfway through a life of 1 second the radius has gone from 100 to 50, and 90 degrees
        // per second has turned the particle by 45.
        system->update(0.5f);  // angle 45 degrees, radius 50
        const float r = 50.f * std::sqrt(0.5f);
        // The position is the negated cosine and sine times the radius, so a positive angle puts
        // the particle to the lower left, at about (-35.36, -35.36).
        EXPECT_NEAR(system->getParticleData().posx[0], -r, 1e-3f);
        EXPECT_NEAR(system->getParticleData().posy[0], -r, 1e-3f);
    }
}

TEST_F(ParticleTest, ColourSizeAndSpinGoFromStartToEndOverTheLife) {
    ParticleSystemQuad* system = makeEmitter(2, 0.f, 2.f);
    system->setStartColor(Color4F(1.f, 0.f, 0.5f, 1.f));
    system->setEndColor(Color4F(0.f, 1.f, 0.5f, 0.f));
    system->setStartSize(10.f);
    system->setEndSize(30.f);
    system->setStartSpin(0.f);
    system->setEndSpin(90.f);
    system->addParticles(1);
    // This reaches only the second particle. The first took its end size of 30 when it was emitted
    // and goes on growing towards it.
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system->addParticles(1);
    // One second is half of the 2 second life, so the values stand midway between start and end:
    // size 10 to 30 gives 20 and spin 0 to 90 gives 45.
    system->update(1.f);
    const auto& d = system->getParticleData();
    EXPECT_FLOAT_EQ(d.colorR[0], 0.5f);
    EXPECT_FLOAT_EQ(d.colorG[0], 0.5f);
    EXPECT_FLOAT_EQ(d.colorB[0], 0.5f);
    EXPECT_FLOAT_EQ(d.colorA[0], 0.5f);
    EXPECT_FLOAT_EQ(d.size[0], 20.f);
    EXPECT_FLOAT_EQ(d.rotation[0], 45.f);
    EXPECT_FLOAT_EQ(d.size[1], 10.f);  // end size -1 keeps the start size
}

TEST_F(ParticleTest, StopEndsEmissionAndResetRestartsItClearingParticles) {
    ParticleSystemQuad* system = makeEmitter(100, 8.f, 100.f);
    system->setDuration(5.f);
    scene->addChild(system);
    frames(2, 0.25f);
    ASSERT_EQ(system->getParticleCount(), 4);

    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    // Stopping moves the elapsed time to the full duration, although only 0.5 seconds have passed.
    EXPECT_FLOAT_EQ(system->getElapsed(), 5.f);
    frames(2, 0.25f);
    EXPECT_EQ(system->getParticleCount(), 4);  // live particles run on, none are added

    // Resetting ends the live particles, and the next update takes them out. That same update
    // emits 8 * 0.25 = 2 new ones, so the count goes from 4 to 2.
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    EXPECT_FLOAT_EQ(system->getElapsed(), 0.f);
    frames(1, 0.25f);
    EXPECT_EQ(system->getParticleCount(), 2);  // the old four ended; two new ones
}

TEST_F(ParticleTest, AutoRemoveTakesAFinishedSystemOutOfItsParent) {
    ParticleSystemQuad* system = makeEmitter(10, 4.f, 0.5f);
    system->setDuration(0.25f);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    // Each of these frames emits one particle, and the second also ends emission because 0.5 is
    // past 0.25. A new particle ages in the frame that emits it, so the second one has 0.25
    // seconds left here and keeps the system in place.
    frames(2, 0.25f);
    EXPECT_EQ(system->getParent(), scene);
    frames(1, 0.25f);
    // The last particle has died, so the system has removed itself. The check goes through the
    // scene because the system may already be destroyed.
    EXPECT_EQ(scene->getChildrenCount(), 0);
}

// --- switches ----------------------------------------------------------------------------------

TEST_F(ParticleTest, SettingTheTotalRecomputesTheRateUnlessTheKeepRateSwitchIsOn) {
    struct Case {
        bool keepRate;
        // Without the switch the rate becomes total / life = 40 / 4 = 10; with it the rate of 3
        // that was set by hand stays.
        float expectedRate;
    } cases[] = {{false, 40.f / 4.f}, {true, 3.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepRate);
        EngineConfig::setCCBParticleUseEmitrate(c.keepRate);
        ParticleSystemQuad* system = makeEmitter(10, 3.f, 4.f);
        system->setTotalParticles(40);
        EXPECT_FLOAT_EQ(system->getEmissionRate(), c.expectedRate);
        EXPECT_EQ(system->getTotalParticles(), 40);
        // Growing the total from 10 to 40 must also resize the quads and the index list.
        ASSERT_EQ(system->getQuads().size(), 40u);
        // Quad 39 of the grown index list.
        const std::vector<uint16_t> last(system->getIndices().end() - 6, system->getIndices().end());
        EXPECT_EQ(last, (std::vector<uint16_t>{156, 157, 158, 159, 158, 157}));
    }
}

TEST_F(ParticleTest, HiddenSystemsSkipTheirUpdateOnlyWithTheOptimizeSwitch) {
    struct Case {
        bool optimize;
        int countAfter;
        // A skipped update neither ages nor emits: one particle with its full life of 10.
        // Otherwise two frames add 4 * 0.25 = 1 particle each and take 0.5 seconds off the first.
        float lifeAfter;
    } cases[] = {{true, 1, 10.f}, {false, 3, 9.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.optimize);
        EngineConfig::setParticleUpdateOptimize(c.optimize);
        ParticleSystemQuad* system = makeEmitter(10, 4.f, 10.f);
        system->addParticles(1);
        system->setVisible(false);
        scene->addChild(system);
        frames(2, 0.25f);
        EXPECT_EQ(system->getParticleCount(), c.countAfter);
        EXPECT_FLOAT_EQ(system->getParticleData().timeToLive[0], c.lifeAfter);
        scene->removeChild(system);
    }
}

TEST_F(ParticleTest, VisibilityChangesStopAndResetOnlyWithTheResetSwitch) {
    for (bool resetSwitch : {true, false}) {
        SCOPED_TRACE(resetSwitch);
        EngineConfig::setParticleVisibleReset(resetSwitch);
        ParticleSystemQuad* system = makeEmitter(10, 4.f, 10.f);
        // A finite duration of 3 makes a stop visible, because stopping sets the elapsed time to
        // it.
        system->setDuration(3.f);
        system->addParticles(2);
        system->update(0.5f);  // elapsed 0.5, four particles

        system->setVisible(true);  // already visible: nothing happens
        EXPECT_FLOAT_EQ(system->getElapsed(), 0.5f);

        system->setVisible(false);
        EXPECT_FALSE(system->isVisible());
        // With the switch on, hiding stops the system and showing it again resets it. With the
        // switch off, neither touches emission or the elapsed time.
        EXPECT_EQ(system->isActive(), !resetSwitch);
        EXPECT_FLOAT_EQ(system->getElapsed(), resetSwitch ? 3.f : 0.5f);

        system->setVisible(true);
        EXPECT_TRUE(system->isActive());
        EXPECT_FLOAT_EQ(system->getElapsed(), resetSwitch ? 0.f : 0.5f);
        // A step of 0 emits and ages nothing, but it does take out the particles that the reset
        // ended. That leaves 0 with the switch on and all 4 with it off.
        system->update(0.f);
        EXPECT_EQ(system->getParticleCount(), resetSwitch ? 0 : 4);

        // setVisibleOnly never stops or resets.
        system->setVisibleOnly(false);
        EXPECT_TRUE(system->isActive());
        EXPECT_FALSE(system->isVisible());
    }
}

TEST_F(ParticleTest, InheritedOpacityScalesEmitterColoursAndSwitchesTheBlendBelow100) {
    const BlendFunc custom{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    const Color4F start(1.f, 0.5f, 1.f, 0.8f);
    for (bool opacitySwitch : {true, false}) {
        SCOPED_TRACE(opacitySwitch);
        EngineConfig::setParticleOpacity(opacitySwitch);
        engine::Node* parent = engine::Node::create();
        parent->setCascadeOpacityEnabled(true);
        ParticleSystemQuad* system = makeEmitter(10, 0.f, 1.f);
        // Blend and start colour are set before the system gets its cascading parent. The system
        // copies them once and works from those copies, so later values would be lost.
        system->setBlendFunc(custom);
        system->setStartColor(start);
        parent->addChild(system);

        struct Step {
            uint8_t opacity;
            // 99 and 100 lie on either side of the limit: additive blending holds below 100, and
            // from 100 on the custom blend returns.
            bool additive;
        } steps[] = {{99, true}, {100, false}, {255, false}, {51, true}};
        for (const Step& s : steps) {
            SCOPED_TRACE(int(s.opacity));
            parent->setOpacity(s.opacity);
            if (!opacitySwitch) {
                EXPECT_EQ(system->getBlendFunc(), custom);
                EXPECT_EQ(system->getStartColor(), start);
                continue;
            }
            EXPECT_EQ(system->getBlendFunc(), s.additive ? BlendFunc::ADDITIVE : custom);
            // The factor applies to the copied colour and not to the last result, so the steps do
            // not build up. At 51 it is 0.2, giving red 0.2 and green 0.1 whatever came before.
            const float f = s.opacity / 255.f;
            EXPECT_FLOAT_EQ(system->getStartColor().r, 1.f * f);
            EXPECT_FLOAT_EQ(system->getStartColor().g, 0.5f * f);
            EXPECT_FLOAT_EQ(system->getStartColor().a, 0.8f);  // alpha untouched
        }
        // The copies were taken once: a colour set afterwards gives way to them.
        system->setStartColor(Color4F(0.f, 0.f, 0.f, 1.f));
        // At 255 the factor is 1, so the exact copied colour comes back over the black set just
        // above. With the switch off nothing is copied and the black stays.
        parent->setOpacity(255);
        EXPECT_EQ(system->getStartColor(), opacitySwitch ? start : Color4F(0.f, 0.f, 0.f, 1.f));
    }
}

// --- quads -------------------------------------------------------------------------------------

TEST_F(ParticleTest, TextureRectangleGivesEveryQuadItsCoordinates) {
    engine::Texture2D* texture = makeTexture(64, 32);
    struct Case {
        bool rotated;
        // Texture v grows downwards, so the bottom corners have the larger v when the frame is not
        // turned: u runs from 16/64 to 32/64 and v from 8/32 to 16/32. When it is turned, u ends
        // at 24/64 = 0.375 and v at 24/32 = 0.75, and going from bl to br moves along v.
        engine::Tex2F bl, br, tl, tr;
    } cases[] = {
        // Rectangle x 16, y 8, 16 x 8 points in a 64 x 32 texture.
        {false, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.25f}, {0.5f, 0.25f}},
        // Stored turned: 8 x 16 in the texture.
        {true, {0.25f, 0.25f}, {0.25f, 0.75f}, {0.375f, 0.25f}, {0.375f, 0.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotated);
        engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(
            texture, engine::Rect(16, 8, 16, 8), c.rotated, Vec2::ZERO, engine::Size(16, 8));
        ParticleSystemQuad* system = makeEmitter(3, 0.f, 1.f);
        // Setting the frame brings its texture along with the rectangle, so no setTexture call is
        // needed.
        system->setDisplayFrame(frame);
        EXPECT_EQ(system->getTexture(), texture);
        system->setStartSize(4.f);
        system->addParticles(1);
        system->update(0.f);
        const auto& q = system->getQuads()[0];
        EXPECT_EQ(q.bl.texCoords, c.bl);
        EXPECT_EQ(q.br.texCoords, c.br);
        EXPECT_EQ(q.tl.texCoords, c.tl);
        EXPECT_EQ(q.tr.texCoords, c.tr);
        EXPECT_EQ(system->getQuads()[2].tr.texCoords, c.tr);  // unused quads too
    }
    // Gives back the reference that makeTexture handed to this test.
    texture->release();
}

TEST_F(ParticleTest, QuadIsTheParticleSquareTurnedByItsRotationAndColouredByIt) {
    engine::Texture2D* texture = makeTexture(8, 8, true);
    ParticleSystemQuad* system = makeEmitter(1, 0.f, 1.f);
    system->setTexture(texture);
    // Grouped particles stay in the system's own space, so the quad can be compared with the
    // source position without any emitter movement in it.
    system->setPositionType(ParticleSystem::PositionType::GROUPED);
    system->setStartSize(10.f);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    // Equal start and end spin give a fixed rotation of 90 degrees, whatever the particle's age.
    system->setStartSpin(90.f);
    system->setEndSpin(90.f);
    system->setSourcePosition(Vec2(20.f, 30.f));
    system->setStartColor(Color4F(1.f, 0.5f, 0.f, 0.5f));
    system->setEndColor(Color4F(1.f, 0.5f, 0.f, 0.5f));
    system->addParticles(1);
    system->update(0.f);
    const auto& q = system->getQuads()[0];
    // Turned 90 degrees clockwise: the bottom-left corner goes to the top-left.
    EXPECT_NEAR(q.bl.vertices.x, 15.f, 1e-4f);
    // The corner lies at (-5, -5) from the centre (20, 30). Turned clockwise it becomes (-5, 5),
    // which gives (15, 35). The opposite corner goes from (5, 5) to (5, -5), which gives (25, 25).
    EXPECT_NEAR(q.bl.vertices.y, 35.f, 1e-4f);
    EXPECT_NEAR(q.tr.vertices.x, 25.f, 1e-4f);
    EXPECT_NEAR(q.tr.vertices.y, 25.f, 1e-4f);
    // Premultiplied texture: colour multiplied by alpha.
    EXPECT_EQ(q.bl.colors, engine::Color4B(127, 63, 0, 127));
    texture->release();
}

TEST_F(ParticleTest, PositionTypeDecidesWhatEmittedParticlesFollow) {
    struct Case {
        ParticleSystem::PositionType type;
        bool moveParent;
        // FREE particles stay where they are in the world, so any move of the emitter leaves them
        // 50 behind. RELATIVE ones stay put in the parent's space and lag only when the system
        // itself moves. GROUPED ones go along with the system in both cases.
        Vec2 centre;  // in the system's space after a move of +50 in x
    } cases[] = {
        {ParticleSystem::PositionType::FREE, false, Vec2(-50, 0)},
        {ParticleSystem::PositionType::FREE, true, Vec2(-50, 0)},
        {ParticleSystem::PositionType::RELATIVE, false, Vec2(-50, 0)},
        {ParticleSystem::PositionType::RELATIVE, true, Vec2(0, 0)},
        {ParticleSystem::PositionType::GROUPED, false, Vec2(0, 0)},
        {ParticleSystem::PositionType::GROUPED, true, Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " parent " << c.moveParent);
        engine::Node* parent = engine::Node::create();
        parent->setPosition(10.f, 20.f);
        scene->addChild(parent);
        ParticleSystemQuad* system = makeEmitter(1, 0.f, 10.f);
        system->setPositionType(c.type);
        system->setStartSize(2.f);
        system->setPosition(100.f, 100.f);
        parent->addChild(system);
        // The particle must be emitted after the system is in the tree and before the move, since
        // it remembers where the emitter stood at that moment.
        system->addParticles(1);
        engine::Node* moved = c.moveParent ? parent : static_cast<engine::Node*>(system);
        moved->setPosition(moved->getPosition() + Vec2(50.f, 0.f));
        // A step of 0 rebuilds the quads for the new position without moving or ageing the
        // particle.
        system->update(0.f);
        const Vec2 centre = quadCentre(system->getQuads()[0]);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-3f);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-3f);
        scene->removeChild(parent);
    }
}

TEST_F(ParticleTest, HiddenSystemRebuildsItsQuadsWithoutUploadingThem) {
    ParticleSystemQuad* system = makeEmitter(2, 0.f, 10.f);
    system->setStartSize(4.f);
    system->setSourcePosition(Vec2(7.f, 0.f));
    system->addParticles(1);
    system->setVisible(false);
    system->update(0.f);
    EXPECT_FLOAT_EQ(quadCentre(system->getQuads()[0]).x, 7.f);
    // The buffer still holds its initial zeros, while the quads on the CPU side already have the
    // particle at 7.
    EXPECT_FLOAT_EQ(quadCentre(system->getVertexBuffer()[0]).x, 0.f);
    system->setVisible(true);
    // Becoming visible is followed by an update here, and after it the buffer matches the quads.
    system->update(0.f);
    EXPECT_FLOAT_EQ(quadCentre(system->getVertexBuffer()[0]).x, 7.f);
}

TEST_F(ParticleTest, BatchedSystemsWriteIntoTheirRunOfTheBatchAndClearDeadSlots) {
    engine::Texture2D* texture = makeTexture(8, 8);
    engine::ParticleBatchNode* batch = engine::ParticleBatchNode::createWithTexture(texture);
    // The totals decide the runs in the batch: the first system owns slots 0 to 2 and the second 3
    // to 4, five quads together.
    ParticleSystemQuad* first = makeEmitter(3, 0.f, 1.f);
    ParticleSystemQuad* second = makeEmitter(2, 0.f, 1.f);
    first->setTexture(texture);
    second->setTexture(texture);
    batch->addChild(first);
    batch->addChild(second);
    EXPECT_EQ(first->getAtlasIndex(), 0);
    EXPECT_EQ(second->getAtlasIndex(), 3);
    ASSERT_EQ(batch->getQuadCount(), 5u);
    // A batched system keeps no quads of its own; it writes straight into the batch's list.
    EXPECT_TRUE(first->getQuads().empty());

    second->setStartSize(2.f);
    second->setSourcePosition(Vec2(5.f, 0.f));
    second->addParticles(1);
    // The second particle lives for 3 seconds and the first for 1, so a step of 2 seconds ends
    // only the first one.
    second->setLife(3.f);
    second->addParticles(1);
    second->update(0.f);
    EXPECT_FLOAT_EQ(quadCentre(batch->getQuadList()[3]).x, 5.f);
    EXPECT_FLOAT_EQ(quadCentre(batch->getQuadList()[4]).x, 5.f);

    // The first particle dies: its slot is cleared, the survivor keeps drawing in slot 4.
    second->update(2.f);
    ASSERT_EQ(second->getParticleCount(), 1);
    // While the particle lived, this corner was at 5 + 1 = 6. Without clearing, the batch would go
    // on drawing the dead particle's last quad.
    EXPECT_EQ(batch->getQuadList()[3].tr.vertices.x, 0.f);
    EXPECT_FLOAT_EQ(quadCentre(batch->getQuadList()[4]).x, 5.f);

    // Leaving the batch gives the system its own quads again.
    batch->removeChild(second, true);
    EXPECT_EQ(first->getAtlasIndex(), 0);
    // Removing the second system also takes its two slots out of the batch, which leaves the first
    // system's three.
    EXPECT_EQ(batch->getQuadCount(), 3u);
    texture->release();
}

// --- property lists ----------------------------------------------------------------------------

class ParticleFileTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        sandbox = std::make_unique<resource_test::FileSandbox>();
        // The texture cache is dropped at both ends, so a picture cached by another test cannot
        // stand in for one that should be read from this sandbox.
        engine::TextureCache::destroyInstance();
    }
    void TearDown() override {
        // The cache goes before the sandbox and the sandbox before the engine, the reverse of
        // SetUp.
        engine::TextureCache::destroyInstance();
        sandbox.reset();
        ParticleTest::TearDown();
    }

    // Entries are pasted in as they are, without XML escaping, so keys and values must not contain
    // characters such as < or &.
    static std::string plist(const std::string& entries) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
               "</dict></plist>";
    }
    // The value is passed as text, so a test controls exactly what stands in the file.
    static std::string real(const char* key, const std::string& value) {
        return std::string("<key>") + key + "</key><real>" + value + "</real>";
    }
    static std::string text(const char* key, const std::string& value) {
        return std::string("<key>") + key + "</key><string>" + value + "</string>";
    }

    // A 4 x 2 PNG, gzipped and in Base64.
    static std::string inlinePicture() {
        // Four bytes for each of the 4 x 2 pixels. Width and height differ, so a test can tell
        // them apart.
        std::vector<unsigned char> pixels(4 * 2 * 4, 200);
        engine::Image image;
        EXPECT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), 4, 2, 8));
        const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "inline.png";
        EXPECT_TRUE(image.saveToFile(path));
        std::string gz;
        EXPECT_TRUE(
            engine::ZipUtils::gzipDeflate(engine::FileUtils::getInstance()->getStringFromFile(path), gz));
        return engine::base64Encode(gz);
    }

    // A 2 x 2 picture at fx/dot.png among the assets.
    void drawPicture() {
        std::vector<unsigned char> pixels(2 * 2 * 4, 255);
        engine::Image image;
        ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), 2, 2, 8));
        // Writing a placeholder makes the fx directory exist before saveToFile writes into it. A
        // failing ASSERT in this helper leaves only the helper, not the test that called it.
        sandbox->assets.write("fx/.keep", "");
        ASSERT_TRUE(image.saveToFile(sandbox->assets.path() + "fx/dot.png"));
    }

    std::unique_ptr<resource_test::FileSandbox> sandbox;
};

TEST_F(ParticleFileTest, ReadsTheEmitterFromAPropertyList) {
    sandbox->assets.write(
        "fx/spark.plist",
        plist(real("maxParticles", "20") + real("duration", "-1") + real("particleLifespan", "2") +
              real("particleLifespanVariance", "0.5") + real("angle", "90") + real("speed", "120") +
              real("gravityx", "3") + real("gravityy", "-4") + real("startParticleSize", "16") +
              real("finishParticleSize", "-1") + real("startColorRed", "1") +
              real("finishColorAlpha", "0.25") + real("sourcePositionx", "11") +
              real("sourcePositiony", "12") + real("blendFuncSource", "770") +
              real("blendFuncDestination", "1") + real("emitterType", "0") +
              text("textureImageData", inlinePicture())));
    ParticleSystemQuad* system = ParticleSystemQuad::create("fx/spark.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 20);
    // The list gives no rate, so it is derived: 20 particles / 2 seconds of life = 10 per second.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 10.f);  // total / life
    EXPECT_FLOAT_EQ(system->getDuration(), -1.f);
    EXPECT_FLOAT_EQ(system->getLifeVar(), 0.5f);
    EXPECT_FLOAT_EQ(system->getAngle(), 90.f);
    EXPECT_FLOAT_EQ(system->getSpeed(), 120.f);
    EXPECT_EQ(system->getGravity(), Vec2(3.f, -4.f));
    EXPECT_FLOAT_EQ(system->getEndSize(), -1.f);
    // Only red is in the list. Missing channels read as 0, alpha included.
    EXPECT_EQ(system->getStartColor(), Color4F(1.f, 0.f, 0.f, 0.f));
    EXPECT_FLOAT_EQ(system->getEndColor().a, 0.25f);
    // The source position of the list becomes the position of the node itself.
    EXPECT_EQ(system->getPosition(), Vec2(11.f, 12.f));
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ADDITIVE);
    ASSERT_NE(system->getTexture(), nullptr);
    // A width of 4 shows that the texture comes from the inline picture.
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 4);
}

TEST_F(ParticleFileTest, RadiusModeTexturesBesideTheFileAndInvalidLists) {
    drawPicture();
    sandbox->assets.write("fx/ring.plist",
                          plist(real("maxParticles", "5") + real("particleLifespan", "1") +
                                real("emitterType", "1") + real("maxRadius", "80") + real("minRadius", "-1") +
                                real("rotatePerSecond", "45") + text("textureFileName", "dot.png")));
    ParticleSystemQuad* ring = ParticleSystemQuad::create("fx/ring.plist");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    // The larger radius of the list is where particles start and the smaller one where they end.
    // The -1 is passed on unchanged.
    EXPECT_FLOAT_EQ(ring->getStartRadius(), 80.f);
    EXPECT_FLOAT_EQ(ring->getEndRadius(), -1.f);
    EXPECT_FLOAT_EQ(ring->getRotatePerSecond(), 45.f);
    // The list names only "dot.png", so the name must be resolved against the directory of the
    // list and not against the asset root.
    ASSERT_NE(ring->getTexture(), nullptr);  // fx/dot.png
    EXPECT_EQ(ring->getTexture()->getPixelsWide(), 2);

    struct Bad {
        const char* name;
        std::string body;
    } bad[] = {
        {"emitter type 2", real("maxParticles", "5") + real("emitterType", "2")},
        {"negative total", real("maxParticles", "-3")},
        {"broken inline picture", real("maxParticles", "5") + text("textureImageData", "!!notbase64")},
        {"inline data that is not gzip", real("maxParticles", "5") + text("textureImageData", "AAAA")},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        sandbox->assets.write("bad.plist", plist(b.body));
        // Every row rewrites the same file name, so cached file lookups are dropped before the
        // next load.
        engine::FileUtils::getInstance()->purgeCachedEntries();
        // A list that cannot be used gives no system at all, not one that is partly set up. The
        // missing file below ends the same way.
        EXPECT_EQ(ParticleSystemQuad::create("bad.plist"), nullptr);
    }
    EXPECT_EQ(ParticleSystemQuad::create("missing.plist"), nullptr);
}

TEST_F(ParticleFileTest, InlinePictureOfADictionaryWithoutFileOrNameStillTextures) {
    // The dictionary comes from memory and has no texture file name, so neither a path nor a name
    // is there to identify the picture. The inline data alone has to be enough.
    engine::ValueMap dict{{"maxParticles", engine::Value(3)},
                          {"particleLifespan", engine::Value(1)},
                          {"textureImageData", engine::Value(inlinePicture())}};
    ParticleSystemQuad* system = ParticleSystemQuad::create(dict);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTexture(), nullptr);
    // The inline picture is 4 x 2, so its height is 2.
    EXPECT_EQ(system->getTexture()->getPixelsHigh(), 2);
}

}  // namespace
