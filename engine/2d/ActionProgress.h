#pragma once

#include "engine/2d/Action.h"

namespace engine {

// Moves a ProgressTimer's percentage from its value at the start to `percent`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);

    ProgressTo* clone() const override;
    // None: the start is known only when the action starts.
    ProgressTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo() = default;
    ~ProgressTo() override = default;

    float _to = 0.f;
    float _from = 0.f;
};

// Moves a ProgressTimer's percentage from `fromPercentage` to `toPercentage`.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);

    ProgressFromTo* clone() const override;
    // From the end back to the start.
    ProgressFromTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressFromTo() = default;
    ~ProgressFromTo() override = default;

    float _to = 0.f;
    float _from = 0.f;
};

}  // namespace engine
