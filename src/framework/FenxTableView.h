#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ui/TableView.h"

// The engine's table view with sample-based inertia: while a finger drags, the content follows
// the finger's own movement; on release the speed of the last few movements starts a glide that
// slows down along a quintic ease-out. Touches never reach the cells through the table's
// delegate: cells that need taps handle them themselves.
class FenxTableView : public engine::extension::TableView {
public:
    static constexpr size_t MAX_SAMPLES = 5;
    // Samples spanning this long (seconds) or longer give no glide.
    static constexpr float MAX_SAMPLE_SPAN = 0.5f;
    // The glide covers this share of the release speed (units per second).
    static constexpr float INERTIA_DISTANCE_RATIO = 0.7f;
    static constexpr float MOVE_INCH = 7.f / 160.f;

    static FenxTableView* create();
    static FenxTableView* create(engine::extension::TableViewDataSource* dataSource,
                                 const engine::Size& size);
    // `dataSource` and `container` may be null.
    static FenxTableView* create(engine::extension::TableViewDataSource* dataSource, const engine::Size& size,
                                 engine::Node* container);

    // The millisecond clock of the move samples (a steady clock by default; null restores it).
    static void setMillisecondClock(std::function<int64_t()> clock);

    virtual void stopAutoScroll();
    virtual void scrollChildren(const engine::Vec2& step);
    // How far the content would lie outside its bounds after adding `addition` to the offset:
    // always zero here.
    virtual engine::Vec2 getHowMuchOutOfBoundary(const engine::Vec2& addition);
    virtual void moveInnerContainer(const engine::Vec2& delta, bool reachedEnd);
    virtual void startAttenuatingAutoScroll(const engine::Vec2& movement,
                                            const engine::Vec2& initialVelocity);
    virtual void handlePressLogic(engine::Touch* touch);
    virtual void handleMoveLogic(engine::Touch* touch);
    virtual void handleReleaseLogic(engine::Touch* touch);

    engine::Vec2 flattenVectorByDirection(const engine::Vec2& vector) const;
    void gatherTouchMove(const engine::Vec2& delta);
    engine::Vec2 calculateTouchMoveVelocity() const;
    float calculateAutoScrollTimeByInitialSpeed(float speed);
    bool fltEqualZero(const engine::Vec2& vector) const;
    void startInertiaScroll(const engine::Vec2& velocity);
    void startAutoScroll(const engine::Vec2& movement, float seconds, bool attenuated);
    void processAutoScrolling(float dt);
    // The animated offset change, eased in and out (rate 2), reporting each frame like the
    // engine's own.
    void setContentOffsetInDurationEaseInOut(const engine::Vec2& offset, float duration);

    bool isAutoScrolling() const { return _autoScrolling; }
    float getAutoScrollTotalTime() const { return _autoScrollTotalTime; }
    const engine::Vec2& getAutoScrollMovement() const { return _autoScrollTargetDelta; }

    void onEnter() override;
    void update(float dt) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

protected:
    FenxTableView() = default;
    ~FenxTableView() override = default;

    static int64_t nowMillis();
    // The touch's movement since the previous event, in the view's space.
    engine::Vec2 touchDelta(engine::Touch* touch) const;

    bool _autoScrolling = false;
    float _autoScrollTotalTime = 0.f;
    float _autoScrollAccumulatedTime = 0.f;
    engine::Vec2 _autoScrollTargetDelta;
    engine::Vec2 _autoScrollStartPosition;
    int64_t _touchMovePreviousTimestamp = 0;
    std::vector<engine::Vec2> _touchMoveDisplacements;
    std::vector<float> _touchMoveTimeDeltas;
};
