#pragma once

#include "engine/2d/Action.h"

namespace engine {

// A node whose picture is chosen by a whole-number frame index (scene-file timelines can
// key-frame it through the "frameIndex" property).
class FrameIndexable {
public:
    virtual ~FrameIndexable() = default;
    virtual void setFrameIndex(int index) = 0;
};

// Steps a frame index from `from` to `to` over its duration: at progress t the target gets
// from + (to - from) * t truncated toward zero, so `to` shows only once t reaches 1. The target
// must be a FrameIndexable (other targets are left alone). It has no reverse.
class ActionFrameIndex : public ActionInterval {
public:
    static ActionFrameIndex* create(float duration, unsigned char from, unsigned char to);
    bool initWithDuration(float duration, unsigned char from, unsigned char to);

    ActionFrameIndex* clone() const override;
    ActionFrameIndex* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float time) override;

    unsigned char getFrom() const { return _from; }
    unsigned char getTo() const { return _to; }

protected:
    ActionFrameIndex() = default;

    unsigned char _from = 0;
    unsigned char _to = 0;
    int _delta = 0;
};

}  // namespace engine
