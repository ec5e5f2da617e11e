#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/2d/Action.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"

namespace engine {

namespace detail {
// A literal nullptr ends an argument list of actions; anything else is one of the actions.
template <typename T>
void appendActionArgument(std::vector<FiniteTimeAction*>& list, T argument) {
    if constexpr (std::is_null_pointer_v<T>) {
        (void)list;
        (void)argument;
    } else {
        list.push_back(argument);
    }
}
}  // namespace detail

// --- composition -------------------------------------------------------------------------------

// Runs actions one after the other. Its duration is the sum of theirs; an action that takes no
// time runs as soon as the one before it has finished. When an ease turns time back (bounce,
// elastic), the sequence stays on its current action: finished ones never run again.
class Sequence : public ActionInterval {
public:
    // Sequence::create(a, b, c) or Sequence::create(a, b, c, nullptr): a literal nullptr ends the
    // list; any other null action (a failed create) makes the sequence null.
    template <typename... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        std::vector<FiniteTimeAction*> list{first};
        (detail::appendActionArgument(list, rest), ...);
        return create(list);
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    Sequence* clone() const override;
    // The reversed actions in reverse order; null when one of them has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    size_t getActionCount() const { return _actions.size(); }
    FiniteTimeAction* getActionAt(size_t index) const { return _actions.at(index); }

protected:
    Sequence() = default;
    ~Sequence() override;

    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<float> _ends;                 // end time of each action within the sequence
    int _current = -1;                        // the action that runs now (never goes back)
    bool _currentStarted = false;
    bool _active = false;
};

// Runs actions at the same time. Its duration is the longest of theirs; the shorter ones hold
// their end state.
class Spawn : public ActionInterval {
public:
    template <typename... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        std::vector<FiniteTimeAction*> list{first};
        (detail::appendActionArgument(list, rest), ...);
        return create(list);
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Spawn() = default;
    ~Spawn() override;

    std::vector<FiniteTimeAction*> _actions;  // retained
    bool _running = false;
};

// Runs an action `times` times in a row (restarting it each time).
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool initWithAction(FiniteTimeAction* action, unsigned int times);

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    unsigned int getTimes() const { return _times; }
    FiniteTimeAction* getInnerAction() const { return _inner; }

protected:
    Repeat() = default;
    ~Repeat() override;

    FiniteTimeAction* _inner = nullptr;
    unsigned int _times = 0;
    unsigned int _completed = 0;
    bool _innerRunning = false;
};

// Runs an action again and again; never done. Time left over at the end of a run is carried
// into the next run.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

    ActionInterval* getInnerAction() const { return _inner; }

protected:
    RepeatForever() = default;
    ~RepeatForever() override;

    ActionInterval* _inner = nullptr;
};

// Runs an action with its time scaled: speed 2 runs it twice as fast.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    bool initWithAction(ActionInterval* action, float speed);

    Speed* clone() const override;
    Speed* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    ActionInterval* getInnerAction() const { return _inner; }

protected:
    Speed() = default;
    ~Speed() override;

    ActionInterval* _inner = nullptr;
    float _speed = 1.f;
};

// Runs an action on another node than the one it is run on (that node is retained).
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    bool initWithTarget(Node* target, FiniteTimeAction* action);

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    Node* getForcedTarget() const { return _forcedTarget; }
    void setForcedTarget(Node* target);
    FiniteTimeAction* getAction() const { return _action; }

protected:
    TargetedAction() = default;
    ~TargetedAction() override;

    FiniteTimeAction* _action = nullptr;
    Node* _forcedTarget = nullptr;
};

// Does nothing for its duration.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float time) override;
};

// --- position ----------------------------------------------------------------------------------
// Position actions add up: a change of the target's position made by another action (or by
// hand) while one runs shifts its path by the same amount.

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool initWithDuration(float duration, const Vec2& delta);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    Vec2 _delta;
    Vec2 _startPosition;
    Vec2 _previousPosition;
    Vec2 _drift;  // total outside change since the start
    bool _absolute = false;
    Vec2 _endPosition;  // absolute forms: where time 1 lands (before drift)
};

// Moves to a position; ends exactly there.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool initWithDuration(float duration, const Vec2& position);

    MoveTo* clone() const override;
    MoveTo* reverse() const override;  // null: no inverse
    void startWithTarget(Node* target) override;
};

// Jumps `jumps` times, each arc `height` high, while moving by `delta`.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& delta, float height, int jumps);

    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    Vec2 _delta;
    float _height = 0.f;
    int _jumps = 0;
    Vec2 _startPosition;
    Vec2 _previousPosition;
    Vec2 _drift;
    bool _absolute = false;
    Vec2 _endPosition;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

    JumpTo* clone() const override;
    JumpTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
};

// A cubic Bezier path: from the start through the two control points' pull to the end.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// Points of the configuration are relative to the start position.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool initWithDuration(float duration, const BezierConfig& config);

    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    BezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
    Vec2 _drift;
    bool _absolute = false;
    Vec2 _endPosition;
};

// Points of the configuration are absolute; ends exactly at its end position.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool initWithDuration(float duration, const BezierConfig& config);

    BezierTo* clone() const override;
    BezierTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;

protected:
    BezierConfig _toConfig;
};

// --- scale and rotation ------------------------------------------------------------------------

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    float _startX = 1.f, _startY = 1.f;
    float _endX = 1.f, _endY = 1.f;
};

// Multiplies the scale by the factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    float _byX = 1.f, _byY = 1.f;
};

// Turns to an angle (degrees, clockwise) the short way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    static RotateTo* create(float duration, float angleX, float angleY);
    bool initWithDuration(float duration, float angleX, float angleY);

    RotateTo* clone() const override;
    RotateTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    float _dstX = 0.f, _dstY = 0.f;
    float _startX = 0.f, _startY = 0.f;
    float _diffX = 0.f, _diffY = 0.f;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    bool initWithDuration(float duration, float deltaX, float deltaY);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    float _deltaX = 0.f, _deltaY = 0.f;
    float _startX = 0.f, _startY = 0.f;
};

// --- opacity and colour ------------------------------------------------------------------------

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    FadeTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
};

// Fades to full opacity; its reverse is a FadeOut.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

// Fades to transparent; its reverse is a FadeIn.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);
    bool initWithDuration(float duration, const Color3B& color);

    TintTo* clone() const override;
    TintTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    Color3B _to;
    Color3B _from;
};

// Adds to each colour channel (each result kept within 0..255).
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    int16_t _deltaR = 0, _deltaG = 0, _deltaB = 0;
    int16_t _fromR = 0, _fromG = 0, _fromB = 0;
};

}  // namespace engine
