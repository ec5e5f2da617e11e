#pragma once

#include <functional>

#include "engine/2d/Action.h"
#include "engine/base/Types.h"

namespace engine {

// An action that takes no time: its effect happens on its first step (or its first update when
// it runs inside a sequence, spawn or repeat), once per start.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float time) override;

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

protected:
    ActionInstant() = default;
    ~ActionInstant() override = default;
    // The effect on the target.
    virtual void execute() = 0;

    bool _done = false;
};

// Makes the target visible.
class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;

protected:
    void execute() override;
};

// Makes the target invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;

protected:
    void execute() override;
};

// Flips the target's visibility.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;

protected:
    void execute() override;
};

// Removes the target from its parent, with or without cleanup.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    bool isCleanup() const { return _cleanup; }

protected:
    void execute() override;
    bool _cleanup = true;
};

// Sets the target's position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    Place* reverse() const override;

protected:
    void execute() override;
    Vec2 _position;
};

// Calls a function. The reverse of a call is the same call.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    // Calls `selector` on `target` (retained while the action lives).
    static CallFunc* create(Ref* target, SEL_CallFunc selector);

    CallFunc* clone() const override;
    CallFunc* reverse() const override;

    Ref* getTargetCallback() const { return _selectorTarget; }

protected:
    CallFunc() = default;
    ~CallFunc() override;
    void execute() override;

    std::function<void()> _function;
    Ref* _selectorTarget = nullptr;
    SEL_CallFunc _selector = nullptr;
};

// Calls a function with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);

    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;

protected:
    CallFuncN() = default;
    ~CallFuncN() override;
    void execute() override;

    std::function<void(Node*)> _function;
    Ref* _selectorTarget = nullptr;
    SEL_CallFuncN _selector = nullptr;
};

}  // namespace engine
