/*
 * Maintains the four-corner quad of a textured sprite and submits it to the renderer, or leaves
 * the drawing to a batch node. The init functions converge on the three-argument
 * initWithTexture(), which resets the state and then calls setTexture() and setTextureRect().
 * Positions come from the rect, content size and trim offset, texture coordinates from the rect
 * and the texture's pixel size, and colours from the displayed colour and opacity, so a change to
 * an input must be followed by the matching update. The texture and the cached sprite frame are
 * reference counted, while the batch node is a plain pointer.
 */
#include "engine/2d/Sprite.h"

#include <new>
#include <utility>

#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

float scaleFactor() {
    return Director::getInstance()->getContentScaleFactor();
}

// Finishes a create function: autoreleases `sprite` when its init succeeded, otherwise deletes it.
Sprite* autoreleasedOrDeleted(Sprite* sprite, bool ok) {
    // A failed allocation also falls through to the delete, which does nothing on null.
    if (sprite && ok) {
        sprite->autorelease();
        return sprite;
    }
    delete static_cast<Ref*>(sprite);  // the destructor is virtual; Sprite's own is protected
    return nullptr;
}

// Adds `child` with `add`. A batched sprite takes only sprites on its batch's texture, and they
// join the batch.
template <typename Add>
void addSpriteChild(Node* child, SpriteBatchNode* batchNode, Add add) {
    if (!child) return;
    if (!batchNode) {
        add();
        return;
    }
    auto* sprite = dynamic_cast<Sprite*>(child);
    // Both refusals happen before add(), so a rejected child is left unattached. dynamic_cast
    // gives null for a node that is not a sprite.
    if (!sprite || sprite->getTexture() != batchNode->getTexture()) {
        log("Sprite: a child of a batched sprite must be a sprite on the batch's texture");
        return;
    }
    add();
    // Also passes the batch on to the child's own sprite descendants, through the recursion in
    // setBatchNode().
    sprite->setBatchNode(batchNode);
}

}  // namespace

Sprite* Sprite::create() {
    auto* sprite = new (std::nothrow) Sprite();
    return autoreleasedOrDeleted(sprite, sprite && sprite->init());
}

Sprite* Sprite::create(const std::string& filename) {
    auto* sprite = new (std::nothrow) Sprite();
    return autoreleasedOrDeleted(sprite, sprite && sprite->initWithFile(filename));
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    auto* sprite = new (std::nothrow) Sprite();
    return autoreleasedOrDeleted(sprite, sprite && sprite->initWithFile(filename, rect));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* sprite = new (std::nothrow) Sprite();
    return autoreleasedOrDeleted(sprite, sprite && sprite->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* sprite = new (std::nothrow) Sprite();
    return autoreleasedOrDeleted(sprite, sprite && sprite->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    auto* sprite = new (std::nothrow) Sprite();
    return autoreleasedOrDeleted(sprite, sprite && sprite->initWithSpriteFrame(spriteFrame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    auto* sprite = new (std::nothrow) Sprite();
    return autoreleasedOrDeleted(sprite, sprite && sprite->initWithSpriteFrameName(spriteFrameName));
}

Sprite::Sprite() = default;

Sprite::~Sprite() {
    // Gives back the references taken in setTexture(), setSpriteFrame() and getSpriteFrame(). The
    // batch node was never retained, so it is not released.
    safeRelease(_spriteFrame);
    safeRelease(_texture);
}

bool Sprite::init() {
    // Having no texture is a valid state: the sprite has zero size and draw() skips it until a
    // texture is set.
    return initWithTexture(nullptr, Rect::ZERO, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    // The null check is needed here because the texture's size is read next; the overloads that
    // are given a rect accept a null texture.
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    // Cleared before setTexture() below, because updateBlendFunc() returns early for a batched
    // sprite and would leave the blend function unchosen.
    _batchNode = nullptr;
    _atlasIndex = INDEX_NOT_INITIALIZED;
    _flippedX = _flippedY = false;
    // Only starting values: setTexture() calls updateBlendFunc(), which replaces both when the
    // texture is null or not premultiplied.
    _opacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _offsetPosition = Vec2::ZERO;
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    _quad = V3F_C4B_T2F_Quad();
    _quad.tl.colors = _quad.bl.colors = _quad.tr.colors = _quad.br.colors = Color4B::WHITE;
    _expandQuad = ExpandQuad();
    // The texture must be in place before the rect is set, since setTextureCoords() divides by its
    // pixel size.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return false;
    if (!initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect(), spriteFrame->isRotated()))
        return false;
    // The step above has reset the trim offset to zero and used the rect's size as content size;
    // this one brings in the frame's offset and original size and caches the frame.
    setSpriteFrame(spriteFrame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    if (spriteFrameName.empty()) return false;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameForSprite(spriteFrameName);
    if (!frame) {
        log("Sprite: no sprite frame named %s", spriteFrameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty()) return false;
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return false;
    // The rect is in points, as getContentSize() gives it; setTextureCoords() converts it to
    // pixels.
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    if (filename.empty()) return false;
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, rect, false);
}

std::string Sprite::getDescription() const {
    char text[96];
    snprintf(text, sizeof(text), "<Sprite | Tag = %d, TextureID = %u>", _tag,
             _texture ? _texture->getName() : 0u);
    return text;
}

// --- texture and frame ------------------------------------------------------------------------

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    // When loading fails the sprite keeps its present texture and rect.
    if (!texture) return;
    setTexture(texture);
    // Zeroed before the rect is set, because updatePositions() reads it; an offset left from a
    // trimmed frame would shift the whole picture.
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

void Sprite::setTexture(Texture2D* texture) {
    if (_texture != texture) {
        // The new texture is retained before the old one is let go. The cached frame is dropped as
        // well, since it describes the old texture, and getSpriteFrame() builds another on demand.
        safeRetain(texture);
        safeRelease(_texture);
        _texture = texture;
        safeRelease(_spriteFrame);
    }
    // The standard program keeps its state per texture; a program set by the user stays.
    GLProgram* program = getGLProgram();
    // Fetched without a texture just to learn which program is the standard one, for the
    // comparison below.
    GLProgram* standard = nullptr;
    if (GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP)) {
        standard = state->getGLProgram();
    }
    // Holds when no program is set or the standard one is in use. The state is then looked up
    // again for the present texture, or without one when the texture is null.
    if (standard && (!program || program == standard)) {
        setGLProgramState(_texture ? GLProgramState::getOrCreateWithGLProgramName(
                                         GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, _texture)
                                   : GLProgramState::getOrCreateWithGLProgram(standard));
    }
    // Outside the check for a changed texture, so setting the same texture again picks up a change
    // in its premultiplied flag.
    updateBlendFunc();
}

void Sprite::setTextureRect(const Rect& rect) {
    // Resets any rotation and takes the rect as untrimmed, but leaves the trim offset as it is.
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // The order matters: setTextureCoords() reads the rotation flag, and updatePositions() reads
    // both the content size and the rect stored by setVertexRect().
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);
    updatePositions();
    // The cached frame no longer matches the new rect. setSpriteFrame() therefore stores its frame
    // only after this call.
    safeRelease(_spriteFrame);
}

void Sprite::setVertexRect(const Rect& rect) {
    _rect = rect;
}

void Sprite::updatePositions() {
    // The offset runs from the centre of the untrimmed box to the centre of the trimmed rect. With
    // content width 100, rect width 60 and offset 10, the quad starts at 10 + (100 - 60) / 2 = 30
    // and ends at 90. Flipped in x, it starts at -10 + 20 = 10 and ends at 70, so the margins of
    // 30 and 10 trade sides.
    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relativeOffset.x = -relativeOffset.x;
    if (_flippedY) relativeOffset.y = -relativeOffset.y;
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2.f;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2.f;

    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    // The corners stay in place under a flip; the picture is mirrored through the texture
    // coordinates instead.
    _quad.bl.vertices = Vec3(x1, y1, 0.f);
    _quad.br.vertices = Vec3(x2, y1, 0.f);
    _quad.tl.vertices = Vec3(x1, y2, 0.f);
    _quad.tr.vertices = Vec3(x2, y2, 0.f);
    updateColor();
}

void Sprite::setTextureCoords(const Rect& rectInPoints) {
    float left, right, top, bottom;
    // The rect comes in points and the texture is measured in pixels. At a factor of 2, a rect at
    // x 10 with width 20 on a texture 200 pixels wide covers pixels 20 to 60, so left is 0.1 and
    // right is 0.3.
    const float f = scaleFactor();
    const Rect rect(rectInPoints.origin.x * f, rectInPoints.origin.y * f, rectInPoints.size.width * f,
                    rectInPoints.size.height * f);
    const float atlasWidth = _texture ? static_cast<float>(_texture->getPixelsWide()) : 0.f;
    const float atlasHeight = _texture ? static_cast<float>(_texture->getPixelsHigh()) : 0.f;
    // Also keeps the divisions below from dividing by zero.
    if (atlasWidth <= 0.f || atlasHeight <= 0.f) {
        // No texture: the unit square.
        left = 0.f, right = 1.f, top = 0.f, bottom = 1.f;
        if (_rectRotated) {
            std::swap(left, top);
            std::swap(right, bottom);
        }
    } else if (_rectRotated) {
        // The rect keeps the upright size of the picture, so its height spans the texture's width
        // and its width the texture's height. A 40 x 20 rect at the origin of a 100 x 100 texture,
        // at factor 1, gives right 0.2 and bottom 0.4.
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.height) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.width) / atlasHeight;
    } else {
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.width) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.height) / atlasHeight;
    }

    if (_rectRotated) {
        // Stored turned clockwise: the picture's left edge is the stored top edge.
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        // In the example of a 40 x 20 rect, unflipped, bottom-left takes (0, 0), bottom-right (0,
        // 0.4), top-left (0.2, 0) and top-right (0.2, 0.4): moving right in the picture moves down
        // in the texture.
        _quad.bl.texCoords = Tex2F(left, top);
        _quad.br.texCoords = Tex2F(left, bottom);
        _quad.tl.texCoords = Tex2F(right, top);
        _quad.tr.texCoords = Tex2F(right, bottom);
    } else {
        // The edges are swapped before the corners take them, so each flip mirrors one axis, and
        // both together turn the picture by 180 degrees.
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        _quad.bl.texCoords = Tex2F(left, bottom);
        _quad.br.texCoords = Tex2F(right, bottom);
        _quad.tl.texCoords = Tex2F(left, top);
        _quad.tr.texCoords = Tex2F(right, top);
    }
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Taken first because setTexture() and setTextureRect() release the cached frame, which may be
    // this very one; without the extra reference it could be destroyed while still being read.
    frame->retain();
    // Stored before setTextureRect(), whose updatePositions() places the quad with it.
    _unflippedOffsetPositionFromCenter = frame->getOffset();
    Texture2D* texture = frame->getTexture();
    if (texture != _texture) setTexture(texture);
    _rectRotated = frame->isRotated();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    safeRelease(_spriteFrame);
    // Takes over the reference from the retain above, so there is no second retain here.
    _spriteFrame = frame;
}

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    if (spriteFrameName.empty()) return;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameForSprite(spriteFrameName);
    if (!frame) {
        log("Sprite: no sprite frame named %s", spriteFrameName.c_str());
        // An unknown name leaves the present frame showing.
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // Built on first request from the present texture, rect, rotation, offset and size, then kept
    // until one of the setters drops it. The sprite holds the reference, so a caller that wants to
    // keep the frame must retain it.
    if (!_spriteFrame) {
        _spriteFrame = SpriteFrame::createWithTexture(_texture, _rect, _rectRotated,
                                                      _unflippedOffsetPositionFromCenter, _contentSize);
        safeRetain(_spriteFrame);
    }
    return _spriteFrame;
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    // Compares values rather than pointers, so another frame object with the same rect, texture
    // and offset matches, and no cached frame is needed.
    return frame->getRect().equals(_rect) && frame->getTexture() == _texture &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

// --- look ---------------------------------------------------------------------------------------

void Sprite::setFlippedX(bool flippedX) {
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    // Both steps are needed: the first mirrors the picture inside the quad, the second moves the
    // quad of a trimmed picture to the mirrored place.
    setTextureCoords(_rect);
    updatePositions();
}

void Sprite::setFlippedY(bool flippedY) {
    if (_flippedY == flippedY) return;
    _flippedY = flippedY;
    setTextureCoords(_rect);
    updatePositions();
}

void Sprite::updateBlendFunc() {
    // A batched sprite is drawn with its batch's blend function.
    if (_batchNode) return;
    // A missing texture counts as not premultiplied. The blend function and the colour mode change
    // together: a premultiplied texture needs vertex colours already scaled by opacity, otherwise
    // a fading sprite would stay too bright.
    if (!_texture || !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

void Sprite::setOpacityModifyRGB(bool modify) {
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    updateColor();
}

void Sprite::updateColor() {
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_opacityModifyRGB) {
        // Integer arithmetic, rounded down: a component of 200 at opacity 128 becomes 25600 / 255
        // = 100. The product is computed as int, so it does not overflow the byte.
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
    // The base class goes first, because updateColor() reads the displayed colour it works out;
    // the opacity and colour setters below follow the same order.
    Node::updateDisplayedColor(parentColor);
    updateColor();
}

void Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void Sprite::setColor(const Color3B& color) {
    Node::setColor(color);
    updateColor();
}

void Sprite::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    updateColor();
}

// --- vertices -----------------------------------------------------------------------------------

V3F_C4B_T2F_Quad Sprite::getWorldQuad() const {
    // Works on a copy, so the sprite's own quad stays in node space. Only x and y are transformed;
    // z, colours and texture coordinates are carried over.
    V3F_C4B_T2F_Quad quad = _quad;
    const Mat4 toWorld = getNodeToWorldTransform();
    for (V3F_C4B_T2F* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
        const Vec2 p = toWorld.transformPoint(Vec2(v->vertices.x, v->vertices.y));
        v->vertices.x = p.x;
        v->vertices.y = p.y;
    }
    return quad;
}

void Sprite::updateExpandVecWithRect(const Vec2& start, const Vec2& end, bool flipX, bool flipY, float z) {
    // Start is the top-left corner and end the bottom-right. From (0, 0) to (1, 1), top-right gets
    // (1, 0); with flipX it gets (0, 0) and top-left gets (1, 0). The same z goes to each corner,
    // and w is 0.
    _expandQuad.tl = Vec4(start.x, start.y, z, 0.f);
    _expandQuad.bl = Vec4(start.x, end.y, z, 0.f);
    _expandQuad.tr = Vec4(end.x, start.y, z, 0.f);
    _expandQuad.br = Vec4(end.x, end.y, z, 0.f);
    if (flipX) {
        std::swap(_expandQuad.tl, _expandQuad.tr);
        std::swap(_expandQuad.bl, _expandQuad.br);
    }
    if (flipY) {
        std::swap(_expandQuad.tl, _expandQuad.bl);
        std::swap(_expandQuad.tr, _expandQuad.br);
    }
}

// --- batch --------------------------------------------------------------------------------------

void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
    // Assigned before updateBlendFunc() below, which does nothing while a batch is set.
    _batchNode = batchNode;
    if (!batchNode) {
        // Leaving a batch makes the atlas index meaningless, and the sprite needs a blend function
        // of its own again for draw().
        _atlasIndex = INDEX_NOT_INITIALIZED;
        updateBlendFunc();
    }
    // The whole subtree shares one batch, so sprite children are given the same pointer, or null.
    for (Node* child : _children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setBatchNode(batchNode);
    }
}

void Sprite::addChild(Node* child, int localZOrder, int tag) {
    // The base call is wrapped in a lambda so that addSpriteChild() can check the child first and
    // join it to the batch afterwards.
    addSpriteChild(child, _batchNode, [&] { Node::addChild(child, localZOrder, tag); });
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name) {
    addSpriteChild(child, _batchNode, [&] { Node::addChild(child, localZOrder, name); });
}

void Sprite::removeChild(Node* child, bool cleanup) {
    if (_batchNode) {
        // Done before the base call, which may drop the last reference to the child.
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setBatchNode(nullptr);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (_batchNode) {
        // Detaches the sprites while the child list is still filled; after the base call there
        // would be nothing left to go through.
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setBatchNode(nullptr);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    // A batched sprite is not drawn on its own, as that would show it a second time beside its
    // batch.
    if (!renderer || _batchNode || !_texture) return;
    _command.init(this, _globalZOrder, transform);
    // The renderer receives the address of a member, refilled on each draw, so no command is
    // allocated here.
    renderer->addCommand(&_command);
}

}  // namespace engine
