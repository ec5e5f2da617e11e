/*
 * Describes a piece of a texture, holding its geometry in points and in pixels side by side. Each
 * setter writes both forms at once, using the content scale factor of that moment, so a later
 * change of the factor does not reach values already stored. The texture is either handed over
 * directly or named by a file, in which case getTexture loads it when first asked.
 */
#include "engine/2d/SpriteFrame.h"

#include <new>

#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

float scaleFactor() {
    return Director::getInstance()->getContentScaleFactor();
}

// Origin and size are both scaled: with a factor of 2, (10, 20, 30, 40) in points becomes (20, 40,
// 60, 80) in pixels.
Rect toPixels(const Rect& r) {
    const float f = scaleFactor();
    return Rect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}
Rect toPoints(const Rect& r) {
    const float f = scaleFactor();
    return Rect(r.origin.x / f, r.origin.y / f, r.size.width / f, r.size.height / f);
}

}  // namespace

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    // A zero offset and an original size equal to the rectangle describe an untrimmed frame.
    return create(filename, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame && frame->initWithTextureFilename(filename, rect, rotated, offset, originalSize)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame && frame->initWithTexture(texture, rect, rotated, offset, originalSize)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

SpriteFrame::~SpriteFrame() {
    safeRelease(_texture);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    setTexture(texture);
    // Without a file name getTexture has nothing to load, so a null texture given here stays null.
    _textureFilename.clear();
    setRect(rect);
    _rotated = rotated;
    setOffset(offset);
    setOriginalSize(originalSize);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize) {
    // Only an empty name fails. A file that cannot be loaded shows up later, as a null result from
    // getTexture.
    if (filename.empty()) return false;
    setTexture(nullptr);
    _textureFilename = filename;
    setRect(rect);
    _rotated = rotated;
    setOffset(offset);
    setOriginalSize(originalSize);
    return true;
}

// Copies the point and pixel values as they are instead of going through the setters, so nothing
// is recomputed with the current factor. A texture not loaded yet stays unloaded in the copy,
// which has the file name to load it itself.
SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new (std::nothrow) SpriteFrame();
    if (!copy) return nullptr;
    copy->_textureFilename = _textureFilename;
    copy->setTexture(_texture);
    copy->_rect = _rect;
    copy->_rectInPixels = _rectInPixels;
    copy->_rotated = _rotated;
    copy->_offset = _offset;
    copy->_offsetInPixels = _offsetInPixels;
    copy->_originalSize = _originalSize;
    copy->_originalSizeInPixels = _originalSizeInPixels;
    copy->autorelease();
    return copy;
}

void SpriteFrame::setRect(const Rect& rect) {
    _rect = rect;
    _rectInPixels = toPixels(rect);
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels) {
    _rectInPixels = rectInPixels;
    _rect = toPoints(rectInPixels);
}

void SpriteFrame::setOffset(const Vec2& offset) {
    _offset = offset;
    _offsetInPixels = offset * scaleFactor();
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels) {
    _offsetInPixels = offsetInPixels;
    _offset = offsetInPixels / scaleFactor();
}

void SpriteFrame::setOriginalSize(const Size& size) {
    _originalSize = size;
    _originalSizeInPixels = size * scaleFactor();
}

void SpriteFrame::setOriginalSizeInPixels(const Size& sizeInPixels) {
    _originalSizeInPixels = sizeInPixels;
    _originalSize = sizeInPixels / scaleFactor();
}

Texture2D* SpriteFrame::getTexture() {
    // A failed load leaves the texture null, so the next call tries again. Setting a null texture
    // on a frame that has a file name likewise leads to a reload here.
    if (!_texture && !_textureFilename.empty()) {
        setTexture(TextureCache::getInstance()->addImage(_textureFilename));
    }
    return _texture;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (_texture == texture) return;
    // The new texture is retained before the old one is released, in case the old one held the
    // last reference to it.
    safeRetain(texture);
    safeRelease(_texture);
    _texture = texture;
}

}  // namespace engine
