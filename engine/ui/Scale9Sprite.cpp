/*
 * Draws a picture cut into up to nine pieces, so that it can be resized with its borders treated
 * apart from its middle. The factories that take a picture lead to setSpriteFrame, which stores
 * the frame, derives insets and size and calls rebuildSlices; later changes to insets or size end
 * there as well. The pieces live in _slices, outside the child list, so this class releases them,
 * passes colour and opacity on to them and draws them in visit. _sprite itself is not drawn: it
 * supplies the program state and blend function that each piece takes when it is built.
 */
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>
#include <new>

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine::ui {

namespace {

// Splits `length` of the picture into caps a and b and a middle, scaled to `target`.
void splitAxis(float target, float a, float b, float* outA, float* outMiddle, float* outB) {
    // While both caps fit they keep their size and the middle takes the rest: target 100 with caps
    // 20 and 30 gives 20, 50 and 30.
    const float caps = a + b;
    if (target >= caps) {
        *outA = a;
        *outB = b;
        *outMiddle = target - caps;
    } else {
        // When the caps do not fit, both shrink by one factor and the middle vanishes: target 25
        // with caps 20 and 30 gives k = 0.5, so 10, 0 and 15. The test avoids dividing by zero
        // without caps.
        const float k = caps > 0.f ? target / caps : 0.f;
        *outA = a * k;
        *outB = b * k;
        *outMiddle = 0.f;
    }
}

}  // namespace

Scale9Sprite* Scale9Sprite::create() {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    // The nothrow form yields null when allocation fails, and the delete below accepts null.
    if (sprite && sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return create(file, Rect::ZERO, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite && sprite->initWithFile(file, rect, capInsets)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect::ZERO, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite && sprite->initWithSpriteFrame(spriteFrame, capInsets)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName,
                                                      const Rect& capInsets) {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite && sprite->initWithSpriteFrameName(spriteFrameName, capInsets)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite::~Scale9Sprite() {
    clearSlices();
    safeRelease(_sprite);
    safeRelease(_spriteFrame);
}

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    // A zero rect stands for the whole texture, which is what the shorter create overloads pass.
    const Rect r = rect.equals(Rect::ZERO) ? Rect(Vec2::ZERO, texture->getContentSize()) : rect;
    return initWithSpriteFrame(SpriteFrame::createWithTexture(texture, r), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (!spriteFrame || !init()) return false;
    setSpriteFrame(spriteFrame, capInsets);
    // setSpriteFrame reports no failure, so a null _sprite on this new object is the sign that
    // none could be made.
    return _sprite != nullptr;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameForSprite(spriteFrameName);
    return initWithSpriteFrame(frame, capInsets);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (!spriteFrame) return;
    Sprite* sprite = Sprite::createWithSpriteFrame(spriteFrame);
    // Both early returns come before any member changes, so a failed call keeps the old picture.
    if (!sprite) return;
    // Retaining first keeps the frame alive when the same one is set again; releasing first could
    // drop its last reference.
    spriteFrame->retain();
    safeRelease(_spriteFrame);
    _spriteFrame = spriteFrame;
    sprite->retain();
    safeRelease(_sprite);
    _sprite = sprite;
    _originalSize = spriteFrame->getRect().size;
    _capInsets = capInsets;
    updateInsetsFromCapInsets();
    // A size chosen through setContentSize survives a change of picture; otherwise the size
    // follows each new frame. The base setter is used next because this class's own would mark the
    // size as chosen.
    if (!_preferredSizeSet) _preferredSize = _originalSize;
    Node::setContentSize(_preferredSize);
    rebuildSlices();
}

// Turns the cap rectangle, which is the middle area measured from the picture's top left, into
// four border widths. On a 90 by 60 picture a zero rectangle gives thirds, 30 and 20, while (10,
// 5, 50, 40) gives left 10, top 5, right 30 and bottom 15. A rectangle reaching past the picture
// gives negative values, which rebuildSlices clamps.
void Scale9Sprite::updateInsetsFromCapInsets() {
    if (_capInsets.equals(Rect::ZERO)) {
        _insetLeft = _insetRight = _originalSize.width / 3.f;
        _insetTop = _insetBottom = _originalSize.height / 3.f;
        return;
    }
    _insetLeft = _capInsets.origin.x;
    _insetTop = _capInsets.origin.y;
    _insetRight = _originalSize.width - (_capInsets.origin.x + _capInsets.size.width);
    _insetBottom = _originalSize.height - (_capInsets.origin.y + _capInsets.size.height);
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    updateInsetsFromCapInsets();
    rebuildSlices();
}

void Scale9Sprite::setInsetLeft(float value) {
    // The other insets are worked out afresh and carried into a new cap rectangle, the form that
    // is kept. With width 90 and default thirds, a left inset of 10 gives a middle of 90 - 10 - 30
    // = 50, so the right one stays 30.
    updateInsetsFromCapInsets();
    setCapInsets(Rect(value, _insetTop, _originalSize.width - value - _insetRight,
                      _originalSize.height - _insetTop - _insetBottom));
}

void Scale9Sprite::setInsetTop(float value) {
    updateInsetsFromCapInsets();
    setCapInsets(Rect(_insetLeft, value, _originalSize.width - _insetLeft - _insetRight,
                      _originalSize.height - value - _insetBottom));
}

void Scale9Sprite::setInsetRight(float value) {
    // Here the origin stays and only the middle's width changes: width 90, left 30 and value 10
    // give 50, which leaves 10 on the right.
    updateInsetsFromCapInsets();
    setCapInsets(Rect(_insetLeft, _insetTop, _originalSize.width - _insetLeft - value,
                      _originalSize.height - _insetTop - _insetBottom));
}

void Scale9Sprite::setInsetBottom(float value) {
    updateInsetsFromCapInsets();
    setCapInsets(Rect(_insetLeft, _insetTop, _originalSize.width - _insetLeft - _insetRight,
                      _originalSize.height - _insetTop - value));
}

void Scale9Sprite::setContentSize(const Size& size) {
    _preferredSize = size;
    _preferredSizeSet = true;
    Node::setContentSize(size);
    rebuildSlices();
}

void Scale9Sprite::clearSlices() {
    // Gives back the reference that rebuildSlices took for each piece.
    for (Sprite* slice : _slices) slice->release();
    _slices.clear();
}

void Scale9Sprite::rebuildSlices() {
    clearSlices();
    // Insets and size may be set before there is a picture; the pieces are then built once a frame
    // arrives.
    if (!_spriteFrame || !_sprite) return;
    Texture2D* texture = _spriteFrame->getTexture();
    const Rect frameRect = _spriteFrame->getRect();
    const bool rotated = _spriteFrame->isRotated();
    const float W = _originalSize.width;
    const float H = _originalSize.height;

    // Left is limited first and right to what remains, so no column gets a negative width: insets
    // 20 and 20 on a width of 30 give columns of 20, 0 and 10.
    const float left = clampf(_insetLeft, 0.f, W);
    const float right = clampf(_insetRight, 0.f, W - left);
    const float top = clampf(_insetTop, 0.f, H);
    const float bottom = clampf(_insetBottom, 0.f, H - top);
    // Picture columns (x from the left) and rows (y from the top), and their drawn sizes.
    const float colX[3] = {0.f, left, W - right};
    const float colW[3] = {left, W - left - right, right};
    const float rowY[3] = {0.f, top, H - bottom};
    const float rowH[3] = {top, H - top - bottom, bottom};
    float drawW[3], drawH[3];
    splitAxis(_preferredSize.width, left, right, &drawW[0], &drawW[1], &drawW[2]);
    splitAxis(_preferredSize.height, top, bottom, &drawH[0], &drawH[1], &drawH[2]);

    // Rows from the bottom: picture row 2 (bottom) first.
    float y = 0.f;
    for (int r = 2; r >= 0; --r) {
        float x = 0.f;
        for (int c = 0; c < 3; ++c) {
            const float pw = colW[c], ph = rowH[r];
            // An empty area has nothing to stretch, and the scales below would divide by zero.
            if (pw > 0.f && ph > 0.f) {
                Rect sliceRect;
                // For a turned frame the area keeps its upright width and height and only its
                // origin is mapped. With H = 60 and rows of 20, the top row starts 40 along
                // texture x and the bottom row at 0.
                if (rotated) {
                    // The picture is stored turned clockwise: its rows run along texture x.
                    sliceRect =
                        Rect(frameRect.origin.x + H - rowY[r] - ph, frameRect.origin.y + colX[c], pw, ph);
                } else {
                    sliceRect = Rect(frameRect.origin.x + colX[c], frameRect.origin.y + rowY[r], pw, ph);
                }
                if (Sprite* slice = Sprite::createWithTexture(texture, sliceRect, rotated)) {
                    slice->setAnchorPoint(Vec2::ZERO);
                    slice->setPosition(x, y);
                    // A middle column 30 wide drawn at 140 gets a scale of about 4.67, while caps
                    // that fit keep 1.
                    slice->setScaleX(drawW[c] / pw);
                    slice->setScaleY(drawH[2 - r] / ph);
                    slice->setGLProgramState(_sprite->getGLProgramState());
                    slice->setBlendFunc(_sprite->getBlendFunc());
                    // New pieces need the current colour and opacity at once; later changes reach
                    // them through the two update methods below.
                    slice->updateDisplayedColor(_displayedColor);
                    slice->updateDisplayedOpacity(_displayedOpacity);
                    slice->retain();
                    _slices.push_back(slice);
                }
            }
            // This runs for skipped pieces too, so the columns after them keep their place.
            x += drawW[c];
        }
        y += drawH[2 - r];
    }
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The base call comes first because it refreshes _displayedOpacity, which the loop hands on.
    Node::updateDisplayedOpacity(parentOpacity);
    for (Sprite* slice : _slices) slice->updateDisplayedOpacity(_displayedOpacity);
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (Sprite* slice : _slices) slice->updateDisplayedColor(_displayedColor);
}

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    if (!_slices.empty()) {
        // The pieces are placed in this node's space, so its full transform serves as their parent
        // transform.
        const Mat4 self = parentTransform * getNodeToParentTransform();
        // The dirty flag is forced so that a piece recomputes its transform when only this node
        // has moved.
        for (Sprite* slice : _slices) slice->visit(renderer, self, parentFlags | FLAGS_TRANSFORM_DIRTY);
    }
    // Children are visited after the pieces, so they are submitted later than the picture.
    Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace engine::ui
