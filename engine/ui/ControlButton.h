#pragma once

#include <map>
#include <string>

#include "engine/ui/Control.h"

namespace engine {
class Label;
class SpriteFrame;
namespace ui {
class Scale9Sprite;
}
}  // namespace engine

namespace engine::extension {

// A push button: a title label over a nine-slice background, both chosen per state (a state
// without its own title, colour, font, size or background uses the normal state's).
//
// Touches: a touch that begins inside an enabled, visible button highlights it and sends
// TOUCH_DOWN; moving sends DRAG_ENTER / DRAG_INSIDE / DRAG_EXIT / DRAG_OUTSIDE as the touch enters,
// stays in, leaves or stays out of the button (highlighting it while inside); lifting sends
// TOUCH_UP_INSIDE or TOUCH_UP_OUTSIDE, a cancelled touch TOUCH_CANCEL. A button disabled while it
// is pressed sends nothing more for that touch.
//
// Size: the preferred size when one is set, otherwise large enough for the title with margins
// and for the background's own size. While highlighted with zoom on touch down (the default), an
// enabled, unselected button scales to 1.1 times its scale.
class ControlButton : public Control {
public:
    static ControlButton* create();
    static ControlButton* create(ui::Scale9Sprite* backgroundSprite);
    // `label` may be null (an empty title in the default font).
    static ControlButton* create(Label* label, ui::Scale9Sprite* backgroundSprite);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);

    bool init() override;
    virtual bool initWithLabelAndBackgroundSprite(Label* label, ui::Scale9Sprite* backgroundSprite);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                     float fontSize);
    virtual bool initWithBackgroundSprite(ui::Scale9Sprite* backgroundSprite);

    void needsLayout() override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;

    // --- title ---------------------------------------------------------------------------------
    virtual std::string getTitleForState(State state) const;
    virtual void setTitleForState(const std::string& title, State state);
    virtual Color3B getTitleColorForState(State state) const;
    virtual void setTitleColorForState(const Color3B& color, State state);
    // System font name of the title.
    virtual std::string getTitleTTFForState(State state) const;
    virtual void setTitleTTFForState(const std::string& fontName, State state);
    // System font size of the title; the title label's own size when no state sets one.
    virtual float getTitleTTFSizeForState(State state) const;
    virtual void setTitleTTFSizeForState(float size, State state);
    Label* getTitleLabel() const { return _titleLabel; }
    // Where the title sits, as a fraction of the button's size (the centre by default); also the
    // title's anchor point.
    void setLabelAnchorPoint(const Vec2& anchorPoint);
    const Vec2& getLabelAnchorPoint() const { return _labelAnchorPoint; }

    // --- background ----------------------------------------------------------------------------
    virtual ui::Scale9Sprite* getBackgroundSpriteForState(State state) const;
    // Retained; replaces the state's earlier background. Null removes it.
    virtual void setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state);
    // A nine-slice sprite of the frame (default insets) for the state; null removes it.
    virtual void setBackgroundSpriteFrameForState(SpriteFrame* frame, State state);
    // The background shown for the current state (null without one).
    ui::Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }

    // --- size and zoom -------------------------------------------------------------------------
    // Size::ZERO returns to fitting the title and background.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return _preferredSize; }
    void setZoomOnTouchDown(bool zoom) { _zoomOnTouchDown = zoom; }
    bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }
    bool isPushed() const { return _isPushed; }

    // --- touches -------------------------------------------------------------------------------
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    ControlButton() = default;
    ~ControlButton() override;

    template <typename T>
    static const T* lookUp(const std::map<State, T>& table, State state) {
        auto it = table.find(state);
        if (it == table.end()) it = table.find(State::NORMAL);
        return it == table.end() ? nullptr : &it->second;
    }
    void updateZoom();

    static constexpr int ZOOM_ACTION_TAG = 0x00C0B077;
    static constexpr float ZOOM_RATIO = 1.1f;
    static constexpr float MARGIN_H = 24.f;
    static constexpr float MARGIN_V = 12.f;

    bool _layoutReady = false;
    bool _isPushed = false;
    bool _zoomOnTouchDown = true;
    bool _zoomed = false;
    float _restScaleX = 1.f;
    float _restScaleY = 1.f;
    Size _preferredSize;
    Vec2 _labelAnchorPoint{0.5f, 0.5f};

    Label* _titleLabel = nullptr;
    ui::Scale9Sprite* _backgroundSprite = nullptr;
    std::map<State, std::string> _titles;
    std::map<State, Color3B> _titleColors;
    std::map<State, std::string> _titleFonts;
    std::map<State, float> _titleFontSizes;
    std::map<State, ui::Scale9Sprite*> _backgroundSprites;  // retained, children of the button
};

}  // namespace engine::extension
