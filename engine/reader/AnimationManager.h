#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Node;
class SpriteFrame;

// Told when a timeline of a scene file has run to its end.
class AnimationManagerDelegate {
public:
    virtual ~AnimationManagerDelegate() = default;
    virtual void completedAnimationSequenceNamed(const std::string& name) = 0;
};

// Where a scene-file position is measured from: a corner of the parent and, per axis, points or
// percent of the parent's size.
struct PositionReference {
    enum class Corner { BOTTOM_LEFT, TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT };
    enum class Unit { POINTS, PERCENT };

    Corner corner = Corner::BOTTOM_LEFT;
    Unit xUnit = Unit::POINTS;
    Unit yUnit = Unit::POINTS;

    // The position in the parent's points (y up, from its bottom-left corner).
    Vec2 resolve(const Vec2& value, const Size& parentSize) const;
};

// The properties a timeline can key-frame.
enum class TimelineProperty {
    POSITION,
    SCALE,
    ROTATION,
    ROTATION_X,
    ROTATION_Y,
    SKEW,
    OPACITY,
    COLOR,
    VISIBLE,
    SPRITE_FRAME,
    FRAME_INDEX,
};

// One value of a key-framed property. Which fields count depends on the property: `vec` (with
// `reference` for positions) for position, scale and skew; `number` for the rotations, opacity and
// frame index; `color`; `flag` for visibility; `frame` (retained) for sprite frames.
class TimelineValue {
public:
    TimelineValue() = default;
    TimelineValue(const TimelineValue& other);
    TimelineValue& operator=(const TimelineValue& other);
    ~TimelineValue();

    Vec2 vec;
    PositionReference reference;
    float number = 0.f;
    Color3B color;
    bool flag = false;

    SpriteFrame* getFrame() const { return _frame; }
    void setFrame(SpriteFrame* frame);

private:
    SpriteFrame* _frame = nullptr;
};

// How a keyframe moves on to the next one.
enum class TimelineEasing {
    INSTANT,  // holds its value, then jumps to the next one
    LINEAR,
    EASE_IN,  // power curves; the option is the rate (2 when not given)
    EASE_OUT,
    EASE_IN_OUT,
    ELASTIC_IN,  // the option is the period (0.3 when not given)
    ELASTIC_OUT,
    ELASTIC_IN_OUT,
    BOUNCE_IN,
    BOUNCE_OUT,
    BOUNCE_IN_OUT,
    BACK_IN,
    BACK_OUT,
    BACK_IN_OUT,
};

struct TimelineKeyframe {
    float time = 0.f;
    TimelineValue value;
    TimelineEasing easing = TimelineEasing::LINEAR;
    float easingOpt = 0.f;  // 0: the easing's default
};

// A named timeline of a scene file with its callback and sound channels.
struct TimelineSequence {
    struct Callback {
        float time = 0.f;
        std::string selectorName;
        Ref* target = nullptr;  // not retained: the document root or the owner
        SEL_CallFuncN selector = nullptr;
    };
    struct Sound {
        float time = 0.f;
        std::string file;
    };

    std::string name;
    int sequenceId = -1;
    float duration = 0.f;
    int chainedSequenceId = -1;
    std::vector<Callback> callbacks;
    std::vector<Sound> sounds;
};

// The node's current value of an interpolated property (position, scale, rotations, skew,
// opacity, colour; positions in points from the bottom-left). Other properties give an empty value.
TimelineValue currentTimelineValue(Node* node, TimelineProperty property);

// The timelines of one scene-file document. It sits on the document's root node as its user
// object. One timeline runs at a time: starting one stops every action running on the root and on
// the animated nodes, sets each key-framed property to the timeline's first keyframe (properties
// that other timelines animate go back to the values the file gave them) and runs the keyframes,
// callbacks and sounds as actions, so stepping frames drives them. At the end the chained timeline
// (if any) starts, then the delegate and the completion callback are told.
class AnimationManager : public Ref {
public:
    static AnimationManager* create();

    // --- set-up (done by the scene-file reader) -------------------------------------------------
    Node* getRootNode() const { return _rootNode; }
    void setRootNode(Node* root) { _rootNode = root; }
    // The size percentages of the root refer to.
    const Size& getRootContainerSize() const { return _rootContainerSize; }
    void setRootContainerSize(const Size& size) { _rootContainerSize = size; }
    Ref* getOwner() const { return _owner; }
    void setOwner(Ref* owner) { _owner = owner; }

    // Adds a timeline; its id is its index. Returns the id.
    int addSequence(const TimelineSequence& sequence);
    // Keyframes (in time order) of one property of a node in one timeline. The node is retained
    // unless it is the root.
    void addNodeKeyframes(Node* node, int sequenceId, TimelineProperty property,
                          const std::vector<TimelineKeyframe>& keyframes);
    // The value a property goes back to when a timeline that does not animate it starts.
    void setBaseValue(Node* node, TimelineProperty property, const TimelineValue& value);
    bool hasBaseValue(Node* node, TimelineProperty property) const;
    void setChainedSequenceId(int sequenceId, int nextSequenceId);
    // Binds callback `index` of a timeline to its resolved handler.
    void setCallbackSelector(int sequenceId, size_t index, Ref* target, SEL_CallFuncN selector);
    int getAutoPlaySequenceId() const { return _autoPlaySequenceId; }
    void setAutoPlaySequenceId(int sequenceId) { _autoPlaySequenceId = sequenceId; }

    // --- timelines ------------------------------------------------------------------------------
    const std::vector<TimelineSequence>& getSequences() const { return _sequences; }
    // -1 when there is no timeline of that name.
    int getSequenceId(const std::string& name) const;
    bool hasSequence(const std::string& name) const { return getSequenceId(name) != -1; }
    // In seconds; 0 for an unknown name.
    float getSequenceDuration(const std::string& name) const;

    // Starts a timeline; with a tween duration the animated properties first move from their
    // current values to the timeline's start over that time and the whole timeline is delayed by
    // it. An unknown name or id is logged and starts nothing.
    void runAnimationsForSequenceNamed(const std::string& name);
    void runAnimationsForSequenceNamedTweenDuration(const std::string& name, float tweenDuration);
    void runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration);

    // The running timeline's name, "" when none runs.
    std::string getRunningSequenceName() const;
    int getRunningSequenceId() const { return _runningSequenceId; }
    const std::string& getLastCompletedSequenceName() const { return _lastCompletedSequenceName; }

    // Not retained.
    AnimationManagerDelegate* getDelegate() const { return _delegate; }
    void setDelegate(AnimationManagerDelegate* delegate) { _delegate = delegate; }
    // Called after the delegate whenever a timeline completes.
    void setAnimationCompletedCallback(const std::function<void()>& callback);
    // `target` is not retained.
    void setAnimationCompletedCallback(Ref* target, SEL_CallFunc callback);

    // --- timeline sounds ------------------------------------------------------------------------
    // Plays one sound file once at volume 1 and returns its audio id (-1 when it cannot play).
    using SoundPlayer = std::function<int(const std::string& file)>;
    // Replaces the player of timeline sounds for the whole process; an empty function restores
    // the audio engine.
    static void setSoundPlayer(const SoundPlayer& player);
    // A sound keyframe: with EngineConfig::getCCBAudioEnable on, plays the sound prefix
    // followed by `file`; with EngineConfig::pushNotificationWhenCCBSoundPlayed also on, then posts
    // "CCB_PLAY_SOUND" with an Integer holding the audio id.
    static void playTimelineSound(const std::string& file);

protected:
    AnimationManager() = default;
    ~AnimationManager() override;

private:
    struct NodeTimelines {
        Node* node = nullptr;
        bool retained = false;
        std::map<int, std::map<TimelineProperty, std::vector<TimelineKeyframe>>> tracks;
        std::map<TimelineProperty, TimelineValue> baseValues;
    };

    NodeTimelines& entryFor(Node* node);
    const NodeTimelines* findEntry(Node* node) const;
    void setProperty(Node* node, TimelineProperty property, const TimelineValue& value, float tweenDuration);
    void runTrack(Node* node, TimelineProperty property, const std::vector<TimelineKeyframe>& keyframes,
                  float tweenDuration);
    void sequenceCompleted();

    Node* _rootNode = nullptr;
    Size _rootContainerSize;
    Ref* _owner = nullptr;
    std::vector<TimelineSequence> _sequences;
    std::vector<NodeTimelines> _nodes;
    int _autoPlaySequenceId = -1;
    int _runningSequenceId = -1;
    std::string _lastCompletedSequenceName;
    AnimationManagerDelegate* _delegate = nullptr;
    std::function<void()> _completedCallback;
};

}  // namespace engine
