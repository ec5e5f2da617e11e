/*
 * Reshapes the progress of an inner interval action with a curve. The easing functions are plain
 * maps from time to progress; an ActionEase takes the inner action's duration, starts and stops it
 * along with itself, and on update passes it the eased time. The create functions go through
 * makeEase, which initialises the object and autoreleases it or returns null. clone() copies the
 * inner action under the same curve, while reverse() reverses it and picks a matching curve. The
 * macro near the end generates the eases that need no parameter.
 */
#include "engine/2d/ActionEase.h"

#include <cmath>
#include <new>

#include "engine/2d/ActionCreate.h"
#include "engine/base/Types.h"

namespace engine {

namespace easing {

namespace {
constexpr float kHalfPi = kPi * 0.5f;
// With this value backIn dips to about -0.1, near t = 0.42, before it rises.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kDefaultPeriod = 0.3f;

// Exact comparison is intended: the curves use it to return precisely 0 and 1 at the ends, where
// their formulas may only come close. exponentialIn, for example, would start at 2^-10, about
// 0.001.
bool isEnd(float t) {
    return t == 0.f || t == 1.f;
}

// The bounce curve from 0 to 1: four falling arcs, each lower than the last.
float bounceTime(float t) {
    // Since 2.75 squared is 7.5625, this arc reaches exactly 1 at t = 1 / 2.75, where the next one
    // takes over.
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        // Centres t on the arc's lowest point, which is 0.75. At t = 2 / 2.75 the offset is 0.5 /
        // 2.75, giving 0.25 + 0.75 = 1, so the arcs join without a jump. The later arcs work the
        // same way with smaller dips.
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// The elastic curves divide by the period, so zero, negative and NaN values are replaced by the
// default.
float validPeriod(float period) {
    return period > 0.f ? period : kDefaultPeriod;
}
}  // namespace

float easeIn(float t, float rate) {
    return isEnd(t) ? t : std::pow(t, rate);
}
// The inverse function of easeIn for the same rate: with rate 2, easeIn(0.5) is 0.25 and
// easeOut(0.25) is 0.5.
float easeOut(float t, float rate) {
    return isEnd(t) ? t : std::pow(t, 1.f / rate);
}
// Each half works on doubled time and covers half the range, so both meet at 0.5. With rate 2, t =
// 0.25 gives 0.125 and t = 0.75 gives 0.875.
float easeInOut(float t, float rate) {
    if (isEnd(t)) return t;
    t *= 2.f;
    if (t < 1.f) return 0.5f * std::pow(t, rate);
    return 1.f - 0.5f * std::pow(2.f - t, rate);
}

float sineIn(float t) {
    return isEnd(t) ? t : 1.f - std::cos(t * kHalfPi);
}
float sineOut(float t) {
    return isEnd(t) ? t : std::sin(t * kHalfPi);
}
float sineInOut(float t) {
    return isEnd(t) ? t : -0.5f * (std::cos(kPi * t) - 1.f);
}

float exponentialIn(float t) {
    return isEnd(t) ? t : std::pow(2.f, 10.f * (t - 1.f));
}
float exponentialOut(float t) {
    return isEnd(t) ? t : 1.f - std::pow(2.f, -10.f * t);
}
// Both branches give 0.5 at t = 0.5, so the curve is continuous where they switch.
float exponentialInOut(float t) {
    if (isEnd(t)) return t;
    t *= 2.f;
    if (t < 1.f) return 0.5f * std::pow(2.f, 10.f * (t - 1.f));
    return 0.5f * (2.f - std::pow(2.f, -10.f * (t - 1.f)));
}

float backIn(float t) {
    if (isEnd(t)) return t;
    const float s = kBackOvershoot;
    return t * t * ((s + 1.f) * t - s);
}
// The mirror of backIn, 1 - backIn(1 - t): it climbs to about 1.1 and then settles at 1.
float backOut(float t) {
    if (isEnd(t)) return t;
    const float s = kBackOvershoot;
    t -= 1.f;
    return t * t * ((s + 1.f) * t + s) + 1.f;
}
float backInOut(float t) {
    if (isEnd(t)) return t;
    // Each half is scaled by 0.5, which would also halve the overshoot; the larger factor keeps
    // the dip near -0.1.
    const float s = kBackOvershoot * 1.525f;
    t *= 2.f;
    if (t < 1.f) return t * t * ((s + 1.f) * t - s) * 0.5f;
    t -= 2.f;
    return t * t * ((s + 1.f) * t + s) * 0.5f + 1.f;
}

float bounceOut(float t) {
    return isEnd(t) ? t : bounceTime(t);
}
// Mirrors bounceOut in time and value, so the small bounces come first.
float bounceIn(float t) {
    return isEnd(t) ? t : 1.f - bounceTime(1.f - t);
}
float bounceInOut(float t) {
    if (isEnd(t)) return t;
    // The first half is bounceIn squeezed into 0 to 0.5, the second bounceOut squeezed into 0.5 to
    // 1. For t = 0.25, bounceTime(0.5) is 0.765625 and the result is about 0.117.
    if (t < 0.5f) return (1.f - bounceTime(1.f - 2.f * t)) * 0.5f;
    return bounceTime(2.f * t - 1.f) * 0.5f + 0.5f;
}

float elasticIn(float t, float period) {
    if (isEnd(t)) return t;
    const float p = validPeriod(period);
    // A quarter-period shift. At t = 1 the sine argument becomes -pi/2, so the negated sine is 1
    // and the curve arrives at its end value without a jump.
    const float s = p / 4.f;
    t -= 1.f;
    return -std::pow(2.f, 10.f * t) * std::sin((t - s) * 2.f * kPi / p);
}
float elasticOut(float t, float period) {
    if (isEnd(t)) return t;
    const float p = validPeriod(period);
    const float s = p / 4.f;
    // Here the same shift makes the formula start at 0: the sine is -1 at t = 0 and the added 1
    // cancels it. The swing around 1 then decays with 2^(-10t).
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * kPi / p) + 1.f;
}
float elasticInOut(float t, float period) {
    if (isEnd(t)) return t;
    const float p = validPeriod(period);
    const float s = p / 4.f;
    // Maps time to -1..1, so that the growing half and the decaying half meet at 0, where both
    // give 0.5.
    t = t * 2.f - 1.f;
    if (t < 0.f) return -0.5f * std::pow(2.f, 10.f * t) * std::sin((t - s) * 2.f * kPi / p);
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * kPi / p) * 0.5f + 1.f;
}

// The pure powers need no end check, as they are exact at 0 and 1.
float quadraticIn(float t) {
    return t * t;
}
float quadraticOut(float t) {
    return isEnd(t) ? t : -t * (t - 2.f);
}
float quadraticInOut(float t) {
    if (isEnd(t)) return t;
    t *= 2.f;
    if (t < 1.f) return 0.5f * t * t;
    t -= 1.f;
    // For t = 0.75, doubled and shifted to 0.5, this is -0.5 * (0.5 * -1.5 - 1) = 0.875.
    return -0.5f * (t * (t - 2.f) - 1.f);
}

float cubicIn(float t) {
    return t * t * t;
}
float cubicOut(float t) {
    if (isEnd(t)) return t;
    // Shifted time is negative and an odd power keeps the sign, so adding 1 gives 1 - (1 - t)^3; t
    // = 0.5 yields 0.875.
    t -= 1.f;
    return t * t * t + 1.f;
}
float cubicInOut(float t) {
    if (isEnd(t)) return t;
    t *= 2.f;
    if (t < 1.f) return 0.5f * t * t * t;
    t -= 2.f;
    return 0.5f * (t * t * t + 2.f);
}

float quarticIn(float t) {
    return t * t * t * t;
}
float quarticOut(float t) {
    if (isEnd(t)) return t;
    t -= 1.f;
    // An even power loses the sign of the shifted time, so it is subtracted from 1 here, unlike in
    // the cubic and quintic versions.
    return 1.f - t * t * t * t;
}
float quarticInOut(float t) {
    if (isEnd(t)) return t;
    t *= 2.f;
    if (t < 1.f) return 0.5f * t * t * t * t;
    t -= 2.f;
    return 1.f - 0.5f * t * t * t * t;
}

float quinticIn(float t) {
    return t * t * t * t * t;
}
float quinticOut(float t) {
    if (isEnd(t)) return t;
    t -= 1.f;
    return t * t * t * t * t + 1.f;
}
float quinticInOut(float t) {
    if (isEnd(t)) return t;
    t *= 2.f;
    if (t < 1.f) return 0.5f * t * t * t * t * t;
    t -= 2.f;
    return 0.5f * (t * t * t * t * t + 2.f);
}

// A Bezier curve over single values, with t used directly as the curve parameter. The result is p0
// at t = 0 and p3 at t = 1, so the ends are 0 and 1 only if those two values are.
float cubicBezier(float t, float p0, float p1, float p2, float p3) {
    const float u = 1.f - t;
    return u * u * u * p0 + 3.f * t * u * u * p1 + 3.f * t * t * u * p2 + t * t * t * p3;
}

}  // namespace easing

// === ActionEase ==================================================================================

bool ActionEase::initWithAction(ActionInterval* action) {
    // Refuses a second initialisation as well as null, since overwriting _inner would lose the
    // reference held on the first action.
    if (!action || _inner) return false;
    _inner = action;
    _inner->retain();
    // The duration is copied once; a later change to the inner action's duration is not picked up.
    return ActionInterval::initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() {
    safeRelease(_inner);
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action needs its own start, because it is driven through update() alone and its
    // step() is not called from here. _inner must be set, so initWithAction has to have succeeded
    // first.
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float time) {
    // Back and elastic curves leave the range 0 to 1, so the inner action can receive progress
    // slightly below 0 or above 1.
    _inner->update(easeTime(time));
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    _rate = rate;
    return ActionEase::initWithAction(action);
}

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    _period = period;
    return ActionEase::initWithAction(action);
}

namespace {
// The reversed inner action, or null (then the ease has no reverse either).
template <class Ease, class... Args>
Ease* easeReversed(ActionInterval* inner, Args... args) {
    // The curve arguments come from the caller, because each ease decides how its parameter
    // changes on reversal.
    ActionInterval* reversed = inner->reverse();
    return reversed ? Ease::create(reversed, args...) : nullptr;
}

template <class Ease, class... Args>
Ease* makeEase(ActionInterval* action, Args... args) {
    // The check on ease keeps initWithAction from being called after a failed allocation. A failed
    // initialisation, such as a null action, makes the helper release the object and return null.
    auto* ease = new (std::nothrow) Ease();
    return autoreleasedOrNull(ease, ease && ease->initWithAction(action, args...));
}
}  // namespace

// === rate eases ==================================================================================

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    return makeEase<EaseIn>(action, rate);
}
EaseIn* EaseIn::clone() const {
    return create(_inner->clone(), _rate);
}
EaseIn* EaseIn::reverse() const {
    // The reversed action keeps the same class with the reciprocal rate: rate 2 becomes 0.5, a
    // square-root curve.
    return easeReversed<EaseIn>(_inner, 1.f / _rate);
}
float EaseIn::easeTime(float time) const {
    return easing::easeIn(time, _rate);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    return makeEase<EaseOut>(action, rate);
}
EaseOut* EaseOut::clone() const {
    return create(_inner->clone(), _rate);
}
EaseOut* EaseOut::reverse() const {
    return easeReversed<EaseOut>(_inner, 1.f / _rate);
}
float EaseOut::easeTime(float time) const {
    return easing::easeOut(time, _rate);
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    return makeEase<EaseInOut>(action, rate);
}
EaseInOut* EaseInOut::clone() const {
    return create(_inner->clone(), _rate);
}
EaseInOut* EaseInOut::reverse() const {
    // The curve is symmetric about its midpoint, f(1 - t) = 1 - f(t), so the rate carries over
    // unchanged.
    return easeReversed<EaseInOut>(_inner, _rate);
}
float EaseInOut::easeTime(float time) const {
    return easing::easeInOut(time, _rate);
}

// === elastic eases ===============================================================================

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    return makeEase<EaseElasticIn>(action, period);
}
EaseElasticIn* EaseElasticIn::clone() const {
    return create(_inner->clone(), _period);
}
EaseElastic* EaseElasticIn::reverse() const {
    // elasticOut(t) equals 1 - elasticIn(1 - t) for the same period, so swapping the class plays
    // the motion backwards exactly.
    return easeReversed<EaseElasticOut>(_inner, _period);
}
float EaseElasticIn::easeTime(float time) const {
    return easing::elasticIn(time, _period);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    return makeEase<EaseElasticOut>(action, period);
}
EaseElasticOut* EaseElasticOut::clone() const {
    return create(_inner->clone(), _period);
}
EaseElastic* EaseElasticOut::reverse() const {
    return easeReversed<EaseElasticIn>(_inner, _period);
}
float EaseElasticOut::easeTime(float time) const {
    return easing::elasticOut(time, _period);
}

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
    return makeEase<EaseElasticInOut>(action, period);
}
EaseElasticInOut* EaseElasticInOut::clone() const {
    return create(_inner->clone(), _period);
}
EaseElastic* EaseElasticInOut::reverse() const {
    // Symmetric about the midpoint, hence its own reverse.
    return easeReversed<EaseElasticInOut>(_inner, _period);
}
float EaseElasticInOut::easeTime(float time) const {
    return easing::elasticInOut(time, _period);
}

// === Bezier ease =================================================================================

EaseBezierAction* EaseBezierAction::create(ActionInterval* action) {
    // The control values are not part of creation; set them with setBezierParameters before the
    // action runs.
    return makeEase<EaseBezierAction>(action);
}

void EaseBezierAction::setBezierParameters(float p0, float p1, float p2, float p3) {
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

EaseBezierAction* EaseBezierAction::clone() const {
    EaseBezierAction* copy = create(_inner->clone());
    // A fresh object does not carry this ease's control values, so they are copied by hand; copy
    // is null if creation failed.
    if (copy) copy->setBezierParameters(_p0, _p1, _p2, _p3);
    return copy;
}

EaseBezierAction* EaseBezierAction::reverse() const {
    // Mirrored in time: f'(t) = 1 - f(1 - t).
    EaseBezierAction* reversed = easeReversed<EaseBezierAction>(_inner);
    // Values 0, 0.2, 0.6, 1 become 0, 0.4, 0.8, 1: each is subtracted from 1 and the order is
    // turned round.
    if (reversed) reversed->setBezierParameters(1.f - _p3, 1.f - _p2, 1.f - _p1, 1.f - _p0);
    return reversed;
}

float EaseBezierAction::easeTime(float time) const {
    return easing::cubicBezier(time, _p0, _p1, _p2, _p3);
}

// === eases without parameters ====================================================================

#define ENGINE_DEFINE_EASE(Name, Reverse, curve) \
    Name* Name::create(ActionInterval* action) { \
        return makeEase<Name>(action);           \
    }                                            \
    Name* Name::clone() const {                  \
        return create(_inner->clone());          \
    }                                            \
    ActionEase* Name::reverse() const {          \
        return easeReversed<Reverse>(_inner);    \
    }                                            \
    float Name::easeTime(float time) const {     \
        return easing::curve(time);              \
    }

// Each entry gives the class, the class its reverse() creates and the curve function. In and Out
// name each other, because their curves are mirror images; the symmetric InOut eases name
// themselves. A new pair needs both entries to agree.
ENGINE_DEFINE_EASE(EaseSineIn, EaseSineOut, sineIn)
ENGINE_DEFINE_EASE(EaseSineOut, EaseSineIn, sineOut)
ENGINE_DEFINE_EASE(EaseSineInOut, EaseSineInOut, sineInOut)
ENGINE_DEFINE_EASE(EaseExponentialIn, EaseExponentialOut, exponentialIn)
ENGINE_DEFINE_EASE(EaseExponentialOut, EaseExponentialIn, exponentialOut)
ENGINE_DEFINE_EASE(EaseExponentialInOut, EaseExponentialInOut, exponentialInOut)
ENGINE_DEFINE_EASE(EaseBackIn, EaseBackOut, backIn)
ENGINE_DEFINE_EASE(EaseBackOut, EaseBackIn, backOut)
ENGINE_DEFINE_EASE(EaseBackInOut, EaseBackInOut, backInOut)
ENGINE_DEFINE_EASE(EaseBounceIn, EaseBounceOut, bounceIn)
ENGINE_DEFINE_EASE(EaseBounceOut, EaseBounceIn, bounceOut)
ENGINE_DEFINE_EASE(EaseBounceInOut, EaseBounceInOut, bounceInOut)
ENGINE_DEFINE_EASE(EaseQuadraticActionIn, EaseQuadraticActionOut, quadraticIn)
ENGINE_DEFINE_EASE(EaseQuadraticActionOut, EaseQuadraticActionIn, quadraticOut)
ENGINE_DEFINE_EASE(EaseQuadraticActionInOut, EaseQuadraticActionInOut, quadraticInOut)
ENGINE_DEFINE_EASE(EaseCubicActionIn, EaseCubicActionOut, cubicIn)
ENGINE_DEFINE_EASE(EaseCubicActionOut, EaseCubicActionIn, cubicOut)
ENGINE_DEFINE_EASE(EaseCubicActionInOut, EaseCubicActionInOut, cubicInOut)
ENGINE_DEFINE_EASE(EaseQuarticActionIn, EaseQuarticActionOut, quarticIn)
ENGINE_DEFINE_EASE(EaseQuarticActionOut, EaseQuarticActionIn, quarticOut)
ENGINE_DEFINE_EASE(EaseQuarticActionInOut, EaseQuarticActionInOut, quarticInOut)
ENGINE_DEFINE_EASE(EaseQuinticActionIn, EaseQuinticActionOut, quinticIn)
ENGINE_DEFINE_EASE(EaseQuinticActionOut, EaseQuinticActionIn, quinticOut)
ENGINE_DEFINE_EASE(EaseQuinticActionInOut, EaseQuinticActionInOut, quinticInOut)

#undef ENGINE_DEFINE_EASE

}  // namespace engine
