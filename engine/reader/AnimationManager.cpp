/*
 * Plays keyframed timelines by turning them into actions on the nodes. Sequences, tracks and base
 * values are registered first; running a sequence stops the actions of the registered nodes, sets
 * starting values through setProperty() and queues the keyframe steps through runTrack().
 * Callbacks, sounds and the completion call are delayed actions on the root node, so a root must
 * be set before anything can run. When the completion call fires, sequenceCompleted() starts the
 * chained sequence, if there is one, and then tells the listeners.
 */
#include "engine/reader/AnimationManager.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/audio/AudioEngine.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/RefValues.h"
#include "engine/reader/ActionFrameIndex.h"

namespace engine {

// --- values ------------------------------------------------------------------------------------

Vec2 PositionReference::resolve(const Vec2& value, const Size& parentSize) const {
    // Percentages are turned into points first, and the corner is applied afterwards. In a 200 x
    // 100 parent, 10 and 20 percent from TOP_RIGHT give (20, 20), then (180, 80).
    float x = xUnit == Unit::PERCENT ? value.x * parentSize.width / 100.f : value.x;
    float y = yUnit == Unit::PERCENT ? value.y * parentSize.height / 100.f : value.y;
    switch (corner) {
        case Corner::BOTTOM_LEFT:
            break;
        case Corner::TOP_LEFT:
            // Offsets from the top count downwards, while the result is measured upwards from the
            // bottom left.
            y = parentSize.height - y;
            break;
        case Corner::TOP_RIGHT:
            x = parentSize.width - x;
            y = parentSize.height - y;
            break;
        case Corner::BOTTOM_RIGHT:
            x = parentSize.width - x;
            break;
    }
    return Vec2(x, y);
}

TimelineValue::TimelineValue(const TimelineValue& other)
    : vec(other.vec),
      reference(other.reference),
      number(other.number),
      color(other.color),
      flag(other.flag),
      _frame(other._frame) {
    // The copied pointer needs a reference of its own, because each value releases its frame when
    // destroyed.
    safeRetain(_frame);
}

TimelineValue& TimelineValue::operator=(const TimelineValue& other) {
    if (this != &other) {
        vec = other.vec;
        reference = other.reference;
        number = other.number;
        color = other.color;
        flag = other.flag;
        // Goes through setFrame() so that the old frame is released and the new one retained.
        setFrame(other._frame);
    }
    return *this;
}

TimelineValue::~TimelineValue() {
    safeRelease(_frame);
}

void TimelineValue::setFrame(SpriteFrame* frame) {
    // Retaining before releasing keeps the frame alive when the same one is set again.
    safeRetain(frame);
    safeRelease(_frame);
    _frame = frame;
}

namespace {

// Clamps before rounding, since easing can carry a value past its end points: 300 gives 255, -4
// gives 0 and 127.5 gives 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::max(0.f, std::min(255.f, v))));
}

// The excluded properties change in steps. FRAME_INDEX still runs through intermediate values, but
// by way of ActionFrameIndex in runTrack().
bool isInterpolated(TimelineProperty property) {
    return property != TimelineProperty::VISIBLE && property != TimelineProperty::SPRITE_FRAME &&
           property != TimelineProperty::FRAME_INDEX;
}

// Sets one property of `node`; `parentSize` is what positions are measured in.
void applyValue(Node* node, TimelineProperty property, const TimelineValue& value, const Size& parentSize) {
    switch (property) {
        case TimelineProperty::POSITION:
            node->setPosition(value.reference.resolve(value.vec, parentSize));
            break;
        case TimelineProperty::SCALE:
            node->setScaleX(value.vec.x);
            node->setScaleY(value.vec.y);
            break;
        case TimelineProperty::ROTATION:
            node->setRotation(value.number);
            break;
        case TimelineProperty::ROTATION_X:
            node->setRotationSkewX(value.number);
            break;
        case TimelineProperty::ROTATION_Y:
            node->setRotationSkewY(value.number);
            break;
        case TimelineProperty::SKEW:
            node->setSkewX(value.vec.x);
            node->setSkewY(value.vec.y);
            break;
        case TimelineProperty::OPACITY:
            node->setOpacity(toByte(value.number));
            break;
        case TimelineProperty::COLOR:
            node->setColor(value.color);
            break;
        case TimelineProperty::VISIBLE:
            node->setVisible(value.flag);
            break;
        case TimelineProperty::SPRITE_FRAME:
            // A node that is not a Sprite, or a value without a frame, leaves the picture as it
            // is.
            if (auto* sprite = dynamic_cast<Sprite*>(node)) {
                if (value.getFrame()) sprite->setSpriteFrame(value.getFrame());
            }
            break;
        case TimelineProperty::FRAME_INDEX:
            if (auto* indexed = dynamic_cast<FrameIndexable*>(node))
                indexed->setFrameIndex(int(value.number));
            break;
    }
}

// Moves an interpolated property from one value to another (or from wherever it is at the start).
class PropertyTween : public ActionInterval {
public:
    static PropertyTween* create(float duration, TimelineProperty property, const TimelineValue* from,
                                 const TimelineValue& to, const Size& rootContainerSize, bool isRoot) {
        auto* tween = new (std::nothrow) PropertyTween();
        if (!tween) return nullptr;
        tween->initWithDuration(duration);
        tween->_property = property;
        // Without a start value the tween reads the node's own state when it starts, not when it
        // is created.
        tween->_fromCurrent = from == nullptr;
        // The value is copied, so the pointer need not outlive this call.
        if (from) tween->_from = *from;
        tween->_to = to;
        tween->_rootContainerSize = rootContainerSize;
        tween->_isRoot = isRoot;
        tween->autorelease();
        return tween;
    }

    // Passes null again for a tween that starts from the current state, so the clone reads its own
    // target instead of inheriting a start value captured here.
    PropertyTween* clone() const override {
        return create(_duration, _property, _fromCurrent ? nullptr : &_from, _to, _rootContainerSize,
                      _isRoot);
    }
    PropertyTween* reverse() const override { return nullptr; }

    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        if (_fromCurrent) _from = currentTimelineValue(target, _property);
        // The root is measured against the container size, as is a node without a parent.
        const Size parentSize =
            (_isRoot || !target->getParent()) ? _rootContainerSize : target->getParent()->getContentSize();
        // Both ends are resolved to points once, at the start, so they may use different units or
        // corners, and a later resize of the parent does not shift a running tween. A position
        // read from the node is already in points and must not be resolved again.
        if (_property == TimelineProperty::POSITION) {
            _start = _fromCurrent ? _from.vec : _from.reference.resolve(_from.vec, parentSize);
            _end = _to.reference.resolve(_to.vec, parentSize);
        } else {
            _start = _from.vec;
            _end = _to.vec;
        }
    }

    void update(float t) override {
        if (!_target) return;
        // Progress is not clamped here, so elastic and back easings can overshoot the end value.
        auto mix = [t](float a, float b) { return a + (b - a) * t; };
        switch (_property) {
            case TimelineProperty::POSITION:
                _target->setPosition(Vec2(mix(_start.x, _end.x), mix(_start.y, _end.y)));
                break;
            case TimelineProperty::SCALE:
                _target->setScaleX(mix(_start.x, _end.x));
                _target->setScaleY(mix(_start.y, _end.y));
                break;
            case TimelineProperty::ROTATION:
                _target->setRotation(mix(_from.number, _to.number));
                break;
            case TimelineProperty::ROTATION_X:
                _target->setRotationSkewX(mix(_from.number, _to.number));
                break;
            case TimelineProperty::ROTATION_Y:
                _target->setRotationSkewY(mix(_from.number, _to.number));
                break;
            case TimelineProperty::SKEW:
                _target->setSkewX(mix(_start.x, _end.x));
                _target->setSkewY(mix(_start.y, _end.y));
                break;
            case TimelineProperty::OPACITY:
                _target->setOpacity(toByte(mix(_from.number, _to.number)));
                break;
            // Each channel is mixed on its own and clamped, so an overshoot cannot wrap a byte
            // around.
            case TimelineProperty::COLOR:
                _target->setColor(Color3B(toByte(mix(_from.color.r, _to.color.r)),
                                          toByte(mix(_from.color.g, _to.color.g)),
                                          toByte(mix(_from.color.b, _to.color.b))));
                break;
            // Stepped properties have nothing to mix; callers filter them out with
            // isInterpolated().
            default:
                break;
        }
    }

private:
    PropertyTween() = default;

    TimelineProperty _property = TimelineProperty::POSITION;
    bool _fromCurrent = false;
    // Given by create(), or filled in at the start when _fromCurrent is set.
    TimelineValue _from;
    TimelineValue _to;
    // For positions these ends hold resolved points, for scale and skew the plain pairs. The other
    // properties mix _from and _to directly.
    Vec2 _start;
    Vec2 _end;
    Size _rootContainerSize;
    bool _isRoot = false;
};

// Wraps the action in its easing. A parameter of zero or less means "not given" and becomes a rate
// of 2 or a period of 0.3; bounce and back easings take no parameter.
ActionInterval* withEasing(ActionInterval* action, TimelineEasing easing, float opt) {
    const float rate = opt > 0.f ? opt : 2.f;
    const float period = opt > 0.f ? opt : 0.3f;
    switch (easing) {
        // runTrack() handles INSTANT steps before it gets here, so this case leaves the action as
        // it is.
        case TimelineEasing::INSTANT:
        case TimelineEasing::LINEAR:
            return action;
        case TimelineEasing::EASE_IN:
            return EaseIn::create(action, rate);
        case TimelineEasing::EASE_OUT:
            return EaseOut::create(action, rate);
        case TimelineEasing::EASE_IN_OUT:
            return EaseInOut::create(action, rate);
        case TimelineEasing::ELASTIC_IN:
            return EaseElasticIn::create(action, period);
        case TimelineEasing::ELASTIC_OUT:
            return EaseElasticOut::create(action, period);
        case TimelineEasing::ELASTIC_IN_OUT:
            return EaseElasticInOut::create(action, period);
        case TimelineEasing::BOUNCE_IN:
            return EaseBounceIn::create(action);
        case TimelineEasing::BOUNCE_OUT:
            return EaseBounceOut::create(action);
        case TimelineEasing::BOUNCE_IN_OUT:
            return EaseBounceInOut::create(action);
        case TimelineEasing::BACK_IN:
            return EaseBackIn::create(action);
        case TimelineEasing::BACK_OUT:
            return EaseBackOut::create(action);
        case TimelineEasing::BACK_IN_OUT:
            return EaseBackInOut::create(action);
    }
    return action;
}

// A function-local static is built on first use, so it is ready even when another file's static
// initializer asks for it.
AnimationManager::SoundPlayer& soundPlayer() {
    static AnimationManager::SoundPlayer player;
    return player;
}

int playThroughAudioEngine(const std::string& file) {
    // Plays the file once, without looping, at full volume.
    return AudioEngine::play2d(file, false, 1.0f);
}

}  // namespace

// Reads the state from which a blend starts. A position comes back in points, and properties that
// cannot be interpolated yield a default value.
TimelineValue currentTimelineValue(Node* node, TimelineProperty property) {
    TimelineValue value;
    switch (property) {
        case TimelineProperty::POSITION:
            value.vec = node->getPosition();
            break;
        case TimelineProperty::SCALE:
            value.vec = Vec2(node->getScaleX(), node->getScaleY());
            break;
        case TimelineProperty::ROTATION:
        case TimelineProperty::ROTATION_X:
            value.number = node->getRotationSkewX();
            break;
        case TimelineProperty::ROTATION_Y:
            value.number = node->getRotationSkewY();
            break;
        case TimelineProperty::SKEW:
            value.vec = Vec2(node->getSkewX(), node->getSkewY());
            break;
        case TimelineProperty::OPACITY:
            value.number = node->getOpacity();
            break;
        case TimelineProperty::COLOR:
            value.color = node->getColor();
            break;
        default:
            break;
    }
    return value;
}

// --- manager -----------------------------------------------------------------------------------

AnimationManager* AnimationManager::create() {
    auto* manager = new (std::nothrow) AnimationManager();
    if (manager) manager->autorelease();
    return manager;
}

AnimationManager::~AnimationManager() {
    // Releases exactly what entryFor() retained; the flag stored in the entry decides, not a new
    // comparison with the root.
    for (auto& entry : _nodes) {
        if (entry.retained) entry.node->release();
    }
}

// The given id is replaced by the index in _sequences, so ids can be used as subscripts
// throughout. With two sequences present, the next one gets id 2.
int AnimationManager::addSequence(const TimelineSequence& sequence) {
    _sequences.push_back(sequence);
    _sequences.back().sequenceId = int(_sequences.size()) - 1;
    return _sequences.back().sequenceId;
}

void AnimationManager::setChainedSequenceId(int sequenceId, int nextSequenceId) {
    if (sequenceId < 0 || size_t(sequenceId) >= _sequences.size()) return;
    // The next id is not checked here; an id that does not exist is logged when the chain is
    // followed.
    _sequences[size_t(sequenceId)].chainedSequenceId = nextSequenceId;
}

void AnimationManager::setCallbackSelector(int sequenceId, size_t index, Ref* target,
                                           SEL_CallFuncN selector) {
    if (sequenceId < 0 || size_t(sequenceId) >= _sequences.size()) return;
    auto& callbacks = _sequences[size_t(sequenceId)].callbacks;
    // Only callbacks that came with the sequence can be bound; a bad index is ignored.
    if (index >= callbacks.size()) return;
    callbacks[index].target = target;
    callbacks[index].selector = selector;
}

// Returns the node's entry, adding one on first use. Whether the node is retained is settled at
// that moment, so the root should be set before its entry is created if it is not to be retained.
AnimationManager::NodeTimelines& AnimationManager::entryFor(Node* node) {
    for (auto& entry : _nodes) {
        if (entry.node == node) return entry;
    }
    NodeTimelines entry;
    entry.node = node;
    entry.retained = node != _rootNode;
    if (entry.retained) node->retain();
    _nodes.push_back(std::move(entry));
    return _nodes.back();
}

const AnimationManager::NodeTimelines* AnimationManager::findEntry(Node* node) const {
    for (const auto& entry : _nodes) {
        if (entry.node == node) return &entry;
    }
    return nullptr;
}

void AnimationManager::addNodeKeyframes(Node* node, int sequenceId, TimelineProperty property,
                                        const std::vector<TimelineKeyframe>& keyframes) {
    if (!node || keyframes.empty()) return;
    // Replaces an earlier track for the same sequence and property rather than extending it.
    entryFor(node).tracks[sequenceId][property] = keyframes;
}

void AnimationManager::setBaseValue(Node* node, TimelineProperty property, const TimelineValue& value) {
    if (!node) return;
    // Base values belong to the node, not to a sequence; they are restored whenever a running
    // sequence does not animate the property.
    entryFor(node).baseValues[property] = value;
}

bool AnimationManager::hasBaseValue(Node* node, TimelineProperty property) const {
    const NodeTimelines* entry = findEntry(node);
    return entry && entry->baseValues.count(property) != 0;
}

// When names repeat, the sequence added first is found; -1 means there is none.
int AnimationManager::getSequenceId(const std::string& name) const {
    for (const auto& sequence : _sequences) {
        if (sequence.name == name) return sequence.sequenceId;
    }
    return -1;
}

float AnimationManager::getSequenceDuration(const std::string& name) const {
    const int id = getSequenceId(name);
    return id == -1 ? 0.f : _sequences[size_t(id)].duration;
}

std::string AnimationManager::getRunningSequenceName() const {
    if (_runningSequenceId < 0 || size_t(_runningSequenceId) >= _sequences.size()) return "";
    return _sequences[size_t(_runningSequenceId)].name;
}

void AnimationManager::setAnimationCompletedCallback(const std::function<void()>& callback) {
    _completedCallback = callback;
}

// Shares one slot with the std::function overload, so whichever is set last replaces the other. A
// null target or selector clears it.
void AnimationManager::setAnimationCompletedCallback(Ref* target, SEL_CallFunc callback) {
    if (!target || !callback) {
        _completedCallback = nullptr;
        return;
    }
    _completedCallback = [target, callback]() { (target->*callback)(); };
}

void AnimationManager::runAnimationsForSequenceNamed(const std::string& name) {
    runAnimationsForSequenceNamedTweenDuration(name, 0.f);
}

void AnimationManager::runAnimationsForSequenceNamedTweenDuration(const std::string& name,
                                                                  float tweenDuration) {
    const int id = getSequenceId(name);
    if (id == -1) {
        log("timeline \"%s\" not found", name.c_str());
        return;
    }
    runAnimationsForSequenceIdTweenDuration(id, tweenDuration);
}

// Blends to the value over `tweenDuration` when the property can be interpolated, and otherwise
// sets it at once. With a tween of 0.5, opacity fades for half a second while visibility switches
// immediately.
void AnimationManager::setProperty(Node* node, TimelineProperty property, const TimelineValue& value,
                                   float tweenDuration) {
    const bool isRoot = node == _rootNode;
    if (tweenDuration > 0.f && isInterpolated(property)) {
        node->runAction(
            PropertyTween::create(tweenDuration, property, nullptr, value, _rootContainerSize, isRoot));
        return;
    }
    const Size parentSize =
        (isRoot || !node->getParent()) ? _rootContainerSize : node->getParent()->getContentSize();
    applyValue(node, property, value, parentSize);
}

// Queues the steps between keyframes as one chain. With keyframes at 0.5, 1 and 2 and a blend of
// 0.2, it waits 0.7, then runs steps of 0.5 and 1.
void AnimationManager::runTrack(Node* node, TimelineProperty property,
                                const std::vector<TimelineKeyframe>& keyframes, float tweenDuration) {
    // A single keyframe needs no steps, because setProperty() has already applied its value.
    if (keyframes.size() < 2) return;
    const bool isRoot = node == _rootNode;
    const Size containerSize = _rootContainerSize;
    std::vector<FiniteTimeAction*> actions;
    // The blend comes before the timeline, so the whole track is pushed back by its length.
    const float first = keyframes.front().time + tweenDuration;
    if (first > 0.f) actions.push_back(DelayTime::create(first));
    for (size_t i = 0; i + 1 < keyframes.size(); ++i) {
        const TimelineKeyframe& from = keyframes[i];
        const TimelineKeyframe& to = keyframes[i + 1];
        // Keyframes that are out of order give a step of zero length instead of a negative one.
        const float duration = std::max(0.f, to.time - from.time);
        // The easing stored on the earlier keyframe governs the step to the next one. Indices are
        // clamped to 0..255 because ActionFrameIndex takes bytes.
        if (property == TimelineProperty::FRAME_INDEX && from.easing != TimelineEasing::INSTANT) {
            actions.push_back(withEasing(
                ActionFrameIndex::create(duration, toByte(from.value.number), toByte(to.value.number)),
                from.easing, from.easingOpt));
        } else if (isInterpolated(property) && from.easing != TimelineEasing::INSTANT) {
            actions.push_back(withEasing(
                PropertyTween::create(duration, property, &from.value, to.value, containerSize, isRoot),
                from.easing, from.easingOpt));
        } else {
            // Holds the old value for the whole step, then switches. The callback works on copies,
            // so replacing the track later does not affect it, and its copy of the value keeps the
            // sprite frame retained.
            const TimelineValue value = to.value;
            actions.push_back(DelayTime::create(duration));
            actions.push_back(CallFuncN::create([property, value, containerSize, isRoot](Node* target) {
                // The parent's size is read when the switch happens, so it reflects the layout at
                // that time.
                const Size parentSize =
                    (isRoot || !target->getParent()) ? containerSize : target->getParent()->getContentSize();
                applyValue(target, property, value, parentSize);
            }));
        }
    }
    if (Sequence* sequence = Sequence::create(actions)) node->runAction(sequence);
}

void AnimationManager::runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration) {
    if (sequenceId < 0 || size_t(sequenceId) >= _sequences.size()) {
        log("timeline %d not found", sequenceId);
        return;
    }
    if (!_rootNode) {
        log("timeline \"%s\" has no root node", _sequences[size_t(sequenceId)].name.c_str());
        return;
    }
    // A negative blend would pull the delays forward, so it counts as none.
    tweenDuration = std::max(0.f, tweenDuration);
    // The root is stopped separately because it may have no entry of its own. This also drops the
    // pending callbacks, sounds and completion call of an interrupted sequence, which therefore
    // never reports completion.
    _rootNode->stopAllActions();
    for (auto& entry : _nodes) entry.node->stopAllActions();

    for (auto& entry : _nodes) {
        // Collects the properties this sequence drives, so that base values do not overwrite them
        // below.
        std::set<TimelineProperty> animated;
        auto tracks = entry.tracks.find(sequenceId);
        if (tracks != entry.tracks.end()) {
            for (const auto& track : tracks->second) {
                animated.insert(track.first);
                // The first keyframe's value is applied from the start, even if its time is later
                // than zero; runTrack() then adds the changes that follow.
                setProperty(entry.node, track.first, track.second.front().value, tweenDuration);
                runTrack(entry.node, track.first, track.second, tweenDuration);
            }
        }
        for (const auto& base : entry.baseValues) {
            // Puts back what an earlier sequence may have changed. If the last one faded a node
            // and this one has no opacity track, the node returns to its base opacity.
            if (!animated.count(base.first)) setProperty(entry.node, base.first, base.second, tweenDuration);
        }
    }

    const TimelineSequence& sequence = _sequences[size_t(sequenceId)];
    _runningSequenceId = sequenceId;
    for (const auto& callback : sequence.callbacks) {
        // Callbacks not yet bound by setCallbackSelector() are passed over.
        if (!callback.target || !callback.selector) continue;
        Ref* target = callback.target;
        SEL_CallFuncN selector = callback.selector;
        // Times are shifted by the blend to stay in step with the tracks: a callback at 1 with a
        // blend of 0.5 fires at 1.5.
        _rootNode->runAction(Sequence::create(
            DelayTime::create(callback.time + tweenDuration),
            CallFuncN::create([target, selector](Node* node) { (target->*selector)(node); })));
    }
    for (const auto& sound : sequence.sounds) {
        const std::string file = sound.file;
        _rootNode->runAction(Sequence::create(DelayTime::create(sound.time + tweenDuration),
                                              CallFunc::create([file]() { playTimelineSound(file); })));
    }
    // The completion call holds the manager, so it lives until the timeline has ended.
    _rootNode->runAction(Sequence::create(
        DelayTime::create(sequence.duration + tweenDuration),
        CallFunc::create(this, static_cast<SEL_CallFunc>(&AnimationManager::sequenceCompleted))));
}

void AnimationManager::sequenceCompleted() {
    if (_runningSequenceId < 0 || size_t(_runningSequenceId) >= _sequences.size()) return;
    // Starting the next sequence stops the action that holds this manager, and a listener may drop
    // other references. This extra one keeps the object alive until the end of the method.
    retain();
    // Name and follow-up are copied first, because starting another sequence changes
    // _runningSequenceId.
    const std::string name = _sequences[size_t(_runningSequenceId)].name;
    const int next = _sequences[size_t(_runningSequenceId)].chainedSequenceId;
    _runningSequenceId = -1;
    _lastCompletedSequenceName = name;
    // The chained sequence starts before the listeners are told, so a listener that runs a
    // sequence of its own replaces the chained one, and getRunningSequenceName() already gives the
    // new name.
    if (next != -1) runAnimationsForSequenceIdTweenDuration(next, 0.f);
    if (_delegate) _delegate->completedAnimationSequenceNamed(name);
    if (_completedCallback) {
        // Calls a copy, since the callback may set a new one and thereby destroy the function
        // being run.
        const std::function<void()> callback = _completedCallback;
        callback();
    }
    release();
}

// --- sounds ------------------------------------------------------------------------------------

void AnimationManager::setSoundPlayer(const SoundPlayer& player) {
    soundPlayer() = player;
}

// With timeline audio switched off nothing is played and no notification is sent. Otherwise the
// prefix is put directly before the file name, with no separator added.
void AnimationManager::playTimelineSound(const std::string& file) {
    if (!EngineConfig::getCCBAudioEnable()) return;
    const std::string name = EngineConfig::getCcbEfxPrefix() + file;
    const SoundPlayer& player = soundPlayer();
    // A custom player takes precedence over the audio engine; the id that either returns is what
    // the notification carries.
    const int audioId = player ? player(name) : playThroughAudioEngine(name);
    if (EngineConfig::pushNotificationWhenCCBSoundPlayed()) {
        NotificationCenter::getInstance()->postNotification("CCB_PLAY_SOUND", Integer::create(audioId));
    }
}

}  // namespace engine
