#pragma once

#include "engine/ui/ScrollView.h"

namespace KELDA {

// A scroll view for a large picture: a stiffer rubber band, a larger move threshold and on/off
// switches for its touches. With the jigsaw test module on, one finger pans only a zoomed-in
// picture, a new drag re-centres the view's anchor, and every release of a tracked finger starts
// the deceleration.
class pbMapScrollView : public engine::extension::ScrollView {
public:
    static constexpr float RUBBER_BAND = 0.06f;
    static constexpr float MOVE_INCH = 0.125f;

    // A 200 x 200 view with a container of its own.
    static pbMapScrollView* create();
    static pbMapScrollView* create(const engine::Size& size, engine::Node* container);

    // Moves are handled only while on.
    void setTouchEnable(bool enabled) { _touchEnable = enabled; }
    // Began, moved and ended touches are handled only while on.
    void setEnable(bool enabled) { _enable = enabled; }
    // Zoom 1 at once.
    void backToDefault();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

protected:
    pbMapScrollView() = default;
    ~pbMapScrollView() override = default;

    bool _touchEnable = true;
    bool _panEnable = true;
    bool _enable = true;
};

}  // namespace KELDA
