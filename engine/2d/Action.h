#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Base of every action. The ActionManager calls step(dt) once per frame until isDone(), then
// stop(). update(t) applies the state at progress t (0..1 for finite actions).
class Action : public Ref {
public:
    static const int INVALID_TAG = -1;

    virtual std::string description() const;

    // A new action with the same parameters, not started (autoreleased).
    virtual Action* clone() const = 0;
    // The inverse action (autoreleased), or nullptr when it has none.
    virtual Action* reverse() const = 0;

    virtual bool isDone() const;
    // Called before the first step; the action acts on `target` from now on.
    virtual void startWithTarget(Node* target);
    // Called once the action is done or removed; the target is released from the action.
    virtual void stop();
    // One frame of `dt` seconds.
    virtual void step(float dt);
    // Applies the state at `time`.
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node the action was started on (the target may be changed by wrappers).
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action() = default;
    ~Action() override = default;

    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    FiniteTimeAction() = default;
    ~FiniteTimeAction() override = default;

    float _duration = 0.f;
};

// An action that runs over its duration: each step adds dt to the elapsed time (the first step
// after start counts as time 0) and calls update(min(1, elapsed / duration)); it is done once the
// elapsed time reaches the duration. A zero duration finishes on its first step with update(1).
class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return _elapsed; }
    bool isFirstTick() const { return _firstTick; }

    bool initWithDuration(float d);

    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

    // Scale for amplitude-based actions (used by some easings); 1 by default.
    virtual void setAmplitudeRate(float amp) { _amplitudeRate = amp; }
    virtual float getAmplitudeRate() const { return _amplitudeRate; }

protected:
    ActionInterval() = default;
    ~ActionInterval() override = default;

    float _elapsed = 0.f;
    bool _firstTick = true;
    bool _done = false;
    float _amplitudeRate = 1.f;
};

}  // namespace engine
