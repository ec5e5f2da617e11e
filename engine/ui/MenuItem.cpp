/*
 * Implements menu entries: a base node with a callback, and variants that show their state by
 * zooming and recolouring a label or by switching images. A Menu calls selected and unselected as
 * a finger enters and leaves an item, then unselected and activate when it is lifted. The
 * factories pass a new object and an init lambda to finish, which settles the ownership. In the
 * sprite variant the visible image follows from _enabled, _selected and which images are present,
 * and is worked out again after each change to them.
 */
#include "engine/ui/MenuItem.h"

#include "engine/2d/ActionInterval.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"

namespace engine {

namespace {
// Hands a successful item to the autorelease pool, so the caller must retain it or add it to a
// parent to keep it. On failure the reference from new is given up and the result is null.
template <typename T, typename Init>
T* finish(T* item, Init init) {
    if (init(item)) {
        item->autorelease();
        return item;
    }
    item->release();
    return nullptr;
}
}  // namespace

// --- MenuItem ------------------------------------------------------------------------------------
MenuItem* MenuItem::create() {
    return create(nullptr);
}

MenuItem* MenuItem::create(const ccMenuCallback& callback) {
    return finish(new MenuItem(), [&](MenuItem* item) { return item->initWithCallback(callback); });
}

bool MenuItem::initWithCallback(const ccMenuCallback& callback) {
    // The base init is named explicitly because MenuItemImage overrides init and reaches this
    // method from it; a virtual call here would recurse without end.
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

Rect MenuItem::rect() const {
    // The position marks the anchor point, so the corner lies back by size times anchor: position
    // (100, 50), size 40 by 20 and anchor 0.5 give (80, 40, 40, 20). Scale and rotation are not
    // applied.
    return Rect(_position.x - _contentSize.width * _anchorPoint.x,
                _position.y - _contentSize.height * _anchorPoint.y, _contentSize.width, _contentSize.height);
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    retain();  // the callback may remove the item
    // A copy is called, so a callback that replaces or clears _callback does not destroy the
    // function while it is running.
    const ccMenuCallback callback = _callback;
    callback(this);
    release();
}

void MenuItem::selected() {
    _selected = true;
}

void MenuItem::unselected() {
    _selected = false;
}

void MenuItem::setEnabled(bool enabled) {
    _enabled = enabled;
}

void MenuItem::setTarget(Ref* target, SEL_MenuHandler selector) {
    if (!target || !selector) {
        _callback = nullptr;
        return;
    }
    // Both values are captured as plain pointers, so the target must outlive the item, or the
    // callback must be cleared before the target goes.
    _callback = [target, selector](Ref* sender) { (target->*selector)(sender); };
}

// --- MenuItemLabel -------------------------------------------------------------------------------
MenuItemLabel* MenuItemLabel::create(Node* label, const ccMenuCallback& callback) {
    return finish(new MenuItemLabel(),
                  [&](MenuItemLabel* item) { return item->initWithLabel(label, callback); });
}

bool MenuItemLabel::initWithLabel(Node* label, const ccMenuCallback& callback) {
    if (!initWithCallback(callback)) return false;
    _originalScale = 1.f;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    // Going on with the same label would remove and clean up the very node that is about to be
    // added.
    if (label == _label) return;
    if (_label) removeChild(_label, true);
    _label = label;
    if (!_label) {
        setContentSize(Size::ZERO);
        return;
    }
    if (_label->getParent()) _label->removeFromParentAndCleanup(false);
    // With anchor and position at zero the label's lower left corner sits on the item's, so the
    // size copied below covers exactly the label.
    _label->setAnchorPoint(Vec2::ZERO);
    _label->setPosition(Vec2::ZERO);
    addChild(_label);
    _colorBackup = _label->getColor();
    setContentSize(_label->getContentSize());
}

void MenuItemLabel::setString(const std::string& text) {
    auto* label = dynamic_cast<Label*>(_label);
    if (!label) return;
    label->setString(text);
    // Menu tests touches against the item's own size, so it has to follow the new text.
    setContentSize(label->getContentSize());
}

void MenuItemLabel::activate() {
    if (!_enabled) return;
    // Menu calls unselected just before this, which starts a shrinking zoom. Stopping it and
    // setting the scale at once brings the item to its resting size before the callback runs.
    stopActionByTag(ZOOM_ACTION_TAG);
    setScale(_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!_enabled) return;
    const bool wasSelected = _selected;
    MenuItem::selected();
    // Both zooms share one tag, so the earlier one is stopped here and two never compete for the
    // scale.
    stopActionByTag(ZOOM_ACTION_TAG);
    // The resting scale is taken only on the change to selected. A second call while enlarged
    // would otherwise take 1.2 as the base and aim for 1.44.
    if (!wasSelected) _originalScale = getScale();
    Action* zoom = ScaleTo::create(0.1f, _originalScale * 1.2f);
    zoom->setTag(ZOOM_ACTION_TAG);
    runAction(zoom);
}

void MenuItemLabel::unselected() {
    if (!_enabled) return;
    MenuItem::unselected();
    stopActionByTag(ZOOM_ACTION_TAG);
    Action* zoom = ScaleTo::create(0.1f, _originalScale);
    zoom->setTag(ZOOM_ACTION_TAG);
    runAction(zoom);
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Only a real change touches the colour: disabling twice would back up the disabled colour and
    // lose the original one.
    if (enabled != _enabled && _label) {
        if (!enabled) {
            _colorBackup = _label->getColor();
            _label->setColor(_disabledColor);
        } else {
            _label->setColor(_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

// --- MenuItemSprite ------------------------------------------------------------------------------
MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const ccMenuCallback& callback) {
    return finish(new MenuItemSprite(), [&](MenuItemSprite* item) {
        return item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback);
    });
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite,
                                       const ccMenuCallback& callback) {
    return create(normalSprite, selectedSprite, nullptr, callback);
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const ccMenuCallback& callback) {
    if (!initWithCallback(callback)) return false;
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// The slot is a reference to one of the image members, so assigning it updates the member itself.
// The member holds no reference of its own; the image is kept alive as a child of the item.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (image == slot) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (slot) {
        if (slot->getParent()) slot->removeFromParentAndCleanup(false);
        slot->setAnchorPoint(Vec2::ZERO);
        slot->setPosition(Vec2::ZERO);
        addChild(slot);
    }
    // Without this a new image could show together with the one already visible.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(_normalImage, image);
    setContentSize(_normalImage ? _normalImage->getContentSize() : Size::ZERO);
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(_selectedImage, image);
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(_disabledImage, image);
}

void MenuItemSprite::selected() {
    // The flag has to be set first, since the visibility is computed from it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// Disabled takes precedence over selected, and the normal image shows when neither applies. With
// _enabled false, _selected true and no disabled image, both conditions are false and the normal
// image stays visible.
void MenuItemSprite::updateImagesVisibility() {
    const bool showDisabled = !_enabled && _disabledImage;
    const bool showSelected = _enabled && _selected && _selectedImage;
    if (_normalImage) _normalImage->setVisible(!showDisabled && !showSelected);
    if (_selectedImage) _selectedImage->setVisible(showSelected);
    if (_disabledImage) _disabledImage->setVisible(showDisabled);
}

// --- MenuItemImage -------------------------------------------------------------------------------
MenuItemImage* MenuItemImage::create() {
    return finish(new MenuItemImage(), [](MenuItemImage* item) { return item->init(); });
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const ccMenuCallback& callback) {
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const ccMenuCallback& callback) {
    return finish(new MenuItemImage(), [&](MenuItemImage* item) {
        return item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback);
    });
}

bool MenuItemImage::init() {
    return initWithNormalSprite(nullptr, nullptr, nullptr, nullptr);
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const ccMenuCallback& callback) {
    Sprite* normal = normalImage.empty() ? nullptr : Sprite::create(normalImage);
    // Checked before the other pictures are loaded, because an item without its normal picture is
    // refused.
    if (!normal) return false;
    Sprite* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    Sprite* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    return initWithNormalSprite(normal, selected, disabled, callback);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    // The new sprite goes through setNormalImage, so the item's size follows the frame too.
    if (frame) setNormalImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    if (frame) setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    if (frame) setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

}  // namespace engine
