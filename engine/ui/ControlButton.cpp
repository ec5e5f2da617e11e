/*
 * Builds a press button from a title label and background sprites, and turns touches into control
 * events. The setters store titles, colours, fonts and sprites in tables keyed by state, then call
 * needsLayout(), which picks the entries for the current state, measures them and places the
 * children. The touch handlers share _isPushed, which says a press is under way, and the
 * highlight, which says the touch is inside. Highlight, selection and enabling all feed
 * updateZoom(), which animates the scale. Layout stays off until initialisation has created the
 * label.
 */
#include "engine/ui/ControlButton.h"

#include <algorithm>

#include "engine/2d/ActionInterval.h"
#include "engine/2d/Label.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine::extension {

namespace {
// Takes over the reference made by new: a successful init hands it to the autorelease pool, a
// failed one drops it and gives the caller null.
template <typename Init>
ControlButton* makeButton(ControlButton* button, Init init) {
    if (init(button)) {
        button->autorelease();
        return button;
    }
    button->release();
    return nullptr;
}
}  // namespace

ControlButton* ControlButton::create() {
    return makeButton(new ControlButton(), [](ControlButton* b) { return b->init(); });
}

ControlButton* ControlButton::create(ui::Scale9Sprite* backgroundSprite) {
    return makeButton(new ControlButton(),
                      [&](ControlButton* b) { return b->initWithBackgroundSprite(backgroundSprite); });
}

ControlButton* ControlButton::create(Label* label, ui::Scale9Sprite* backgroundSprite) {
    return makeButton(new ControlButton(), [&](ControlButton* b) {
        return b->initWithLabelAndBackgroundSprite(label, backgroundSprite);
    });
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    return makeButton(new ControlButton(), [&](ControlButton* b) {
        return b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize);
    });
}

// Gives back one reference per table entry, matching the retain in setBackgroundSpriteForState(),
// so a sprite serving two states is released twice here.
ControlButton::~ControlButton() {
    for (auto& entry : _backgroundSprites) entry.second->release();
}

bool ControlButton::init() {
    return initWithLabelAndBackgroundSprite(nullptr, nullptr);
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize) {
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont(title, fontName, fontSize), nullptr);
}

bool ControlButton::initWithBackgroundSprite(ui::Scale9Sprite* backgroundSprite) {
    return initWithLabelAndBackgroundSprite(nullptr, backgroundSprite);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Label* label, ui::Scale9Sprite* backgroundSprite) {
    if (!Control::init()) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    _titleLabel = label ? label : Label::createWithSystemFont("", "Arial", 12);
    // The label may come from another node and must leave it before it can be added here. Passing
    // false leaves its running actions alone.
    if (_titleLabel->getParent()) _titleLabel->removeFromParentAndCleanup(false);
    addChild(_titleLabel, 1);
    // The label's own text and colour become the normal entries. Without them the first layout
    // would overwrite the label with an empty string and white.
    _titles[State::NORMAL] = _titleLabel->getString();
    _titleColors[State::NORMAL] = _titleLabel->getColor();

    if (backgroundSprite) setBackgroundSpriteForState(backgroundSprite, State::NORMAL);
    // The background setter above also asks for a layout, which is ignored while this flag is
    // false. Setting it now gives one layout with label and background both in place.
    _layoutReady = true;
    needsLayout();
    return true;
}

// --- state ---------------------------------------------------------------------------------------
void ControlButton::setEnabled(bool enabled) {
    // Ends the press, not just the highlight: even if the button is enabled again before the
    // finger lifts, onTouchEnded() finds no press and sends nothing.
    if (!enabled) _isPushed = false;
    Control::setEnabled(enabled);
    if (!enabled && _highlighted) setHighlighted(false);
    updateZoom();
}

void ControlButton::setSelected(bool selected) {
    Control::setSelected(selected);
    updateZoom();
}

void ControlButton::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    updateZoom();
}

// Starts an animation only when the wanted zoom differs from _zoomed. Several setters may call
// this for one change, and a repeated zoom in would otherwise read an already enlarged scale as
// the resting one.
void ControlButton::updateZoom() {
    if (!_zoomOnTouchDown) return;
    const bool zoomIn = _highlighted && _enabled && !_selected;
    if (zoomIn == _zoomed) return;
    // The scale read here is the one zooming out returns to: a button resting at 2 grows to 2.2
    // and comes back to 2.
    if (zoomIn) {
        _restScaleX = getScaleX();
        _restScaleY = getScaleY();
    }
    _zoomed = zoomIn;
    // A press and a quick lift can overlap within the 0.05 seconds, so the earlier scale action is
    // stopped before it competes with the new one.
    stopActionByTag(ZOOM_ACTION_TAG);
    const float ratio = zoomIn ? ZOOM_RATIO : 1.f;
    Action* zoom = ScaleTo::create(0.05f, _restScaleX * ratio, _restScaleY * ratio);
    zoom->setTag(ZOOM_ACTION_TAG);
    runAction(zoom);
}

// --- title ---------------------------------------------------------------------------------------
std::string ControlButton::getTitleForState(State state) const {
    const std::string* title = lookUp(_titles, state);
    return title ? *title : std::string();
}

void ControlButton::setTitleForState(const std::string& title, State state) {
    _titles[state] = title;
    // The normal title is also the fallback for other states, so changing it may alter what is
    // shown now. A title for some other state just waits in the table until a layout runs in that
    // state.
    if (getState() == state || state == State::NORMAL) needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const {
    const Color3B* color = lookUp(_titleColors, state);
    return color ? *color : Color3B::WHITE;
}

void ControlButton::setTitleColorForState(const Color3B& color, State state) {
    _titleColors[state] = color;
    needsLayout();
}

std::string ControlButton::getTitleTTFForState(State state) const {
    const std::string* font = lookUp(_titleFonts, state);
    // With no entry for the state or for normal, the label itself is asked, so this needs an
    // initialised button.
    return font ? *font : _titleLabel->getSystemFontName();
}

void ControlButton::setTitleTTFForState(const std::string& fontName, State state) {
    _titleFonts[state] = fontName;
    needsLayout();
}

float ControlButton::getTitleTTFSizeForState(State state) const {
    const float* size = lookUp(_titleFontSizes, state);
    return size ? *size : _titleLabel->getSystemFontSize();
}

void ControlButton::setTitleTTFSizeForState(float size, State state) {
    _titleFontSizes[state] = size;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& anchorPoint) {
    _labelAnchorPoint = anchorPoint;
    needsLayout();
}

// --- background ----------------------------------------------------------------------------------
ui::Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) const {
    ui::Scale9Sprite* const* sprite = lookUp(_backgroundSprites, state);
    return sprite ? *sprite : nullptr;
}

void ControlButton::setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state) {
    auto it = _backgroundSprites.find(state);
    if (it != _backgroundSprites.end()) {
        // Setting the same sprite again must stop here, or it would be detached and released only
        // to be added back.
        if (it->second == sprite) return;
        ui::Scale9Sprite* old = it->second;
        _backgroundSprites.erase(it);
        // The same sprite may serve several states.
        const bool stillUsed = std::any_of(_backgroundSprites.begin(), _backgroundSprites.end(),
                                           [old](const auto& e) { return e.second == old; });
        if (!stillUsed && old->getParent() == this) removeChild(old, true);
        if (_backgroundSprite == old) _backgroundSprite = nullptr;
        // Comes last because the table's reference keeps the old sprite alive through the removal
        // and comparison above.
        old->release();
    }
    if (sprite) {
        // Retained before leaving its former parent, which may hold the only other reference. Each
        // state takes its own reference, even for a shared sprite.
        sprite->retain();
        _backgroundSprites[state] = sprite;
        if (sprite->getParent() != this) {
            if (sprite->getParent()) sprite->removeFromParentAndCleanup(false);
            // Hidden until a layout selects it; otherwise a sprite for another state would show
            // over the current one.
            sprite->setVisible(false);
            sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
            addChild(sprite);
        }
    }
    needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* frame, State state) {
    setBackgroundSpriteForState(frame ? ui::Scale9Sprite::createWithSpriteFrame(frame) : nullptr, state);
}

// --- layout --------------------------------------------------------------------------------------
void ControlButton::setPreferredSize(const Size& size) {
    _preferredSize = size;
    needsLayout();
}

// Applies text and font first, because the fitted size depends on the label's measured size. Does
// nothing until initialisation turns _layoutReady on.
void ControlButton::needsLayout() {
    if (!_layoutReady) return;
    const State state = getState();

    _titleLabel->setString(getTitleForState(state));
    _titleLabel->setColor(getTitleColorForState(state));
    // The tables are read directly so that a label without a font or size entry keeps what it was
    // created with.
    if (const std::string* font = lookUp(_titleFonts, state)) _titleLabel->setSystemFontName(*font);
    if (const float* size = lookUp(_titleFontSizes, state)) _titleLabel->setSystemFontSize(*size);

    // Hide all, then show one. Deciding entry by entry could hide a sprite again when it is shared
    // between states.
    for (auto& entry : _backgroundSprites) entry.second->setVisible(false);
    _backgroundSprite = getBackgroundSpriteForState(state);
    if (_backgroundSprite) _backgroundSprite->setVisible(true);

    Size size = _preferredSize;
    // One dimension of zero or less discards both: a preferred size of 200 by 0 is fitted in width
    // as well as height.
    if (size.width <= 0.f || size.height <= 0.f) {
        const Size title = _titleLabel->getContentSize();
        Size fit;
        // An empty title adds no margins. A 100 by 20 title at scale 1 needs 148 by 44; with a
        // background whose own size is 160 by 40, the button becomes 160 by 44.
        if (!_titleLabel->getString().empty()) {
            fit.width = title.width * _titleLabel->getScaleX() + 2.f * MARGIN_H;
            fit.height = title.height * _titleLabel->getScaleY() + 2.f * MARGIN_V;
        }
        if (_backgroundSprite) {
            const Size& own = _backgroundSprite->getOriginalSize();
            fit.width = std::max(fit.width, own.width);
            fit.height = std::max(fit.height, own.height);
        }
        size = fit;
    }
    setContentSize(size);

    const Vec2 middle(size.width * 0.5f, size.height * 0.5f);
    // Hidden backgrounds are sized too. The middle is the right position because the setter gave
    // them a centred anchor.
    for (auto& entry : _backgroundSprites) {
        entry.second->setPreferredSize(size);
        entry.second->setPosition(middle);
    }
    // Using one fraction for both anchor and position aligns matching points: with (0, 0.5) on a
    // 200 by 44 button, the title's left edge sits at x 0, centred on y 22.
    _titleLabel->setAnchorPoint(_labelAnchorPoint);
    _titleLabel->setPosition(Vec2(size.width * _labelAnchorPoint.x, size.height * _labelAnchorPoint.y));
}

// --- touches -------------------------------------------------------------------------------------
bool ControlButton::onTouchBegan(Touch* touch, Event*) {
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) return false;
    // Press and highlight are set before the event goes out, so a TOUCH_DOWN handler already sees
    // the button as pressed.
    _isPushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(EventType::TOUCH_DOWN);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event*) {
    // The button was disabled during this touch: remove any leftover highlight and send no drag
    // events.
    if (!isEnabled() || !_isPushed) {
        if (isHighlighted()) setHighlighted(false);
        return;
    }
    const bool inside = isTouchInside(touch);
    // The highlight doubles as the memory of where the last move was. After a press, moves going
    // out, out, in, in send DRAG_EXIT, DRAG_OUTSIDE, DRAG_ENTER, DRAG_INSIDE.
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(EventType::DRAG_ENTER);
    } else if (inside) {
        sendActionsForControlEvents(EventType::DRAG_INSIDE);
    } else if (isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(EventType::DRAG_EXIT);
    } else {
        sendActionsForControlEvents(EventType::DRAG_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch, Event*) {
    // Remembered because the press and highlight are cleared before sending; the handler then sees
    // a button already at rest.
    const bool wasPushed = _isPushed;
    _isPushed = false;
    setHighlighted(false);
    if (!isEnabled() || !wasPushed) return;
    sendActionsForControlEvents(isTouchInside(touch) ? EventType::TOUCH_UP_INSIDE
                                                     : EventType::TOUCH_UP_OUTSIDE);
}

// Clears the press as a lift does, but the position does not matter: one TOUCH_CANCEL is sent if
// the button is enabled and was still pressed.
void ControlButton::onTouchCancelled(Touch*, Event*) {
    const bool wasPushed = _isPushed;
    _isPushed = false;
    setHighlighted(false);
    if (!isEnabled() || !wasPushed) return;
    sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

}  // namespace engine::extension
