#pragma once

#include <string>
#include <vector>

#include "engine/2d/ActionTween.h"
#include "engine/2d/Layer.h"
#include "engine/renderer/CustomCommand.h"

namespace engine {
class Action;
class GLView;
}  // namespace engine

namespace engine::extension {

class ScrollView;

// Steps shared by views that scroll a container node inside a view rectangle.
namespace scrolling {
// The container's lowest and highest offsets that keep the content in bounds.
Vec2 minContainerOffset(const Node& container, const Size& viewSize);
Vec2 maxContainerOffset(const Node& container);
// `offset` brought within [lo, hi] on the axes asked for (content smaller than the view sits at
// the left and top).
Vec2 relocatedOffset(const Vec2& offset, const Vec2& lo, const Vec2& hi, bool horizontal, bool vertical);
// A glide at `speed` per frame, now at `position`, ends once slow or past an inset.
bool decelerationEnded(const Vec2& speed, const Vec2& position, const Vec2& upper, const Vec2& lower,
                       bool horizontal, bool vertical, float stopDistance);
// Whether `node` (a child of the container) shows in the view.
bool isNodeVisible(const Vec2& offset, float scale, const Size& viewSize, const Node& node);
// False as soon as one ancestor of `view` is invisible.
bool hasVisibleParents(const Node& view);
// The view's rectangle in world space (a mirrored view extends the other way from its origin).
Rect viewRect(const Node& view, const Size& viewSize);
// A distance in the view's points as inches of the screen.
float pointsToInches(float distance);
// Clips `view`'s scissor to `frame`, within an enclosing scissor if one is on (kept in
// `parentScissorRect`; the return value tells whether it must be restored). A frame outside the
// enclosing scissor shows nothing with `emptyOutsideParent`, else leaves the enclosing one as is.
bool clipScissorToRect(GLView& view, const Rect& frame, bool emptyOutsideParent, Rect& parentScissorRect);
// Restores what clipScissorToRect changed on the GL view's scissor.
void restoreScissor(bool clipping, bool restored, const Rect& parentScissorRect);
}  // namespace scrolling

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // Every change of the content offset (also each frame of an animated one).
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

// A view of `viewSize` onto a movable container node. The content offset is the container's
// position (its bottom-left corner relative to the view's, for the usual anchor (0, 0)); it lies
// between minContainerOffset() and maxContainerOffset() when the content is in bounds.
//
// One finger drags the content (after a move threshold of 7/160 inch; at 35 % of the finger's
// movement on an axis where the content is out of bounds); releasing after a drag glides on by
// the last drag step, shrinking it by 0.95 each frame until it is within 1 unit or the content
// passes an inset (bounds + 20 % of the view), then bounces back into bounds over 0.15 s. Two
// fingers pinch-zoom between the minimum and maximum zoom scale (both 1 by default). With bounce
// off, every offset set is kept within bounds. While clipping to bounds (the default) the content
// is drawn only inside the view's rectangle, through the GL view's scissor.
//
// Children added to the view go into the container. The view's content size is the container's.
class ScrollView : public Layer, public ActionTweenDelegate {
public:
    enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    // A 200 x 200 view with a container of its own.
    static ScrollView* create();
    // `container` may be null (a container layer of its own, anchored at (0, 0)).
    static ScrollView* create(const Size& size, Node* container = nullptr);

    bool init() override;
    virtual bool initWithViewSize(const Size& size, Node* container = nullptr);

    // --- offset --------------------------------------------------------------------------------
    // Animated: moves there over 0.15 s.
    virtual void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    // Moves the container to `offset` over `duration` seconds, reporting each frame.
    virtual void setContentOffsetInDuration(const Vec2& offset, float duration);
    // Stops a running animated offset change where it is.
    void stopAnimatedContentOffset();
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Brings the content back within bounds along the scroll direction.
    void relocateContainer(bool animated);

    // --- zoom ----------------------------------------------------------------------------------
    // Clamped to [minimum, maximum]; keeps the point under the zoom centre (the pinch centre, or
    // the middle of the view) in place.
    virtual void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    float getZoomScale() const;
    void setZoomScaleInDuration(float scale, float duration);
    void setMinScale(float minScale) { _minScale = minScale; }
    float getMinScale() const { return _minScale; }
    void setMaxScale(float maxScale) { _maxScale = maxScale; }
    float getMaxScale() const { return _maxScale; }

    // --- setup ---------------------------------------------------------------------------------
    // Also the view node's own content size.
    virtual void setViewSize(const Size& size);
    const Size& getViewSize() const { return _viewSize; }
    Node* getContainer() const { return _container; }
    // Ignored when null. Removes the current children (with cleanup) first.
    virtual void setContainer(Node* container);
    virtual void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    ScrollViewDelegate* getDelegate() const { return _delegate; }
    // Not retained.
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isBounceable() const { return _bounceable; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    // Recomputes the insets from the container's size and scale.
    void updateInset();

    // --- touches -------------------------------------------------------------------------------
    // Off also forgets the tracked touches and ends a drag.
    void setTouchEnabled(bool enabled) override;
    void setSwallowTouches(bool swallow) { setSwallowsTouches(swallow); }
    bool isSwallowTouches() const { return isSwallowsTouches(); }
    bool isDragging() const { return _dragging; }
    // The current drag has passed the move threshold.
    bool isTouchMoved() const { return _touchMoved; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // --- queries -------------------------------------------------------------------------------
    // Whether the node (a child of the container) shows in the view.
    bool isNodeVisible(Node* node) const;
    // False as soon as one ancestor is invisible.
    bool hasVisibleParents() const;
    // The view's rectangle in world space.
    Rect getViewRect() const;

    // --- node ----------------------------------------------------------------------------------
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;
    using Layer::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    // Empties the container, then removes the view's own children (the container too, which the
    // view keeps).
    void removeAllChildrenWithCleanup(bool cleanup) override;
    using Layer::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // The zoom tween's steps.
    void updateTweenAction(float value, const std::string& key) override;

protected:
    ScrollView() = default;
    ~ScrollView() override;

    static constexpr float DECELERATION_RATE = 0.95f;
    static constexpr float DECELERATION_STOP_DISTANCE = 1.f;
    static constexpr float BOUNCE_DURATION = 0.15f;
    static constexpr float INSET_RATIO = 0.2f;
    static constexpr float MOVE_INCH = 7.f / 160.f;
    static constexpr float RUBBER_BAND = 0.35f;
    static constexpr int ZOOM_ACTION_TAG = 0x00C05C01;

    // The offset kept within bounds on both axes (content smaller than the view sits at the left
    // and top).
    Vec2 clampedOffset(const Vec2& offset) const;
    // A distance in the view's points as inches of the screen.
    static float pointsToInches(float distance);
    bool isTracked(Touch* touch) const;
    void forgetTouch(Touch* touch);
    // Ends the drag once no finger is left.
    void endDragIfNoTouches();
    // Touch-down steps: one finger starts a drag at `touch`, two fingers start a pinch.
    void beginDrag(Touch* touch);
    void beginPinch();
    // The distance of the two tracked fingers in the container's space.
    float pinchLength() const;
    // The drag's distance along the scroll direction.
    float dragDistance(const Vec2& move) const;
    // One drag step to `newPoint` with the given rubber band and move threshold.
    void dragTo(const Vec2& newPoint, float rubberBand, float moveInch);

    virtual void deaccelerateScrolling(float dt);
    virtual void performedAnimatedScroll(float dt);
    virtual void stoppedAnimatedScroll(Node* node);
    void onBeforeDraw();
    void onAfterDraw();

    Size _viewSize;
    Node* _container = nullptr;  // retained
    Direction _direction = Direction::BOTH;
    ScrollViewDelegate* _delegate = nullptr;
    bool _dragging = false;
    bool _touchMoved = false;
    bool _bounceable = true;
    bool _clippingToBounds = true;
    Vec2 _maxInset;
    Vec2 _minInset;
    // The last drag step: the per-frame speed of the glide after release.
    Vec2 _scrollDistance;
    // Last accepted finger position (view space) and the finger distance at a pinch's start.
    Vec2 _touchPoint;
    float _touchLength = 0.f;
    std::vector<Touch*> _touches;
    float _minScale = 1.f;
    float _maxScale = 1.f;
    Action* _animatedScroll = nullptr;  // retained while it runs

    Rect _parentScissorRect;
    bool _scissorRestored = false;
    CustomCommand _beforeDrawCommand;
    CustomCommand _afterDrawCommand;
};

}  // namespace engine::extension
