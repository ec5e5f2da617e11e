#pragma once

#include <string>
#include <vector>

#include "engine/2d/Node.h"

namespace engine {
class Sprite;
class SpriteFrame;
}  // namespace engine

namespace engine::ui {

// A nine-slice sprite: the frame is cut by its cap insets into a 3 x 3 grid; stretched to the
// preferred size, the corners keep their size, the edges stretch along their length and the
// centre both ways. When the preferred size is smaller than the two caps together, the caps
// shrink in proportion and the centre vanishes.
//
// Cap insets are a rectangle in the frame's picture (points, y down from its top-left corner):
// left = x, top = y, right = width - (x + w), bottom = height - (y + h), where width x height is
// the frame's rectangle (a trimmed frame is sliced as its trimmed picture). Rect::ZERO takes the
// middle third both ways. The nine slice sprites are drawn before the children and are not
// children themselves; they follow the node's colour and opacity.
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    // The whole picture of the file; nullptr when it cannot be loaded.
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets = Rect::ZERO);
    // The frame from SpriteFrameCache::getSpriteFrameForSprite; nullptr without one.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName,
                                                   const Rect& capInsets = Rect::ZERO);

    bool init() override;
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);

    // Keeps the preferred size when one was set, otherwise takes the frame's size.
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets = Rect::ZERO);
    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    // A sprite showing the whole frame, unsliced (not drawn).
    Sprite* getSprite() const { return _sprite; }
    // The frame's size.
    const Size& getOriginalSize() const { return _originalSize; }

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    void setInsetLeft(float value);
    void setInsetTop(float value);
    void setInsetRight(float value);
    void setInsetBottom(float value);
    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }

    // The preferred size is the content size.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return _preferredSize; }
    void setContentSize(const Size& size) override;

    // The slice sprites: rows from the bottom, each from the left (bottom-left first, top-right
    // last). Slices of zero size in the frame are left out.
    const std::vector<Sprite*>& getSlices() const { return _slices; }

    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    Scale9Sprite() = default;
    ~Scale9Sprite() override;

    void clearSlices();
    void updateInsetsFromCapInsets();
    void rebuildSlices();

    SpriteFrame* _spriteFrame = nullptr;
    Sprite* _sprite = nullptr;
    std::vector<Sprite*> _slices;
    Size _originalSize;
    Size _preferredSize;
    bool _preferredSizeSet = false;
    Rect _capInsets;
    float _insetLeft = 0.f;
    float _insetTop = 0.f;
    float _insetRight = 0.f;
    float _insetBottom = 0.f;
};

}  // namespace engine::ui
