/*
 * Checks rules that the JSON-built and the plist-built particle systems share, by running the same
 * typed tests over both. Each family's make() returns an equivalent emitter, so one set of
 * expected numbers serves the two. The tests cover what visibility changes do to a running system
 * and how opacity inherited from parent nodes alters its colours and blend, each with the engine
 * switch on and off. A last test, on plain nodes, checks the summed rotation.
 */
#include <gtest/gtest.h>

#include "ParticleTestSupport.h"
#include "engine/2d/Node.h"
#include "framework/LumoCCParticleSystemQuad.h"
#include "framework/LumoParticleSystemQuad.h"

using engine::BlendFunc;
using engine::Color4F;
using engine::EngineConfig;

namespace {

// Both particle families: an endless emitter of 10 particles living 10 s at 4 a second, lasting 3 s.
struct JsonFamily {
    using System = LumoParticleSystemQuad;
    static System* make() {
        System* s =
            System::createWithJsonString(R"({"maxParticles": 10, "particleLifespan": 10, "duration": 3})");
        // The rate is set explicitly because the one derived at creation here would be 85 % of 10
        // / 10 s, or 0.85 a second.
        s->setEmissionRate(4.f);
        return s;
    }
};
struct PlistFamily {
    using System = LumoCCParticleSystemQuad;
    static System* make() {
        System* s = System::create(engine::ValueMap{{"maxParticles", engine::Value(10)},
                                                    {"particleLifespan", engine::Value(10)},
                                                    {"duration", engine::Value(3)}});
        s->setEmissionRate(4.f);
        return s;
    }
};

template <typename Family>
class ParticleRulesTest : public particle_test::ParticleFixture {};
using Families = ::testing::Types<JsonFamily, PlistFamily>;
TYPED_TEST_SUITE(ParticleRulesTest, Families);

TYPED_TEST(ParticleRulesTest, VisibilityChangesStopAndResetOnlyWithTheSwitch) {
    for (bool resetSwitch : {true, false}) {
        SCOPED_TRACE(resetSwitch);
        EngineConfig::setParticleVisibleReset(resetSwitch);
        auto* system = TypeParam::make();
        system->addParticles(2);
        // Two particles were added by hand and 0.5 s at 4 a second emits two more.
        system->update(0.5f);  // elapsed 0.5, four particles
        ASSERT_EQ(system->getParticleCount(), 4);

        system->setVisible(true);  // already visible: no reset
        EXPECT_FLOAT_EQ(system->getElapsed(), 0.5f);
        system->setVisible(false);
        EXPECT_EQ(system->isActive(), !resetSwitch);
        // Stopping moves the elapsed time to the full duration of 3 s; without the switch, hiding
        // leaves the clock alone.
        EXPECT_FLOAT_EQ(system->getElapsed(), resetSwitch ? 3.f : 0.5f);
        system->setVisible(true);
        EXPECT_TRUE(system->isActive());
        // The reset only ends the particles' lives, so an update, even one of no time, is needed
        // before the count drops to 0.
        system->update(0.f);
        EXPECT_EQ(system->getParticleCount(), resetSwitch ? 0 : 4);

        system->setVisibleOnly(false);  // bypasses the rule
        EXPECT_TRUE(system->isActive());
        EXPECT_FALSE(system->isVisible());
    }
}

// The colours are always scaled from saved copies, not from the last result; otherwise the step to
// opacity 0 would lose them for good. Only red, green and blue are scaled, while alpha keeps its
// value.
TYPED_TEST(ParticleRulesTest, OpacityInheritedThroughTheParentsScalesColoursAndBlend) {
    const BlendFunc saved{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    const Color4F start(1.f, 0.5f, 0.25f, 0.8f);
    const Color4F endVar(0.5f, 0.5f, 0.5f, 0.5f);
    for (bool opacitySwitch : {true, false}) {
        SCOPED_TRACE(opacitySwitch);
        EngineConfig::setParticleOpacity(opacitySwitch);
        engine::Node* grandparent = engine::Node::create();
        engine::Node* parent = engine::Node::create();
        // Both levels must cascade, or the grandparent's opacity would not get through the parent
        // to the system.
        grandparent->setCascadeOpacityEnabled(true);
        parent->setCascadeOpacityEnabled(true);
        grandparent->addChild(parent);
        auto* system = TypeParam::make();
        system->setBlendFunc(saved);
        system->setStartColor(start);
        system->setEndColorVar(endVar);
        parent->addChild(system);

        // The displayed value is the product over 255, cut to a whole number: 102 x 247 / 255 =
        // 98.8 gives 98. The first two rows sit on either side of the limit of 100 for the blend
        // change.
        struct Step {
            uint8_t grandparent, parent;
            uint8_t displayed;
        } steps[] = {
            {102, 250, 100},  // 250 x 102 / 255 = 100: the saved blend
            {102, 247, 98},   // below 100: additive
            {255, 255, 255},
            {0, 255, 0},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(int(s.displayed));
            grandparent->setOpacity(s.grandparent);
            parent->setOpacity(s.parent);
            ASSERT_EQ(system->getDisplayedOpacity(), s.displayed);
            if (!opacitySwitch) {
                EXPECT_EQ(system->getBlendFunc(), saved);
                EXPECT_EQ(system->getStartColor(), start);
                continue;
            }
            EXPECT_EQ(system->getBlendFunc(), s.displayed >= 100 ? saved : BlendFunc::ADDITIVE);
            const float f = s.displayed / 255.f;
            EXPECT_FLOAT_EQ(system->getStartColor().r, start.r * f);
            EXPECT_FLOAT_EQ(system->getStartColor().b, start.b * f);
            EXPECT_FLOAT_EQ(system->getStartColor().a, start.a);
            EXPECT_FLOAT_EQ(system->getEndColorVar().g, endVar.g * f);
            EXPECT_FLOAT_EQ(system->getEndColorVar().a, endVar.a);
        }
        // A colour set after the copies were taken gives way to the saved one.
        system->setStartColor(Color4F(0, 0, 0, 1));
        // The opacity change triggers a new scaling from the saved colour, at factor 1, which
        // overwrites the black. With the switch off nothing is recomputed and the black stays.
        grandparent->setOpacity(255);
        EXPECT_EQ(system->getStartColor(), opacitySwitch ? start : Color4F(0, 0, 0, 1));
    }
}

// Rotations are set in degrees and summed in radians: 60 + 30 = 90 degrees is pi / 2 for the
// child, while the parent counts only its own 60, pi / 3.
TEST(WorldRotationTest, SumsTheRotationsOfTheNodeAndItsAncestors) {
    engine::Node* parent = engine::Node::create();
    engine::Node* child = engine::Node::create();
    parent->addChild(child);
    parent->setRotation(60.f);
    child->setRotation(30.f);
    EXPECT_FLOAT_EQ(child->getWordRoation(), 3.14159265f / 2);
    EXPECT_FLOAT_EQ(parent->getWordRoation(), 3.14159265f / 3);
}

}  // namespace
