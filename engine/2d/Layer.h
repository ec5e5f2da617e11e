#pragma once

#include <vector>

#include "engine/2d/Node.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/Touch.h"

namespace engine {

class Event;
class EventListener;

// A full-window node (its anchor point does not take part in positioning) with optional touch
// and key handling through its virtual handlers.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    std::string getDescription() const override;

    // Registers (or removes) a touch listener with this layer's scene-graph priority.
    virtual void setTouchEnabled(bool enabled);
    virtual bool isTouchEnabled() const { return _touchEnabled; }
    // ALL_AT_ONCE by default.
    virtual void setTouchMode(Touch::DispatchMode mode);
    virtual Touch::DispatchMode getTouchMode() const { return _touchMode; }
    // One-by-one mode only; true by default.
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual void setKeyboardEnabled(bool enabled);
    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }
    bool isKeypadEnabled() const { return isKeyboardEnabled(); }

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);

protected:
    Layer();
    ~Layer() override;
    void registerTouchListener();
    void removeTouchListener();

    bool _touchEnabled = false;
    bool _keyboardEnabled = false;
    bool _swallowsTouches = true;
    Touch::DispatchMode _touchMode = Touch::DispatchMode::ALL_AT_ONCE;
    EventListener* _touchListener = nullptr;
    EventListener* _keyboardListener = nullptr;
};

// A layer filled with one colour (drawn as a quad of its content size).
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);
    std::string getDescription() const override;

    void changeWidth(float w);
    void changeHeight(float h);
    void changeWidthAndHeight(float w, float h);
    void setContentSize(const Size& size) override;

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // Colours of the four corners (bottom-left, bottom-right, top-left, top-right) after the
    // displayed colour and opacity, as drawn.
    const Color4F* getSquareColors() const { return _squareColors; }
    // Corners in node space, same order.
    const Vec2* getSquareVertices() const { return _squareVertices; }

    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    LayerColor();
    ~LayerColor() override;
    virtual void updateColor();

    BlendFunc _blendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
};

}  // namespace engine
