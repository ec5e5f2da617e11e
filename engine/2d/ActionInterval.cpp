/*
 * Turns progress, normally 0 to 1, into changes of a node, and combines actions in order, side by
 * side or repeated. Containers retain their inner actions, forward start and stop, and rescale
 * progress for the inner update(); RepeatForever and Speed forward frame time through step()
 * instead. The leaf actions that change a node record its state in startWithTarget() and compute
 * from that record, so a start must come before update(). Position actions share stepAlongPath(),
 * which lets several add up on one node. An inner update may stop its container, so Sequence,
 * Spawn and Repeat recheck their running flag afterwards.
 */
#include "engine/2d/ActionInterval.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/2d/ActionCreate.h"
#include "engine/2d/Node.h"

namespace engine {

namespace {

// Refuses an empty list as well as a null entry. Sequence::update() depends on both: it uses count
// - 1 as an index and calls the entries unchecked.
bool allPresent(const std::vector<FiniteTimeAction*>& actions) {
    return !actions.empty() && std::none_of(actions.begin(), actions.end(), [](auto* a) { return !a; });
}

// Copies the raw pointers in order without retaining them; the init that receives the list does
// that.
std::vector<FiniteTimeAction*> toList(const Vector<FiniteTimeAction*>& actions) {
    return std::vector<FiniteTimeAction*>(actions.begin(), actions.end());
}

// Takes one reference per entry, so an action listed twice is retained twice and releaseAll()
// stays balanced.
void retainAll(const std::vector<FiniteTimeAction*>& actions) {
    for (auto* a : actions) a->retain();
}

// A clone that comes back null stays in the list, and allPresent() then makes the receiving init
// refuse it.
std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> copies;
    for (auto* a : actions) copies.push_back(a->clone());
    return copies;
}

void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (auto* a : actions) a->release();
    actions.clear();
}

uint8_t toByte(float value) {
    return static_cast<uint8_t>(clampf(value, 0.f, 255.f));
}

// Bezier polynomial with control values a, b, c, d at time t.
float bezierAt(float a, float b, float c, float d, float t) {
    // The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. At t = 0 the result
    // is a, at t = 1 it is d.
    const float u = 1.f - t;
    return u * u * u * a + 3.f * t * u * u * b + 3.f * t * t * u * c + t * t * t * d;
}

// Shortest turn from `start` (first brought into (-360, 360)) to `dst`. Returns the normalised
// start and stores the signed difference, within [-180, 180].
float shortestTurn(float start, float dst, float* diff) {
    // fmod keeps the sign: 400 becomes 40 and -400 becomes -40.
    start = std::fmod(start, 360.f);
    // The remainder can come close to 360 either way, so a turn of more than half a circle is
    // swapped for the opposite one. From 350 to 10 it is -340, which becomes 20. Exactly 180 or
    // -180 keeps its direction.
    float d = std::fmod(dst - start, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    *diff = d;
    return start;
}

// Position actions add up: the path starts where the target is, and any change of the target's
// position made outside the action since its last step shifts the rest of the path.
void startPath(Node* target, Vec2& start, Vec2& previous, Vec2& drift) {
    // `previous` equals the start so that the first step sees no outside change, and the drift is
    // cleared so that a restarted action does not carry over the shift of its last run.
    start = previous = target->getPosition();
    drift = Vec2::ZERO;
}

// Puts the target `offset` from the (shifted) start; at the end of an absolute form, exactly on
// `end` plus the outside drift.
void stepAlongPath(Node* target, const Vec2& offset, bool atAbsoluteEnd, const Vec2& end, Vec2& start,
                   Vec2& previous, Vec2& drift) {
    // Anything that differs from the position written last came from elsewhere, such as another
    // move on the same node. Example: start 0, delta 100, last written 50. If other code puts the
    // node at 60, `outside` is 10 and the start becomes 10, so progress 0.6 gives 70 and an
    // absolute end at 100 gives 110.
    const Vec2 outside = target->getPosition() - previous;
    if (!outside.isZero()) {
        start += outside;
        drift += outside;
    }
    Vec2 next = start + offset;
    // Start plus offset can miss the end by a rounding error, so the stored end is used instead.
    // The outside drift is added because this action must not undo what others moved.
    if (atAbsoluteEnd) next = drift.isZero() ? end : end + drift;
    target->setPosition(next);
    // Must hold what was just written, or the next step would take this action's own movement for
    // an outside change.
    previous = next;
}

}  // namespace

// === Sequence ====================================================================================

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    // The nothrow form gives null when memory runs out, so the init call is guarded here and in
    // the other create() functions.
    auto* sequence = new (std::nothrow) Sequence();
    return autoreleasedOrNull(sequence, sequence && sequence->initWithActions(actions));
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) {
    return create(toList(actions));
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return create(std::vector<FiniteTimeAction*>{one, two});
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    // A second init is refused, because it would overwrite the retained pointers without releasing
    // them.
    if (!allPresent(actions) || !_actions.empty()) return false;
    float total = 0.f;
    for (auto* a : actions) {
        // `_ends[i]` is the time at which action i is over, counted from the start of the
        // sequence. Durations 1, 0 and 2 give 1, 1 and 3; update() finds the running action from
        // these sums.
        total += a->getDuration();
        _ends.push_back(total);
    }
    _actions = actions;
    retainAll(_actions);
    return ActionInterval::initWithDuration(total);
}

Sequence::~Sequence() {
    // After a refused init the list is empty and nothing is released.
    releaseAll(_actions);
}

Sequence* Sequence::clone() const {
    return create(cloneAll(_actions));
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    // Both the order and the single actions are reversed: A, B becomes reverse of B, reverse of A.
    // One action without a reverse, such as a MoveTo, leaves the whole sequence without one.
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    // Restarting while active first stops the running inner action, so that it does not get a
    // second start without a stop in between.
    if (_active) stop();
    ActionInterval::startWithTarget(target);
    // -1 means that no action has been reached yet; `_currentStarted` tells whether the current
    // one still needs a stop.
    _current = -1;
    _currentStarted = false;
    _active = true;
}

void Sequence::stop() {
    // Cleared first: if stop() is called from inside an inner action's update, the loop in
    // update() sees the flag and returns.
    _active = false;
    if (_current >= 0 && _currentStarted) {
        // Cleared before the call so that a nested stop() does not stop the same action twice.
        _currentStarted = false;
        _actions[_current]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float time) {
    if (!_active) return;
    const int count = static_cast<int>(_actions.size());
    const float elapsed = time * _duration;

    // The action that covers `elapsed`: the first one not yet over. An action without duration
    // is over as soon as its start is reached, so it runs then.
    int found = count - 1;
    // From 1 on, the last action is taken without comparing times, since a rounded product could
    // still fall short of its end.
    if (time < 1.f) {
        for (int i = 0; i < count; ++i) {
            // With ends 1, 1 and 3 and `elapsed` at 1, the first two fail this test and index 2 is
            // found. The action without duration at index 1 is then run by the loop below.
            if (elapsed < _ends[i]) {
                found = i;
                break;
            }
        }
    }
    // Progress may fall back under an easing curve, but a finished action is not reopened. The
    // current one stays and may get a local time below 0.
    found = std::max(found, _current);

    // Finish every action between the current one and the found one.
    for (int i = std::max(_current, 0); i < found; ++i) {
        FiniteTimeAction* action = _actions[i];
        // The current action is usually started already, and a second start would make it record
        // its start state anew. Actions that a long frame jumped over are started here.
        if (i != _current || !_currentStarted) action->startWithTarget(_target);
        _current = i;
        _currentStarted = true;
        // Brings the action to its end state even if no frame hit its end, so the next one starts
        // from the right place.
        action->update(1.f);
        // The update may have run a callback that stopped this sequence; going on would start
        // further actions on a stopped one.
        if (!_active) return;
        // Cleared before the call, so that a stop() of the sequence from inside it does not stop
        // this action again.
        _currentStarted = false;
        action->stop();
        if (!_active) return;
    }

    FiniteTimeAction* action = _actions[found];
    // Recorded before the start call, so that a stop() arriving during it reaches the action.
    if (found != _current || !_currentStarted) {
        _current = found;
        _currentStarted = true;
        action->startWithTarget(_target);
    }
    // An action starts where the one before it ends.
    const float start = found == 0 ? 0.f : _ends[found - 1];
    const float length = action->getDuration();
    float local = 1.f;
    // With ends 1, 1 and 3, `elapsed` at 2 gives the last action (2 - 1) / 2 = 0.5. Zero length
    // keeps 1 and avoids the division. At the very end the last action gets exactly 1 rather than
    // a quotient, because moves, scales and rotations test for `time == 1.f` to set their end
    // values.
    if (length > 0.f && !(time == 1.f && found == count - 1)) local = (elapsed - start) / length;
    action->update(local);
}

// === Spawn =======================================================================================

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = new (std::nothrow) Spawn();
    return autoreleasedOrNull(spawn, spawn && spawn->initWithActions(actions));
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions) {
    return create(toList(actions));
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return create(std::vector<FiniteTimeAction*>{one, two});
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    // The same conditions as for a sequence: a full list, and no second init over retained
    // actions.
    if (!allPresent(actions) || !_actions.empty()) return false;
    float longest = 0.f;
    // The spawn lasts as long as its longest action; update() stretches progress for the shorter
    // ones.
    for (auto* a : actions) longest = std::max(longest, a->getDuration());
    _actions = actions;
    retainAll(_actions);
    return ActionInterval::initWithDuration(longest);
}

Spawn::~Spawn() {
    releaseAll(_actions);
}

Spawn* Spawn::clone() const {
    return create(cloneAll(_actions));
}

Spawn* Spawn::reverse() const {
    // Reversed in time, the shorter actions must end together instead of starting together.
    std::vector<FiniteTimeAction*> reversed;
    for (auto* a : _actions) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        const float wait = _duration - a->getDuration();
        // Example: actions of 3 and 1 give the shorter one a wait of 2 before its reverse, so both
        // finish at 3. The longest needs no wait and is used directly.
        if (wait > 0.f) r = Sequence::create(DelayTime::create(wait), r);
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    // Stops the inner actions of a run still in progress before they are started again.
    if (_running) stop();
    ActionInterval::startWithTarget(target);
    _running = true;
    for (auto* a : _actions) a->startWithTarget(target);
}

void Spawn::stop() {
    if (_running) {
        // Cleared before the inner stops, so that a nested stop() does not repeat them and an
        // update in progress ends its loop.
        _running = false;
        for (auto* a : _actions) a->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float time) {
    if (!_running) return;
    for (auto* a : _actions) {
        const float length = a->getDuration();
        float local;
        // The longest actions get the progress unchanged, including values below 0 or above 1 from
        // an easing curve, and exactly 1 at the end.
        if (length == _duration) {
            local = time;
        } else if (length <= 0.f || time >= 1.f) {
            // Actions without duration get 1 from the first update on, and again on later ones.
            // ActionInstant::update() ignores these repeats through its done flag.
            local = 1.f;
        } else {
            // In a spawn of 4, an action of 1 is at 0.125 * 4 / 1 = 0.5 when progress is 0.125.
            // From 0.25 on it is held at 1.
            local = std::min(1.f, time * _duration / length);
        }
        a->update(local);
        // One of the inner updates may have stopped the spawn, which has then stopped the
        // remaining actions too.
        if (!_running) return;
    }
}

// === Repeat ======================================================================================

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    auto* repeat = new (std::nothrow) Repeat();
    return autoreleasedOrNull(repeat, repeat && repeat->initWithAction(action, times));
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    // A second init is refused, since it would lose the reference held on the first inner action.
    if (!action || _inner) return false;
    _inner = action;
    _inner->retain();
    _times = times;
    // With zero times the duration passed on is 0, and startWithTarget() does not start the inner
    // action.
    return ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
}

Repeat::~Repeat() {
    safeRelease(_inner);
}

Repeat* Repeat::clone() const {
    return create(_inner->clone(), _times);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = _inner->reverse();
    // The runs are identical, so reversing the inner action and keeping the count is enough.
    return r ? create(r, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    if (_innerRunning) stop();
    ActionInterval::startWithTarget(target);
    _completed = 0;
    // With zero times `_innerRunning` stays false. update() then returns at once, which also keeps
    // `_times - 1` from wrapping around there.
    if (_times > 0) {
        _innerRunning = true;
        _inner->startWithTarget(target);
    }
}

void Repeat::stop() {
    if (_innerRunning) {
        // Cleared before the inner stop; update() reads it after its inner calls to notice that
        // the action was stopped.
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float time) {
    if (!_innerRunning) return;
    // The whole part counts finished runs and the fraction is the progress within the current one:
    // 3 times at 0.5 gives 1.5, the middle of the second run.
    const float progress = time * static_cast<float>(_times);
    unsigned int wanted;  // runs that must be complete
    if (time >= 1.f) {
        wanted = _times;
    } else {
        // The lower bound matters because an easing curve can give negative progress, and
        // converting a negative float of -1 or less to unsigned is undefined.
        wanted = static_cast<unsigned int>(std::max(0.f, std::floor(progress)));
        // Just below 1 the product may round up to `_times`. The cap leaves the last run open
        // until progress really reaches 1.
        wanted = std::min(wanted, _times - 1);
    }
    bool finishedNow = false;
    while (_completed < wanted) {
        // Each missed run is played to its end, so a long frame that spans several runs still
        // applies all of their effects.
        _inner->update(1.f);
        if (!_innerRunning) return;
        ++_completed;
        finishedNow = true;
        // Between runs the inner action is stopped and started again, which makes a relative move
        // continue from where it is now. After the last run it is left started, so that an
        // overshoot can still move it; stop() ends it later.
        if (_completed < _times) {
            _inner->stop();
            if (!_innerRunning) return;
            _inner->startWithTarget(_target);
        }
    }
    // When all runs are complete the last one stays the reference. With 3 runs and progress 1.1,
    // the inner action gets 3.3 - 2 = 1.3.
    const unsigned int run = std::min(_completed, _times - 1);
    if (time >= 1.f) {
        // Past the end (an overshooting ease): the last run follows.
        if (time > 1.f || !finishedNow)
            _inner->update(time == 1.f ? 1.f : progress - static_cast<float>(run));
        return;
    }
    // Falls below 0 when an easing curve steps back behind a run that is already complete, since
    // completed runs are not reopened.
    _inner->update(progress - static_cast<float>(run));
}

// === RepeatForever ===============================================================================

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* repeat = new (std::nothrow) RepeatForever();
    return autoreleasedOrNull(repeat, repeat && repeat->initWithAction(action));
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action || _inner) return false;
    _inner = action;
    _inner->retain();
    // The duration passed on is that of a single run.
    return ActionInterval::initWithDuration(action->getDuration());
}

RepeatForever::~RepeatForever() {
    safeRelease(_inner);
}

RepeatForever* RepeatForever::clone() const {
    return create(_inner->clone());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = _inner->reverse();
    // Without a reverse of the inner action there is nothing to repeat, so the result is null.
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    // Remembered because stopping or a callback may change `_target`; the restart below needs the
    // node this step began with.
    Node* target = _target;
    _inner->step(dt);
    // Besides an unfinished run, a target that changed during the step ends here, so an action
    // stopped by its own callback is not restarted.
    if (!_inner->isDone() || _target != target || !target) return;
    const float length = _inner->getDuration();
    // The time by which this frame went past the end belongs to the next run; dropping it would
    // make the loop fall behind a little on each round.
    float carry = _inner->getElapsed() - length;
    // After a very long frame the whole runs in between are skipped, not played: a length of 1 and
    // a carry of 2.5 leave 0.5.
    if (length > 0.f && carry > length) carry = std::fmod(carry, length);
    // Comes after the elapsed time has been read and before the new start, so that the inner
    // action sees a complete stop and start pair.
    _inner->stop();
    _inner->startWithTarget(target);
    // A run without duration happens once per frame; the next frame's step runs it again.
    if (length <= 0.f) return;
    // The restarted run's first step counts as its time 0; the carried time follows.
    _inner->step(0.f);
    // With a length of 1 and an elapsed time of 1.25, the new run is at 0.25 at the end of this
    // frame.
    if (carry > 0.f) _inner->step(carry);
}

// === Speed =======================================================================================

Speed* Speed::create(ActionInterval* action, float speed) {
    auto* result = new (std::nothrow) Speed();
    return autoreleasedOrNull(result, result && result->initWithAction(action, speed));
}

bool Speed::initWithAction(ActionInterval* action, float speed) {
    if (!action || _inner) return false;
    _inner = action;
    _inner->retain();
    _speed = speed;
    // No duration is set here: the end comes from the inner action through isDone().
    return true;
}

Speed::~Speed() {
    safeRelease(_inner);
}

Speed* Speed::clone() const {
    return create(_inner->clone(), _speed);
}

Speed* Speed::reverse() const {
    ActionInterval* r = _inner->reverse();
    // The factor is kept, so the reverse runs at the same pace.
    return r ? create(r, _speed) : nullptr;
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void Speed::stop() {
    // The inner action is stopped before the base class, here as in the other containers.
    _inner->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // Scales the frame time, not the progress: at speed 2 a dt of 0.1 becomes 0.2, and the inner
    // action finishes in half the time.
    _inner->step(dt * _speed);
}

bool Speed::isDone() const {
    return _inner->isDone();
}

// === TargetedAction ==============================================================================

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    auto* result = new (std::nothrow) TargetedAction();
    return autoreleasedOrNull(result, result && result->initWithTarget(target, action));
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action) {
    // The target is required here because start passes it on without a check.
    if (!target || !action || _action) return false;
    _action = action;
    _action->retain();
    setForcedTarget(target);
    return ActionInterval::initWithDuration(action->getDuration());
}

TargetedAction::~TargetedAction() {
    safeRelease(_action);
    safeRelease(_forcedTarget);
}

void TargetedAction::setForcedTarget(Node* target) {
    if (target == _forcedTarget) return;
    // The new target is retained before the old one is released, in case the old one holds the
    // last reference to it.
    safeRetain(target);
    safeRelease(_forcedTarget);
    _forcedTarget = target;
}

TargetedAction* TargetedAction::clone() const {
    // The copy acts on the same node but gets its own inner action, as the inner one holds the
    // state of its run.
    return create(_forcedTarget, _action->clone());
}

TargetedAction* TargetedAction::reverse() const {
    FiniteTimeAction* r = _action->reverse();
    return r ? create(_forcedTarget, r) : nullptr;
}

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The base class gets the node that runs this action, while the inner action works on the
    // forced target.
    _action->startWithTarget(_forcedTarget);
}

void TargetedAction::stop() {
    _action->stop();
    ActionInterval::stop();
}

void TargetedAction::update(float time) {
    _action->update(time);
}

// === DelayTime ===================================================================================

DelayTime* DelayTime::create(float duration) {
    auto* delay = new (std::nothrow) DelayTime();
    return autoreleasedOrNull(delay, delay && delay->initWithDuration(duration));
}

DelayTime* DelayTime::clone() const {
    return create(_duration);
}
DelayTime* DelayTime::reverse() const {
    return create(_duration);
}
// Nothing changes on the node; the action only takes up time, for example as a gap in a sequence
// or in Spawn::reverse().
void DelayTime::update(float /*time*/) {}

// === MoveBy / MoveTo =============================================================================

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* move = new (std::nothrow) MoveBy();
    return autoreleasedOrNull(move, move && move->initWithDuration(duration, delta));
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
    _delta = delta;
    return ActionInterval::initWithDuration(duration);
}

MoveBy* MoveBy::clone() const {
    return create(_duration, _delta);
}
MoveBy* MoveBy::reverse() const {
    // Returns the node by the same distance, from wherever it stands when the reverse starts.
    return create(_duration, -_delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPath(target, _startPosition, _previousPosition, _drift);
}

void MoveBy::update(float time) {
    if (!_target) return;
    // The exact end position applies only to the absolute form, MoveTo; a MoveBy ends at start
    // plus delta.
    stepAlongPath(_target, _delta * time, _absolute && time == 1.f, _endPosition, _startPosition,
                  _previousPosition, _drift);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* move = new (std::nothrow) MoveTo();
    return autoreleasedOrNull(move, move && move->initWithDuration(duration, position));
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    // Makes MoveBy::update() finish on `_endPosition`. The delta is not known before the node's
    // position is, so it is set on start.
    _absolute = true;
    _endPosition = position;
    return ActionInterval::initWithDuration(duration);
}

MoveTo* MoveTo::clone() const {
    return create(_duration, _endPosition);
}
MoveTo* MoveTo::reverse() const {
    // The position the node started from is not part of the action, so no reverse can be built.
    // Sequence, Spawn, Repeat and the other containers pass this null on.
    return nullptr;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Worked out anew on each start, so one MoveTo can be repeated or used again from a different
    // position.
    _delta = _endPosition - target->getPosition();
}

// === JumpBy / JumpTo =============================================================================

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* jump = new (std::nothrow) JumpBy();
    return autoreleasedOrNull(jump, jump && jump->initWithDuration(duration, delta, height, jumps));
}

bool JumpBy::initWithDuration(float duration, const Vec2& delta, float height, int jumps) {
    _delta = delta;
    _height = height;
    _jumps = jumps;
    return ActionInterval::initWithDuration(duration);
}

JumpBy* JumpBy::clone() const {
    return create(_duration, _delta, _height, _jumps);
}
JumpBy* JumpBy::reverse() const {
    // The path runs back, but the height keeps its sign: the jumps still go the same way.
    return create(_duration, -_delta, _height, _jumps);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPath(target, _startPosition, _previousPosition, _drift);
}

void JumpBy::update(float time) {
    if (!_target) return;
    // Each jump is a parabola over its share of the time, peaking at `_height`.
    const float phase = std::fmod(time * static_cast<float>(_jumps), 1.f);
    // With 2 jumps and progress 0.25 the phase is 0.5, and 4 * 0.5 * 0.5 = 1 gives the full
    // height. At progress 0.5 and 1 the phase is 0, so the node is back on the straight line. Zero
    // jumps give a plain move.
    const float lift = _height * 4.f * phase * (1.f - phase);
    const Vec2 offset(_delta.x * time, _delta.y * time + lift);

    stepAlongPath(_target, offset, _absolute && time == 1.f, _endPosition, _startPosition, _previousPosition,
                  _drift);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* jump = new (std::nothrow) JumpTo();
    return autoreleasedOrNull(jump, jump && jump->initWithDuration(duration, position, height, jumps));
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    _absolute = true;
    _endPosition = position;
    // The zero delta is a placeholder until startWithTarget() knows the distance.
    return JumpBy::initWithDuration(duration, Vec2::ZERO, height, jumps);
}

JumpTo* JumpTo::clone() const {
    return create(_duration, _endPosition, _height, _jumps);
}
JumpTo* JumpTo::reverse() const {
    return nullptr;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // The base start has recorded the same position, so start plus delta leads to the end point.
    _delta = _endPosition - target->getPosition();
}

// === BezierBy / BezierTo =========================================================================

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* bezier = new (std::nothrow) BezierBy();
    return autoreleasedOrNull(bezier, bezier && bezier->initWithDuration(duration, config));
}

bool BezierBy::initWithDuration(float duration, const BezierConfig& config) {
    _config = config;
    return ActionInterval::initWithDuration(duration);
}

BezierBy* BezierBy::clone() const {
    return create(_duration, _config);
}

BezierBy* BezierBy::reverse() const {
    // The same curve walked from its end: relative to the end, back to the start.
    BezierConfig r;
    // Example: end (10, 0) with control points (2, 5) and (8, 5) becomes end (-10, 0) with (-2, 5)
    // and (-8, 5). The control points change places because the one nearest the end is now met
    // first.
    r.endPosition = -_config.endPosition;
    r.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    r.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPath(target, _startPosition, _previousPosition, _drift);
}

void BezierBy::update(float time) {
    if (!_target) return;
    const BezierConfig& c = _config;
    // The first control value is 0 because the curve is relative to the start, which
    // stepAlongPath() adds.
    const Vec2 offset(bezierAt(0.f, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, time),
                      bezierAt(0.f, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, time));
    stepAlongPath(_target, offset, _absolute && time == 1.f, _endPosition, _startPosition, _previousPosition,
                  _drift);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* bezier = new (std::nothrow) BezierTo();
    return autoreleasedOrNull(bezier, bezier && bezier->initWithDuration(duration, config));
}

bool BezierTo::initWithDuration(float duration, const BezierConfig& config) {
    _absolute = true;
    // Keeps the absolute points apart from `_config`, which each start overwrites with relative
    // ones. clone() copies these, so a copy of a started action still has the right goal.
    _toConfig = config;
    return BezierBy::initWithDuration(duration, config);
}

BezierTo* BezierTo::clone() const {
    return create(_duration, _toConfig);
}
BezierTo* BezierTo::reverse() const {
    return nullptr;
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    const Vec2 start = target->getPosition();
    _endPosition = _toConfig.endPosition;
    // BezierBy::update() expects offsets from the start, so the node's position is subtracted from
    // all three points.
    _config.endPosition = _toConfig.endPosition - start;
    _config.controlPoint_1 = _toConfig.controlPoint_1 - start;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - start;
}

// === ScaleTo / ScaleBy ===========================================================================

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* scale = new (std::nothrow) ScaleTo();
    return autoreleasedOrNull(scale, scale && scale->initWithDuration(duration, scaleX, scaleY));
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    _endX = scaleX;
    _endY = scaleY;
    return ActionInterval::initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const {
    return create(_duration, _endX, _endY);
}
ScaleTo* ScaleTo::reverse() const {
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start scale is read here, not at creation, so that earlier actions of a sequence are
    // taken into account.
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float time) {
    if (!_target) return;
    // Sets the end values directly, since start plus difference can be off by a rounding error.
    // Progress above 1 goes through the formula below and overshoots.
    if (time == 1.f) {
        _target->setScaleX(_endX);
        _target->setScaleY(_endY);
        return;
    }
    _target->setScaleX(_startX + (_endX - _startX) * time);
    _target->setScaleY(_startY + (_endY - _startY) * time);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* scale = new (std::nothrow) ScaleBy();
    return autoreleasedOrNull(scale, scale && scale->initWithDuration(duration, scaleX, scaleY));
}

bool ScaleBy::initWithDuration(float duration, float scaleX, float scaleY) {
    // The factors are kept separately because `_endX` and `_endY` become absolute scales on start;
    // clone() and reverse() need the factors.
    _byX = scaleX;
    _byY = scaleY;
    return ScaleTo::initWithDuration(duration, scaleX, scaleY);
}

ScaleBy* ScaleBy::clone() const {
    return create(_duration, _byX, _byY);
}

ScaleBy* ScaleBy::reverse() const {
    // Scaling by 0 cannot be undone, as there is no factor that leads back from 0.
    if (_byX == 0.f || _byY == 0.f) return nullptr;
    return create(_duration, 1.f / _byX, 1.f / _byY);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // A factor of 2 on a node at 0.5 ends at 1, and the reverse factor of 0.5 takes it back to
    // 0.5. ScaleTo::update() does the rest.
    _endX = _startX * _byX;
    _endY = _startY * _byY;
}

// === RotateTo / RotateBy =========================================================================

namespace {
void applyRotation(Node* target, float x, float y) {
    // Equal angles are set as one plain rotation; only differing ones need the two separate
    // setters.
    if (x == y) {
        target->setRotation(x);
    } else {
        target->setRotationSkewX(x);
        target->setRotationSkewY(y);
    }
}
}  // namespace

RotateTo* RotateTo::create(float duration, float angle) {
    return create(duration, angle, angle);
}

RotateTo* RotateTo::create(float duration, float angleX, float angleY) {
    auto* rotate = new (std::nothrow) RotateTo();
    return autoreleasedOrNull(rotate, rotate && rotate->initWithDuration(duration, angleX, angleY));
}

bool RotateTo::initWithDuration(float duration, float angleX, float angleY) {
    _dstX = angleX;
    _dstY = angleY;
    return ActionInterval::initWithDuration(duration);
}

RotateTo* RotateTo::clone() const {
    return create(_duration, _dstX, _dstY);
}
RotateTo* RotateTo::reverse() const {
    return nullptr;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A node at 350 with the goal 10 gets start 350 and difference 20, so it turns forward through
    // 360 instead of back by 340.
    _startX = shortestTurn(target->getRotationSkewX(), _dstX, &_diffX);
    _startY = shortestTurn(target->getRotationSkewY(), _dstY, &_diffY);
}

void RotateTo::update(float time) {
    if (!_target) return;
    if (time == 1.f) {
        // The target angle itself, or the same direction one turn away when that is shorter.
        const float endX = _dstX + std::round((_startX + _diffX - _dstX) / 360.f) * 360.f;
        const float endY = _dstY + std::round((_startY + _diffY - _dstY) / 360.f) * 360.f;
        applyRotation(_target, endX, endY);
        return;
    }
    applyRotation(_target, _startX + _diffX * time, _startY + _diffY * time);
}

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    return create(duration, deltaAngle, deltaAngle);
}

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY) {
    auto* rotate = new (std::nothrow) RotateBy();
    return autoreleasedOrNull(rotate, rotate && rotate->initWithDuration(duration, deltaAngleX, deltaAngleY));
}

bool RotateBy::initWithDuration(float duration, float deltaX, float deltaY) {
    _deltaX = deltaX;
    _deltaY = deltaY;
    return ActionInterval::initWithDuration(duration);
}

RotateBy* RotateBy::clone() const {
    return create(_duration, _deltaX, _deltaY);
}
RotateBy* RotateBy::reverse() const {
    return create(_duration, -_deltaX, -_deltaY);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The angle is taken as it is, without bringing it into one turn, and the delta is not
    // shortened either: a delta of 720 makes two full turns.
    _startX = target->getRotationSkewX();
    _startY = target->getRotationSkewY();
}

void RotateBy::update(float time) {
    if (!_target) return;
    applyRotation(_target, _startX + _deltaX * time, _startY + _deltaY * time);
}

// === FadeTo / FadeIn / FadeOut ===================================================================

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* fade = new (std::nothrow) FadeTo();
    return autoreleasedOrNull(fade, fade && fade->initWithDuration(duration, opacity));
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    _toOpacity = opacity;
    return ActionInterval::initWithDuration(duration);
}

FadeTo* FadeTo::clone() const {
    return create(_duration, _toOpacity);
}
FadeTo* FadeTo::reverse() const {
    return nullptr;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fade begins at the node's opacity at this moment, for FadeIn and FadeOut too. A FadeIn
    // on a half visible node starts there, not at 0.
    _fromOpacity = target->getOpacity();
}

void FadeTo::update(float time) {
    if (!_target) return;
    const float from = _fromOpacity;
    // From 255 to 0 the middle is 127.5, stored as 127. An overshoot to progress 1.1 in a fade
    // from 0 to 255 gives 280.5, which toByte() holds at 255.
    _target->setOpacity(toByte(from + (static_cast<float>(_toOpacity) - from) * time));
}

FadeIn* FadeIn::create(float duration) {
    auto* fade = new (std::nothrow) FadeIn();
    return autoreleasedOrNull(fade, fade && fade->initWithDuration(duration, 255));
}

FadeIn* FadeIn::clone() const {
    return create(_duration);
}
FadeTo* FadeIn::reverse() const {
    // Fades to 0, not to the opacity the node had before the fade in.
    return FadeOut::create(_duration);
}

FadeOut* FadeOut::create(float duration) {
    auto* fade = new (std::nothrow) FadeOut();
    return autoreleasedOrNull(fade, fade && fade->initWithDuration(duration, 0));
}

FadeOut* FadeOut::clone() const {
    return create(_duration);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(_duration);
}

// === TintTo / TintBy =============================================================================

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* tint = new (std::nothrow) TintTo();
    return autoreleasedOrNull(tint, tint && tint->initWithDuration(duration, color));
}

bool TintTo::initWithDuration(float duration, const Color3B& color) {
    _to = color;
    return ActionInterval::initWithDuration(duration);
}

TintTo* TintTo::clone() const {
    return create(_duration, _to);
}
TintTo* TintTo::reverse() const {
    return nullptr;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Holds the color at the start; each update mixes from it, so the cut-off fractions do not add
    // up over the frames.
    _from = target->getColor();
}

void TintTo::update(float time) {
    if (!_target) return;
    // Computed in float because the difference can be negative: from 200 to 100 at 0.25 gives 175.
    auto channel = [time](uint8_t from, uint8_t to) {
        return toByte(from + (static_cast<float>(to) - from) * time);
    };
    _target->setColor(Color3B(channel(_from.r, _to.r), channel(_from.g, _to.g), channel(_from.b, _to.b)));
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    auto* tint = new (std::nothrow) TintBy();
    return autoreleasedOrNull(tint,
                              tint && tint->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue));
}

bool TintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return ActionInterval::initWithDuration(duration);
}

TintBy* TintBy::clone() const {
    return create(_duration, _deltaR, _deltaG, _deltaB);
}

TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts back. The reverse restores the color only
    // if no channel was clamped: 200 plus 100 stops at 255, and minus 100 then leads to 155.
    return create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                  static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B& c = target->getColor();
    _fromR = c.r;
    _fromG = c.g;
    _fromB = c.b;
}

void TintBy::update(float time) {
    if (!_target) return;
    auto channel = [time](int16_t from, int16_t delta) {
        // The sum may leave the byte range even at normal progress, since the deltas are not
        // limited to what the start color allows; toByte() clamps it.
        return toByte(static_cast<float>(from) + static_cast<float>(delta) * time);
    };
    _target->setColor(Color3B(channel(_fromR, _deltaR), channel(_fromG, _deltaG), channel(_fromB, _deltaB)));
}

}  // namespace engine
