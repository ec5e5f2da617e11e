/*
 * Checks the easing actions against one shared table, allEases(), so a new ease added there is
 * covered by the tests for end points, exact landing, reversal and cloning. Single curve values
 * come from a second table that refers to the eases by name. Most tests wrap a float tween from 0
 * to 1, whose callback value is then the eased progress itself, and call update() directly instead
 * of stepping frames. Only the move test goes through the running scene.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/ActionTween.h"
#include "engine/action_fixture.h"

namespace engine {
namespace {

using EaseFactory = std::function<ActionInterval*(ActionInterval*)>;

struct NamedEase {
    const char* name;
    EaseFactory make;
    // EaseInOut2 keeps the default although it has a rate, because its curve is its own mirror:
    // f(0.25) = 0.125 = 1 - f(0.75).
    bool mirroredReverse = true;  // the reverse's curve is 1 - f(1 - t)
};

// Every ease, with the parameters used in the curve table below.
const std::vector<NamedEase>& allEases() {
    // Built once on first use. The static lifetime lets easeNamed() hand out references into the
    // table.
    static const std::vector<NamedEase> eases = {
        // The rate eases reverse with the inverted rate instead.
        {"EaseIn2", [](ActionInterval* a) { return EaseIn::create(a, 2.f); }, false},
        {"EaseIn3", [](ActionInterval* a) { return EaseIn::create(a, 3.f); }, false},
        {"EaseOut2", [](ActionInterval* a) { return EaseOut::create(a, 2.f); }, false},
        {"EaseInOut2", [](ActionInterval* a) { return EaseInOut::create(a, 2.f); }},
        {"SineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }},
        {"SineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }},
        {"SineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }},
        {"ExpIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); }},
        {"ExpOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); }},
        {"ExpInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }},
        {"BackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }},
        {"BackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }},
        {"BackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }},
        {"BounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }},
        {"BounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }},
        {"BounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); }},
        {"ElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a); }},
        {"ElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a); }},
        {"ElasticOutP05", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.5f); }},
        {"ElasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a); }},
        {"QuadIn", [](ActionInterval* a) { return EaseQuadraticActionIn::create(a); }},
        {"QuadOut", [](ActionInterval* a) { return EaseQuadraticActionOut::create(a); }},
        {"QuadInOut", [](ActionInterval* a) { return EaseQuadraticActionInOut::create(a); }},
        {"CubicIn", [](ActionInterval* a) { return EaseCubicActionIn::create(a); }},
        {"CubicOut", [](ActionInterval* a) { return EaseCubicActionOut::create(a); }},
        {"CubicInOut", [](ActionInterval* a) { return EaseCubicActionInOut::create(a); }},
        {"QuartIn", [](ActionInterval* a) { return EaseQuarticActionIn::create(a); }},
        {"QuartOut", [](ActionInterval* a) { return EaseQuarticActionOut::create(a); }},
        {"QuartInOut", [](ActionInterval* a) { return EaseQuarticActionInOut::create(a); }},
        {"QuintIn", [](ActionInterval* a) { return EaseQuinticActionIn::create(a); }},
        {"QuintOut", [](ActionInterval* a) { return EaseQuinticActionOut::create(a); }},
        {"QuintInOut", [](ActionInterval* a) { return EaseQuinticActionInOut::create(a); }},
        {"Bezier", [](ActionInterval* a) { return EaseBezierAction::create(a); }},
        {"Bezier0101",
         [](ActionInterval* a) {
             // The control values are set after create(), so this entry needs a local variable
             // where the others return directly.
             auto* e = EaseBezierAction::create(a);
             e->setBezierParameters(0.f, 1.f, 0.f, 1.f);
             return e;
         }},
    };
    return eases;
}

const EaseFactory& easeNamed(const std::string& name) {
    for (const auto& e : allEases())
        if (name == e.name) return e.make;
    ADD_FAILURE() << "no ease " << name;
    return allEases().front().make;
}

class EaseTest : public testing::ActionFixture {
protected:
    // The eased progress at `t`, read through a 0 -> 1 float tween.
    float easedAt(const EaseFactory& make, float t) {
        // Lies far outside the range of the curves, so a tween that never called back cannot pass
        // for a real result.
        float value = -100.f;
        ActionInterval* ease = make(ActionFloat::create(1.f, 0.f, 1.f, [&value](float v) { value = v; }));
        // The start has to come before update(), because it prepares the inner tween. Calling both
        // by hand gives the exact progress t, without rounding from summed frame times.
        ease->startWithTarget(node);
        ease->update(t);
        ease->stop();
        return value;
    }
};

// Expected values worked out by hand from each curve's formula.
TEST_F(EaseTest, CurvesMatchTheirFormulas) {
    struct Case {
        const char* ease;
        float t;
        float expected;
    };
    // The in-out curves are the two halves at half scale. ElasticInOut at 0.25 is ElasticIn(0.5) /
    // 2 = -0.015625 / 2 = -0.0078125, and at 0.75 it is ElasticOut(0.5) / 2 + 0.5 = 1.0078125. The
    // cubic, quartic and quintic entries follow the same pattern. Back and elastic values may
    // leave the range 0 to 1, so progress must not be clamped.
    const Case cases[] = {
        {"EaseIn2", 0.5f, 0.25f},            // t^2
        {"EaseIn3", 0.5f, 0.125f},           // t^3
        {"EaseOut2", 0.25f, 0.5f},           // t^(1/2)
        {"EaseInOut2", 0.25f, 0.125f},       // 0.5 (2t)^2
        {"EaseInOut2", 0.75f, 0.875f},       // 1 - 0.5 (2 - 2t)^2
        {"SineIn", 0.5f, 0.29289322f},       // 1 - cos(pi/4)
        {"SineOut", 0.5f, 0.70710678f},      // sin(pi/4)
        {"SineInOut", 0.25f, 0.14644661f},   // (1 - cos(pi/4)) / 2
        {"ExpIn", 0.5f, 0.03125f},           // 2^(10 (t - 1))
        {"ExpOut", 0.5f, 0.96875f},          // 1 - 2^(-10 t)
        {"ExpInOut", 0.25f, 0.015625f},      // 0.5 * 2^-5
        {"ExpInOut", 0.75f, 0.984375f},      // 0.5 * (2 - 2^-5)
        {"BackIn", 0.5f, -0.0876975f},       // 0.25 (2.70158 * 0.5 - 1.70158)
        {"BackOut", 0.5f, 1.0876975f},       // mirror of BackIn
        {"BackInOut", 0.25f, -0.0996818f},   // s = 1.70158 * 1.525, 0.5 * 0.25 ((s + 1) 0.5 - s)
        {"BounceOut", 0.2f, 0.3025f},        // 7.5625 t^2
        {"BounceOut", 0.5f, 0.765625f},      // second arc: 7.5625 (t - 1.5/2.75)^2 + 0.75
        {"BounceIn", 0.5f, 0.234375f},       // 1 - BounceOut(0.5)
        {"BounceInOut", 0.25f, 0.1171875f},  // (1 - BounceOut(0.5)) / 2
        {"BounceInOut", 0.75f, 0.8828125f},  // BounceOut(0.5) / 2 + 0.5
        {"ElasticOut", 0.5f, 1.015625f},     // 2^-5 sin(5 pi / 6) + 1, period 0.3
        {"ElasticIn", 0.5f, -0.015625f},     // -2^-5 sin(pi / 6)
        {"ElasticOutP05", 0.5f, 0.96875f},   // period 0.5: 2^-5 sin(3 pi / 2) + 1
        {"ElasticInOut", 0.25f, -0.0078125f},
        {"ElasticInOut", 0.75f, 1.0078125f},
        {"QuadIn", 0.5f, 0.25f},
        {"QuadOut", 0.5f, 0.75f},
        {"QuadInOut", 0.25f, 0.125f},
        {"QuadInOut", 0.75f, 0.875f},
        {"CubicIn", 0.5f, 0.125f},
        {"CubicOut", 0.5f, 0.875f},
        {"CubicInOut", 0.25f, 0.0625f},
        {"CubicInOut", 0.75f, 0.9375f},
        {"QuartIn", 0.5f, 0.0625f},
        {"QuartOut", 0.5f, 0.9375f},
        {"QuartInOut", 0.25f, 0.03125f},
        {"QuartInOut", 0.75f, 0.96875f},
        {"QuintIn", 0.5f, 0.03125f},
        {"QuintOut", 0.5f, 0.96875f},
        {"QuintInOut", 0.25f, 0.015625f},
        {"QuintInOut", 0.75f, 0.984375f},
        {"Bezier", 0.25f, 0.15625f},     // control values 0, 0, 1, 1: 3t^2 - 2t^3
        {"Bezier0101", 0.25f, 0.4375f},  // 3 t (1-t)^2 + t^3
    };
    for (const auto& c : cases) {
        // The tolerance leaves room for float rounding in sines and powers; only the end points
        // have to be exact.
        EXPECT_NEAR(easedAt(easeNamed(c.ease), c.t), c.expected, 2e-6f) << c.ease << " at " << c.t;
    }
}

TEST_F(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (const auto& e : allEases()) {
        // A bare formula is not enough for every curve. At t = 0 the ExpIn formula 2^(10 (t - 1))
        // gives 2^-10, about 0.00098, and ExpOut misses 1 by the same amount at t = 1, so the ends
        // need separate handling.
        EXPECT_EQ(easedAt(e.make, 0.f), 0.f) << e.name;
        EXPECT_EQ(easedAt(e.make, 1.f), 1.f) << e.name;
    }
}

// A move under any ease lands exactly on its target after stepped frames.
TEST_F(EaseTest, EasedMoveEndsExactlyAtTarget) {
    // Neither number has an exact float form, so adding a rounded difference to the start could
    // miss the target by a last digit. The comparison below allows no such error.
    const Vec2 target(0.3f, 0.7f);
    for (const auto& e : allEases()) {
        // Each ease starts from the same place, since the previous round left the node at the
        // target.
        node->setPosition(0.1f, 0.2f);
        node->runAction(e.make(MoveTo::create(1.f, target)));
        // Seven steps of 0.15 s already pass the duration of 1 s (1.05 s), and the eighth leaves
        // one to spare. No step falls exactly on the end, so the last one must not overshoot.
        frames(8, 0.15f);
        EXPECT_EQ(node->getPosition(), target) << e.name;
        // An action left running would move the node during the next round as well.
        EXPECT_EQ(node->getNumberOfRunningActions(), 0) << e.name;
    }
}

// A reversed ease runs the reversed inner action along the curve mirrored in time, so the
// reverse of a 0 -> 1 tween shows at t the value the original shows at 1 - t.
TEST_F(EaseTest, ReverseMirrorsTheCurveInTime) {
    for (const auto& e : allEases()) {
        if (!e.mirroredReverse) continue;
        float value = -100.f;
        ActionInterval* forward =
            e.make(ActionFloat::create(1.f, 0.f, 1.f, [&value](float v) { value = v; }));
        // Example with QuadIn at t = 0.2: forward at 0.8 shows 0.64. The mirrored curve gives 1 -
        // 0.64 = 0.36, and the inner tween now runs from 1 to 0, so it shows 1 - 0.36 = 0.64 too.
        auto* backward = forward->reverse();
        ASSERT_NE(backward, nullptr) << e.name;
        EXPECT_EQ(backward->getDuration(), 1.f);
        for (float t : {0.2f, 0.5f, 0.7f}) {
            // Both actions are started anew for each t, so no state from the previous time is
            // carried over.
            forward->startWithTarget(node);
            forward->update(1.f - t);
            // Both directions write to the same variable, so this value must be saved before
            // backward runs.
            const float original = value;
            backward->startWithTarget(node);
            backward->update(t);
            EXPECT_NEAR(value, original, 2e-5f) << e.name << " at " << t;
        }
    }
}

TEST_F(EaseTest, RateEasesReverseWithInvertedRate) {
    // MoveBy is used because it can be reversed, and the expected rate is 1 / 4 = 0.25. reverse()
    // has to return a type that offers getRate(), or this test does not compile.
    auto* in = EaseIn::create(MoveBy::create(1.f, Vec2(10.f, 0.f)), 4.f);
    auto* reversed = in->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_FLOAT_EQ(reversed->getRate(), 0.25f);
    auto* out = EaseOut::create(MoveBy::create(1.f, Vec2(10.f, 0.f)), 4.f)->reverse();
    ASSERT_NE(out, nullptr);
    EXPECT_FLOAT_EQ(out->getRate(), 0.25f);
}

TEST_F(EaseTest, EaseOfActionWithoutReverseHasNoReverse) {
    // MoveTo knows only its destination and has no reverse. The ease has to pass that nullptr on
    // instead of wrapping it.
    EXPECT_EQ(EaseSineIn::create(MoveTo::create(1.f, Vec2(1.f, 1.f)))->reverse(), nullptr);
    // Without an inner action create() returns nullptr, so callers have to check the result.
    EXPECT_EQ(EaseIn::create(nullptr, 2.f), nullptr);
}

// Clones keep their parameters (rate, period, control values): the same value at the same time.
TEST_F(EaseTest, CloneKeepsParameters) {
    for (const auto& e : allEases()) {
        float value = 0.f;
        ActionInterval* original =
            e.make(ActionFloat::create(1.f, 0.f, 1.f, [&value](float v) { value = v; }));
        // Cloned before the original starts, so the copy can take over only its settings.
        // ElasticOutP05 and Bezier0101 use other parameters than their plain versions and would
        // reveal a clone that fell back to defaults.
        auto* copy = original->clone();
        ASSERT_NE(copy, nullptr) << e.name;
        original->startWithTarget(node);
        original->update(0.3f);
        // The clone calls the same callback and overwrites value, so the first result is kept
        // here.
        const float fromOriginal = value;
        copy->startWithTarget(node);
        copy->update(0.3f);
        // Both run the same calculation on the same input, so no tolerance is needed.
        EXPECT_EQ(value, fromOriginal) << e.name;
    }
}

}  // namespace
}  // namespace engine
