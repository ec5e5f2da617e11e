#pragma once

#include <map>
#include <vector>

#include "engine/2d/Layer.h"

namespace engine {
class Scene;
class EventListenerTouchAllAtOnce;
}  // namespace engine

namespace KELDA {

// A layer that pans its picture (the child tagged PICTURE_TAG) with one finger and zooms it
// with two, easing the picture's scale a quarter of the way to the pinch's target each move.
class pbMapZoom : public engine::Layer {
public:
    static constexpr int PICTURE_TAG = 0;
    static constexpr float SCALE_EASING = 0.25f;
    // Smaller scale changes are not applied.
    static constexpr float MIN_SCALE_STEP = 0.01f;

    static pbMapZoom* create();
    // A new scene holding a new layer.
    static engine::Scene* scene();

    bool init() override;

    virtual void onTouchesCanceled(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    // One pinch step from the two finger locations (world space).
    void scaleMap(const engine::Vec2& p0, const engine::Vec2& p1);

    engine::Node* getPicture() const { return getChildByTag(PICTURE_TAG); }
    float getTargetScale() const { return _targetScale; }
    float getLastPinchDistance() const { return _lastDistance; }
    const std::vector<int>& getTouchIds() const { return _touchIds; }

protected:
    pbMapZoom() = default;
    ~pbMapZoom() override = default;

    void record(engine::Touch* touch);
    // Records the first two fingers' distance and midpoint when none is recorded, else pinches.
    void pinchStep();

    float _minScale = 0.1f;
    float _maxScale = 4.0f;
    float _targetScale = 1.0f;
    float _lastDistance = 0.f;
    engine::Vec2 _lastMid;
    std::vector<int> _touchIds;
    std::map<int, engine::Vec2> _touchPositions;
};

}  // namespace KELDA
