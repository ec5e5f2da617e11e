#pragma once

#include <string>

#include "engine/2d/Node.h"
#include "engine/2d/NodeDrawCommand.h"
#include "engine/2d/QuadTypes.h"

namespace engine {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;

// A node that shows a rectangle of a texture (a sprite frame, or a rectangle given directly).
//
// The quad is computed as the renderer takes it, in the sprite's own space: the content size is
// the frame's original (untrimmed) size and the trimmed rectangle sits in it at its offset, so the
// vertices span (offset.x + (W - w) / 2, offset.y + (H - h) / 2) to that plus (w, h). Flipping
// mirrors the offset and swaps texture coordinates; a rotated frame's texture coordinates are
// turned back to upright. Vertex colours are the displayed colour and opacity, with the colour
// multiplied by the opacity when opacity modifies RGB (premultiplied-alpha textures).
//
// A sprite inside a SpriteBatchNode is drawn by its batch, which takes the sprite's quad and
// expand vectors, transformed into the batch's space, whenever the batch is visited.
class Sprite : public Node {
public:
    static const int INDEX_NOT_INITIALIZED = -1;

    static Sprite* create();
    // The whole picture of the file; nullptr when it cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    // The frame of that name from SpriteFrameCache::getSpriteFrameForSprite; nullptr without one.
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    std::string getDescription() const override;

    // --- texture and frame ---------------------------------------------------------------------
    // The whole picture of the file, untrimmed; a missing file leaves the sprite unchanged.
    virtual void setTexture(const std::string& filename);
    // Also sets the blend function and opacity-modifies-RGB from the texture's premultiplied
    // alpha (a sprite in a batch keeps the batch's blend function).
    virtual void setTexture(Texture2D* texture);
    virtual Texture2D* getTexture() const { return _texture; }

    // The rectangle of the texture to show (points, y down), not rotated, untrimmed.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    // Only the quad's vertex rectangle, keeping texture coordinates and content size.
    virtual void setVertexRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    // The bottom-left corner of the trimmed rectangle inside the content box.
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    // The frame of that name from SpriteFrameCache::getSpriteFrameForSprite; without one the
    // sprite is left as it is.
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    // The frame being shown (the one last set, or one made from the current texture and rect).
    virtual SpriteFrame* getSpriteFrame() const;
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;

    // --- look ----------------------------------------------------------------------------------
    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

    // --- vertices ------------------------------------------------------------------------------
    // The four corners in the sprite's own space.
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    // The quad with its positions transformed to world space.
    V3F_C4B_T2F_Quad getWorldQuad() const;
    // The extra vector of each corner handed to the program.
    const ExpandQuad& getExpandQuad() const { return _expandQuad; }
    // Sets the extra vectors from a rectangle in normalised texture coordinates (0..1, y down):
    // top-left (start.x, start.y, z, 0), bottom-left (start.x, end.y, z, 0), top-right
    // (end.x, start.y, z, 0), bottom-right (end.x, end.y, z, 0); flipX then swaps the left and
    // right corners, flipY the top and bottom ones. Seen by the next draw, batched or not.
    void updateExpandVecWithRect(const Vec2& start, const Vec2& end, bool flipX, bool flipY, float z);

    // --- batch ---------------------------------------------------------------------------------
    SpriteBatchNode* getBatchNode() const { return _batchNode; }
    // Called by the batch node (for the sprite and its children).
    virtual void setBatchNode(SpriteBatchNode* batchNode);
    ssize_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }

    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Sprite();
    ~Sprite() override;

    void setTextureCoords(const Rect& rect);
    void updateColor();
    void updateBlendFunc();
    void updatePositions();

    Texture2D* _texture = nullptr;
    mutable SpriteFrame* _spriteFrame = nullptr;
    SpriteBatchNode* _batchNode = nullptr;
    ssize_t _atlasIndex = INDEX_NOT_INITIALIZED;

    Rect _rect;
    bool _rectRotated = false;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    bool _flippedX = false;
    bool _flippedY = false;

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = true;

    V3F_C4B_T2F_Quad _quad;
    ExpandQuad _expandQuad;
    NodeDrawCommand _command{RenderCommand::Type::QUAD};
};

}  // namespace engine
