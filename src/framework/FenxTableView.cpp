/*
 * Turns finger drags into content offset changes and, on release, into a glide that slows down. A
 * press stops a running glide and clears the samples, each accepted move shifts the content and
 * records a distance with its time, and the release turns those samples into a velocity. That
 * velocity sets the glide's length and duration, and update advances the glide until it reaches
 * its target. Drag and glide both go through moveInnerContainer, so the direction filter applies
 * to either. The press must come first, because it sets the timestamp from which the first sample
 * is measured.
 */
#include "framework/FenxTableView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/base/Touch.h"

using engine::Size;
using engine::Touch;
using engine::Vec2;
using engine::extension::TableViewDataSource;

namespace {

// The hook is a local static, built on first use, so it can be set or read even during static
// initialisation. All tables share it.
std::function<int64_t()>& clockHook() {
    static std::function<int64_t()> hook;
    return hook;
}

}  // namespace

FenxTableView* FenxTableView::create() {
    return create(nullptr, Size::ZERO, nullptr);
}

FenxTableView* FenxTableView::create(TableViewDataSource* dataSource, const Size& size) {
    return create(dataSource, size, nullptr);
}

FenxTableView* FenxTableView::create(TableViewDataSource* dataSource, const Size& size,
                                     engine::Node* container) {
    return createTable(new FenxTableView(), dataSource, size, container);
}

// Swapping the clock in the middle of a drag mixes two time bases in the next sample, because the
// previous timestamp came from the old clock.
void FenxTableView::setMillisecondClock(std::function<int64_t()> clock) {
    clockHook() = std::move(clock);
}

int64_t FenxTableView::nowMillis() {
    if (clockHook()) return clockHook()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --- glide ---------------------------------------------------------------------------------------
void FenxTableView::stopAutoScroll() {
    _autoScrolling = false;
    _autoScrollTotalTime = 0.f;
    _autoScrollAccumulatedTime = 0.f;
}

Vec2 FenxTableView::getHowMuchOutOfBoundary(const Vec2&) {
    return Vec2::ZERO;
}

// A bounceable table moves at half speed on an axis that is already out of bounds, so a 10 unit
// drag gives 5. Otherwise the step is corrected by the overshoot it would cause. Both depend on
// getHowMuchOutOfBoundary, so they act only where an override returns something other than zero.
void FenxTableView::scrollChildren(const Vec2& step) {
    Vec2 move = step;
    if (_bounceable) {
        const Vec2 out = getHowMuchOutOfBoundary(Vec2::ZERO);
        if (out.x != 0.f) move.x *= 0.5f;
        if (out.y != 0.f) move.y *= 0.5f;
    } else {
        move += getHowMuchOutOfBoundary(move);
    }
    moveInnerContainer(move, false);
}

void FenxTableView::moveInnerContainer(const Vec2& delta, bool) {
    setContentOffset(getContentOffset() + flattenVectorByDirection(delta), false);
}

Vec2 FenxTableView::flattenVectorByDirection(const Vec2& vector) const {
    Vec2 result = vector;
    if (_direction == Direction::HORIZONTAL) result.y = 0.f;
    if (_direction == Direction::VERTICAL) result.x = 0.f;
    return result;
}

// Distances and times are parallel lists and must be trimmed and extended together. Dropping the
// oldest entries first leaves at most the last MAX_SAMPLES movements to decide the glide.
void FenxTableView::gatherTouchMove(const Vec2& delta) {
    while (_touchMoveDisplacements.size() >= MAX_SAMPLES) {
        _touchMoveDisplacements.erase(_touchMoveDisplacements.begin());
        _touchMoveTimeDeltas.erase(_touchMoveTimeDeltas.begin());
    }
    _touchMoveDisplacements.push_back(delta);
    const int64_t now = nowMillis();
    _touchMoveTimeDeltas.push_back(static_cast<float>(now - _touchMovePreviousTimestamp) / 1000.f);
    _touchMovePreviousTimestamp = now;
}

// Divides the summed distance by the summed time: five samples of 10 units, 16 ms each, give 50 /
// 0.08 = 625 units per second. A zero total, with all samples in one millisecond, would divide by
// zero and so counts as no speed.
Vec2 FenxTableView::calculateTouchMoveVelocity() const {
    float total = 0.f;
    for (float t : _touchMoveTimeDeltas) total += t;
    if (total == 0.f || total >= MAX_SAMPLE_SPAN) return Vec2::ZERO;
    Vec2 sum;
    for (const Vec2& d : _touchMoveDisplacements) sum += d;
    return sum / total;
}

// The fourth root makes the duration grow slowly with speed: 80 units per second glide for 2
// seconds, 1280 for 4.
float FenxTableView::calculateAutoScrollTimeByInitialSpeed(float speed) {
    return std::sqrt(std::sqrt(speed / 5.f));
}

bool FenxTableView::fltEqualZero(const Vec2& vector) const {
    return std::fabs(vector.x) <= 0.0001f && std::fabs(vector.y) <= 0.0001f;
}

void FenxTableView::startInertiaScroll(const Vec2& velocity) {
    startAttenuatingAutoScroll(velocity * INERTIA_DISTANCE_RATIO, velocity);
}

void FenxTableView::startAttenuatingAutoScroll(const Vec2& movement, const Vec2& initialVelocity) {
    startAutoScroll(movement, calculateAutoScrollTimeByInitialSpeed(initialVelocity.length()), true);
}

void FenxTableView::startAutoScroll(const Vec2& movement, float seconds, bool) {
    _autoScrollTargetDelta = flattenVectorByDirection(movement);
    _autoScrolling = true;
    _autoScrollStartPosition = getContentOffset();
    _autoScrollTotalTime = seconds;
    _autoScrollAccumulatedTime = 0.f;
}

void FenxTableView::processAutoScrolling(float dt) {
    _autoScrollAccumulatedTime += dt;
    // A duration of zero counts as finished, so the content goes straight to the target and
    // nothing is divided by zero.
    const float p =
        _autoScrollTotalTime > 0.f ? std::min(1.f, _autoScrollAccumulatedTime / _autoScrollTotalTime) : 1.f;
    // The curve is (p - 1)^5 + 1: at half the time, 1 - 1/32, or about 97% of the distance, is
    // already covered.
    const float q = p - 1.f;
    const float eased = q * q * q * q * q + 1.f;
    bool reached = std::fabs(eased - 1.f) <= std::numeric_limits<float>::epsilon();

    Vec2 target = reached ? _autoScrollStartPosition + _autoScrollTargetDelta
                          : _autoScrollStartPosition + _autoScrollTargetDelta * eased;
    if (!_bounceable) {
        const Vec2 extra = getHowMuchOutOfBoundary(target - getContentOffset());
        if (!fltEqualZero(extra)) {
            target += extra;
            reached = true;
        }
    }
    if (reached) _autoScrolling = false;
    // The target is worked out from the start position each frame and turned into a step from the
    // current offset, so rounding errors don't add up over the glide.
    moveInnerContainer(target - getContentOffset(), reached);
}

void FenxTableView::setContentOffsetInDurationEaseInOut(const Vec2& offset, float duration) {
    // The running action must be stopped before its reference is dropped. The new one is retained
    // below because _animatedScroll keeps it beyond this call.
    if (_animatedScroll) {
        _container->stopAction(_animatedScroll);
        engine::safeRelease(_animatedScroll);
    }
    engine::Action* scroll = engine::Sequence::create(
        engine::EaseInOut::create(engine::MoveTo::create(duration, offset), 2.f),
        engine::CallFuncN::create([this](engine::Node* node) { stoppedAnimatedScroll(node); }), nullptr);
    scroll->retain();
    _animatedScroll = scroll;
    _container->runAction(scroll);
    schedule(schedule_selector(FenxTableView::performedAnimatedScroll));
}

void FenxTableView::onEnter() {
    TableView::onEnter();
    scheduleUpdate();
}

void FenxTableView::update(float dt) {
    if (_autoScrolling) processAutoScrolling(dt);
}

// --- touches -------------------------------------------------------------------------------------
Vec2 FenxTableView::touchDelta(Touch* touch) const {
    return convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
}

void FenxTableView::handlePressLogic(Touch*) {
    // Touching the table halts a glide where it stands.
    _autoScrolling = false;
    _touchMovePreviousTimestamp = nowMillis();
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
}

void FenxTableView::handleMoveLogic(Touch* touch) {
    const Vec2 delta = touchDelta(touch);
    scrollChildren(delta);
    gatherTouchMove(delta);
}

// The release adds one last sample, so a finger that rests before lifting gives no glide: a pause
// of 0.6 s alone exceeds MAX_SAMPLE_SPAN.
void FenxTableView::handleReleaseLogic(Touch* touch) {
    gatherTouchMove(touchDelta(touch));
    const Vec2 velocity = calculateTouchMoveVelocity();
    if (velocity != Vec2::ZERO) startInertiaScroll(velocity);
}

bool FenxTableView::onTouchBegan(Touch* touch, engine::Event*) {
    if (!isVisible() || !hasVisibleParents()) return false;
    if (_touches.size() > 2 || _touchMoved || !getViewRect().containsPoint(touch->getLocation()))
        return false;
    if (!isTracked(touch)) _touches.push_back(touch);

    if (_touches.size() == 1) {
        _touchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _touchLength = 0.f;
        handlePressLogic(touch);
    } else if (_touches.size() == 2) {
        beginPinch();
    }
    return true;
}

void FenxTableView::onTouchMoved(Touch* touch, engine::Event*) {
    if (!isVisible() || !isTracked(touch)) return;

    if (_touches.size() == 1 && _dragging) {
        const Vec2 newPoint = convertTouchToNodeSpace(touch);
        const float distance = dragDistance(newPoint - _touchPoint);
        // Until the finger has travelled MOVE_INCH nothing scrolls and no sample is taken. After
        // that only the movement since the previous event is applied, so the content doesn't jump
        // by the distance covered before.
        if (!_touchMoved && std::fabs(pointsToInches(distance)) < MOVE_INCH) return;
        _touchMoved = true;
        _touchPoint = newPoint;
        handleMoveLogic(touch);
    } else if (_touches.size() == 2 && !_dragging) {
        if (_touchLength == 0.f) return;  // both fingers went down on one point
        setZoomScale(getZoomScale() * pinchLength() / _touchLength);
    }
}

void FenxTableView::onTouchEnded(Touch* touch, engine::Event*) {
    // The touch object goes away after this event: a hidden view forgets it too.
    forgetTouch(touch);
    endDragIfNoTouches();
    if (!isVisible()) return;
    handleReleaseLogic(touch);
}

// A cancelled touch is handled like a release, so it can start a glide too.
void FenxTableView::onTouchCancelled(Touch* touch, engine::Event* event) {
    onTouchEnded(touch, event);
}
