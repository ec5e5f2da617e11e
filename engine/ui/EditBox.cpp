/*
 * Implements a single text field that shows either its text or a placeholder over one of up to
 * three backgrounds. A touch listener tracks the press and, on a lift inside the box, calls
 * openKeyboard(), which begins an editing session lasting until closeKeyboard(). While _editing is
 * set, text changes are reported to the delegate. Setters store their value and then refresh
 * through updateLabels() or updateBackground(), which derive what is visible from the stored
 * fields. Length limits count UTF-8 characters rather than bytes.
 */
#include "engine/ui/EditBox.h"

#include "engine/2d/Label.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/Touch.h"
#include "engine/platform/GLView.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine::ui {

namespace {

// UTF-8 bytes after the first of a character have the top bits 10. For the two bytes C3 A9 (é), C3
// masks to C0 and starts a character, while A9 masks to 80 and continues it.
bool isContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Counts the bytes that start a character, so "né" is three bytes but two characters.
size_t characterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        if (!isContinuationByte(c)) ++count;
    return count;
}

// The first `count` characters of a UTF-8 text.
std::string firstCharacters(const std::string& text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isContinuationByte(static_cast<unsigned char>(text[i]))) continue;
        // Cuts just before the first byte of the next character, so none is split: two characters
        // of "né!" stop at index 3, after both bytes of é. A text with no more than `count`
        // characters is returned whole.
        if (seen == count) return text.substr(0, i);
        ++seen;
    }
    return text;
}

}  // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite,
                         Scale9Sprite* disabledSprite) {
    auto* box = new EditBox();
    if (box->initWithSizeAndBackgroundSprite(size, normalSprite, pressedSprite, disabledSprite)) {
        box->autorelease();
        return box;
    }
    box->release();
    return nullptr;
}

EditBox* EditBox::create(const Size& size, const std::string& normalImage) {
    Scale9Sprite* background = Scale9Sprite::create(normalImage);
    return background ? create(size, background) : nullptr;
}

// A box destroyed while editing still closes the keyboard. It does not go through closeKeyboard(),
// which would retain a dying object and pass it to the delegate.
EditBox::~EditBox() {
    if (_editing) {
        if (GLView* view = Director::getInstance()->getOpenGLView()) view->setIMEKeyboardState(false);
    }
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite,
                                              Scale9Sprite* pressedSprite, Scale9Sprite* disabledSprite) {
    // The normal sprite is required because updateBackground() falls back to it when the others
    // are absent.
    if (!Node::init() || !normalSprite) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);

    Scale9Sprite* sprites[] = {normalSprite, pressedSprite, disabledSprite};
    for (Scale9Sprite* sprite : sprites) {
        // Optional sprites may be null, and one sprite may fill several roles; after its first
        // pass it is already a child and must not be added again.
        if (!sprite || sprite->getParent() == this) continue;
        if (sprite->getParent()) sprite->removeFromParentAndCleanup(false);
        // With anchor and position both at the corner, giving the sprite the box's size is enough
        // to cover the box.
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(Vec2::ZERO);
        addChild(sprite, -1);
    }
    _normalSprite = normalSprite;
    _pressedSprite = pressedSprite;
    _disabledSprite = disabledSprite;

    _textLabel = Label::createWithSystemFont("", _fontName, _fontSize);
    _textLabel->setAnchorPoint(Vec2(0.f, 0.5f));
    addChild(_textLabel, 1);
    _placeholderLabel = Label::createWithSystemFont("", _placeholderFontName, _placeholderFontSize);
    _placeholderLabel->setAnchorPoint(Vec2(0.f, 0.5f));
    addChild(_placeholderLabel, 1);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        if (!_enabled || !isVisible()) return false;
        // isVisible() on the box does not tell whether a parent is hidden, so the chain is walked
        // to keep a box in a hidden panel from taking touches.
        for (Node* p = _parent; p; p = p->getParent())
            if (!p->isVisible()) return false;
        const Vec2 local = convertToNodeSpace(touch->getLocation());
        // The touch is converted to the box's own space, where its corner is (0, 0), so the test
        // holds wherever the box is placed. Returning false leaves the touch to other listeners.
        if (!Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(local)) return false;
        _pressed = true;
        updateBackground();
        return true;
    };
    listener->onTouchEnded = [this](Touch* touch, Event*) {
        _pressed = false;
        updateBackground();
        const Vec2 local = convertToNodeSpace(touch->getLocation());
        // Only a lift inside counts as a tap. openKeyboard() checks _enabled itself, so a box
        // disabled during the press does not start editing.
        if (Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(local)) openKeyboard();
    };
    listener->onTouchCancelled = [this](Touch*, Event*) {
        _pressed = false;
        updateBackground();
    };
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);

    // Runs after the sprites and labels exist, since this call is what sizes the first and
    // positions the second.
    setContentSize(size);
    updateBackground();
    updateLabels();
    return true;
}

// Keeps the children matched to the box. The null checks allow calls before initialisation and
// boxes without the optional sprites.
void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    Scale9Sprite* sprites[] = {_normalSprite, _pressedSprite, _disabledSprite};
    for (Scale9Sprite* sprite : sprites)
        if (sprite) sprite->setPreferredSize(size);
    if (_textLabel) _textLabel->setPosition(Vec2(PADDING, size.height * 0.5f));
    if (_placeholderLabel) _placeholderLabel->setPosition(Vec2(PADDING, size.height * 0.5f));
}

// --- text ----------------------------------------------------------------------------------------
void EditBox::setText(const std::string& text) {
    std::string value = text;
    if (_maxLength > 0 && characterCount(value) > static_cast<size_t>(_maxLength))
        value = firstCharacters(value, static_cast<size_t>(_maxLength));
    // Compared after cutting: with a limit of 3 and the text "abc", setting "abcd" changes nothing
    // and reports nothing.
    if (value == _text) return;
    _text = value;
    updateLabels();
    // Text set outside an editing session updates the labels without telling the delegate.
    if (_editing && _delegate) {
        retain();  // the delegate may remove the box
        _delegate->editBoxTextChanged(this, _text);
        release();
    }
}

void EditBox::setPlaceHolder(const std::string& placeholder) {
    _placeholder = placeholder;
    updateLabels();
}

void EditBox::setMaxLength(int maxLength) {
    _maxLength = maxLength;
    // Zero and negative values mean no limit and must be ruled out first; a limit of 0 would
    // otherwise empty the text. The cut is not reported to the delegate, even during editing.
    if (_maxLength > 0 && characterCount(_text) > static_cast<size_t>(_maxLength)) {
        _text = firstCharacters(_text, static_cast<size_t>(_maxLength));
        updateLabels();
    }
}

void EditBox::setInputFlag(InputFlag flag) {
    _inputFlag = flag;
    updateLabels();
}

// Pushes the stored text and styles into both labels. Setters may run before initialisation; the
// values then stay in the fields until it calls here.
void EditBox::updateLabels() {
    if (!_textLabel) return;
    const bool password = _inputFlag == InputFlag::PASSWORD;
    // One star per character, not per byte, so "né" shows as two. _text keeps the real value.
    _textLabel->setString(password ? std::string(characterCount(_text), '*') : _text);
    _textLabel->setSystemFontName(_fontName);
    _textLabel->setSystemFontSize(_fontSize);
    _textLabel->setTextColor(_fontColor);
    // This test and the opposite one for the placeholder ensure exactly one of the two labels is
    // visible.
    _textLabel->setVisible(!_text.empty());
    _placeholderLabel->setString(_placeholder);
    _placeholderLabel->setSystemFontName(_placeholderFontName);
    _placeholderLabel->setSystemFontSize(_placeholderFontSize);
    _placeholderLabel->setTextColor(_placeholderFontColor);
    _placeholderLabel->setVisible(_text.empty());
}

// --- fonts ---------------------------------------------------------------------------------------
void EditBox::setFont(const std::string& fontName, float fontSize) {
    _fontName = fontName;
    _fontSize = fontSize;
    updateLabels();
}

// This and the other single-value font setters pass the stored other half to the combined setter,
// so one place stores and refreshes.
void EditBox::setFontName(const std::string& fontName) {
    setFont(fontName, _fontSize);
}

void EditBox::setFontSize(float fontSize) {
    setFont(_fontName, fontSize);
}

void EditBox::setFontColor(const Color4B& color) {
    _fontColor = color;
    updateLabels();
}

void EditBox::setPlaceholderFont(const std::string& fontName, float fontSize) {
    _placeholderFontName = fontName;
    _placeholderFontSize = fontSize;
    updateLabels();
}

void EditBox::setPlaceholderFontName(const std::string& fontName) {
    setPlaceholderFont(fontName, _placeholderFontSize);
}

void EditBox::setPlaceholderFontSize(float fontSize) {
    setPlaceholderFont(_placeholderFontName, fontSize);
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    _placeholderFontColor = color;
    updateLabels();
}

// --- state ---------------------------------------------------------------------------------------
void EditBox::setEnabled(bool enabled) {
    _enabled = enabled;
    // Forgets the press, so enabling the box again under the same touch does not bring back the
    // pressed look.
    if (!enabled) _pressed = false;
    updateBackground();
}

void EditBox::updateBackground() {
    Scale9Sprite* shown = _normalSprite;
    // Disabled wins over pressed, and a missing sprite leaves the normal one chosen.
    if (!_enabled && _disabledSprite)
        shown = _disabledSprite;
    else if (_enabled && _pressed && _pressedSprite)
        shown = _pressedSprite;
    Scale9Sprite* sprites[] = {_normalSprite, _pressedSprite, _disabledSprite};
    // Compared by pointer, so a sprite used for several roles stays visible if it is the chosen
    // one.
    for (Scale9Sprite* sprite : sprites)
        if (sprite) sprite->setVisible(sprite == shown);
}

void EditBox::openKeyboard() {
    if (!_enabled || _editing) return;
    // Set before the delegate is called, so that text it sets in editBoxEditingDidBegin is
    // reported and a nested openKeyboard() returns at once. Without a GL view, editing still
    // starts.
    _editing = true;
    if (GLView* view = Director::getInstance()->getOpenGLView()) view->setIMEKeyboardState(true);
    if (_delegate) {
        retain();
        _delegate->editBoxEditingDidBegin(this);
        release();
    }
}

void EditBox::closeKeyboard() {
    if (!_editing) return;
    // Cleared first, so a delegate calling closeKeyboard() again does not end the session twice.
    _editing = false;
    if (GLView* view = Director::getInstance()->getOpenGLView()) view->setIMEKeyboardState(false);
    if (_delegate) {
        retain();
        _delegate->editBoxEditingDidEnd(this);
        // Checked again because the first callback may have cleared the delegate.
        if (_delegate) _delegate->editBoxReturn(this);
        // The delegate may have removed the box, making this the last reference, so no member may
        // be used after it.
        release();
    }
}

}  // namespace engine::ui
