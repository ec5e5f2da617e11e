#pragma once

#include <string>
#include <vector>

#include "engine/2d/ActionTween.h"
#include "engine/2d/Layer.h"
#include "engine/renderer/CustomCommand.h"

namespace engine {
class EventListenerTouchOneByOne;
}

namespace KELDA {

class pbScrollView;

class pbScrollViewDelegate {
public:
    virtual ~pbScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(pbScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(pbScrollView* view) { (void)view; }
    // The deceleration ended on a grid step of `adjustSize` (indices of the container position).
    virtual void scrollViewAdjustTo(pbScrollView* view, int x, int y) { (void)view, (void)x, (void)y; }
};

// A layer that clips a movable container to a view rectangle. One finger drags the container
// (rubber band outside the bounds, per-frame deceleration after release, animated bounce back),
// two fingers zoom it. With `adjustOn`, a finished deceleration snaps the container to the grid of
// `adjustSize` and reports the grid indices to the delegate.
class pbScrollView : public engine::Layer, public engine::ActionTweenDelegate {
public:
    enum Direction { HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    static constexpr float DECELERATION_RATE = 0.95f;
    static constexpr float DECELERATION_STOP_DISTANCE = 1.f;
    static constexpr float BOUNCE_DURATION = 0.15f;
    static constexpr float INSET_RATIO = 0.2f;
    static constexpr float MOVE_INCH = 7.f / 160.f;
    static constexpr float RUBBER_BAND = 0.35f;

    // A 200 x 200 view with a container of its own.
    static pbScrollView* create();
    // `container` may be null.
    static pbScrollView* create(const engine::Size& size, engine::Node* container = nullptr);

    bool init() override;
    virtual bool initWithViewSize(const engine::Size& size, engine::Node* container = nullptr);

    // Grid of the snap after a deceleration; a zero component leaves that axis alone.
    engine::Size adjustSize;
    bool adjustOn = false;

    void setDelegate(pbScrollViewDelegate* delegate) { _delegate = delegate; }
    pbScrollViewDelegate* getDelegate() const { return _delegate; }

    void setViewSize(const engine::Size& size);
    const engine::Size& getViewSize() const { return _viewSize; }
    void setContainer(engine::Node* container);
    engine::Node* getContainer() const { return _container; }
    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isBounceable() const { return _bounceable; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }

    engine::Vec2 getContentOffset() const;
    void setContentOffset(const engine::Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const engine::Vec2& offset, float duration);
    void stopAnimatedContentOffset();

    float getZoomScale() const;
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    void setZoomScaleInDuration(float scale, float duration);
    void setMinScale(float scale) { _minScale = scale; }
    float getMinScale() const { return _minScale; }
    void setMaxScale(float scale) { _maxScale = scale; }
    float getMaxScale() const { return _maxScale; }

    engine::Vec2 minContainerOffset() const;
    engine::Vec2 maxContainerOffset() const;
    void relocateContainer(bool animated);
    void updateInset();

    bool isNodeVisible(engine::Node* node) const;
    bool hasVisibleParents() const;
    engine::Rect getViewRect() const;

    void setTouchEnabled(bool enabled) override;
    bool isTouchEnabled() const override { return _touchListener != nullptr; }

    using engine::Layer::pause;
    using engine::Layer::resume;
    // The container and then its children; the sender is ignored.
    void pause(engine::Ref* sender);
    // The children and then the container.
    void resume(engine::Ref* sender);

    void setContentSize(const engine::Size& size) override;
    const engine::Size& getContentSize() const override;
    using engine::Layer::addChild;
    void addChild(engine::Node* child, int localZOrder, int tag) override;
    void addChild(engine::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(engine::Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // Every tweened value becomes the zoom scale.
    void updateTweenAction(float value, const std::string& key) override;

    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(engine::Node* node);
    void deaccelerateScrolling(float dt);
    // The snap to the adjust grid.
    void unscheduleDeaccelerateScrolling();

protected:
    pbScrollView() = default;
    ~pbScrollView() override;

    static constexpr int ANIMATED_SCROLL_TAG = 0x70B5C011;

    // A distance in points as inches of the screen.
    static float pointsToInches(float distance);
    bool isTracked(engine::Touch* touch) const;
    void forgetTouch(engine::Touch* touch);

    void beforeDraw();
    void onBeforeDraw();
    void afterDraw();
    void onAfterDraw();

    pbScrollViewDelegate* _delegate = nullptr;
    Direction _direction = BOTH;
    bool _dragging = false;
    engine::Node* _container = nullptr;  // retained
    bool _touchMoved = false;
    engine::Vec2 _maxInset;
    engine::Vec2 _minInset;
    bool _bounceable = true;
    bool _clippingToBounds = true;
    engine::Vec2 _scrollDistance;
    engine::Vec2 _touchPoint;
    float _touchLength = 0.f;
    std::vector<engine::Touch*> _touches;
    engine::Size _viewSize;
    float _minScale = 1.f;
    float _maxScale = 1.f;
    engine::Rect _parentScissorRect;
    bool _scissorRestored = false;
    engine::CustomCommand _beforeDrawCommand;
    engine::CustomCommand _afterDrawCommand;
};

}  // namespace KELDA
