#pragma once

#include <functional>
#include <string>

#include "engine/2d/Action.h"

namespace engine {

// A node that takes tweened values by key (for example "zoomScale") implements this.
class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

// Tweens a value from `from` to `to` and hands each step's value, with `key`, to the target's
// ActionTweenDelegate side (a target without one receives nothing).
class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);
    bool initWithDuration(float duration, const std::string& key, float from, float to);

    ActionTween* clone() const override;
    ActionTween* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    const std::string& getKey() const { return _key; }

protected:
    std::string _key;
    float _from = 0.f;
    float _to = 0.f;
    ActionTweenDelegate* _delegate = nullptr;
};

// Tweens a value from `from` to `to` over `duration` seconds and calls `callback` with each
// step's value; the last call receives exactly `to`.
class ActionFloat : public ActionInterval {
public:
    using ActionFloatCallback = std::function<void(float value)>;

    static ActionFloat* create(float duration, float from, float to, ActionFloatCallback callback);
    bool initWithDuration(float duration, float from, float to, ActionFloatCallback callback);

    ActionFloat* clone() const override;
    ActionFloat* reverse() const override;
    void update(float time) override;

protected:
    float _from = 0.f;
    float _to = 0.f;
    ActionFloatCallback _callback;
};

}  // namespace engine
