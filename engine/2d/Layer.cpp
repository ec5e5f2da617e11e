/*
 * Provides window-sized nodes that turn dispatcher events into virtual handler calls, plus a
 * variant that keeps corner positions and colours for a solid rectangle. The touch and keyboard
 * setters store their flag first and then build or drop a listener whose lambdas forward to the
 * handlers. Those lambdas capture a raw this pointer, so a listener has to leave the dispatcher
 * before its layer is destroyed. In the colour variant, changes from Node arrive through the
 * overridden size, colour and opacity methods, which refresh the corner arrays.
 */
#include "engine/2d/Layer.h"

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/renderer/Renderer.h"

namespace engine {

// --- Layer -------------------------------------------------------------------------------------
Layer::Layer() {
    // With the anchor ignored for positioning, an unrotated, unscaled layer has its bottom-left
    // corner at its position, while the centre anchor set next remains the pivot for rotation and
    // scale.
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

// Runs before the Node destructor, which is what releases the dispatcher, so _eventDispatcher can
// still be used here to take both listeners out.
Layer::~Layer() {
    removeTouchListener();
    if (_keyboardListener && _eventDispatcher) _eventDispatcher->removeEventListener(_keyboardListener);
    safeRelease(_keyboardListener);
}

// The returned layer is autoreleased, so a caller that wants to keep it must retain it or add it
// to a parent. A failed init deletes the object and yields null.
Layer* Layer::create() {
    Layer* layer = new Layer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const {
    return "<Layer | Tag = " + std::to_string(_tag) + ">";
}

void Layer::removeTouchListener() {
    if (!_touchListener) return;
    if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
    safeRelease(_touchListener);
}

// Builds a new listener from the current mode and swallow setting, which is why the setters call
// it again after a change. The previous listener is removed first, so a touch is not delivered
// twice.
void Layer::registerTouchListener() {
    removeTouchListener();
    if (!_eventDispatcher) return;
    if (_touchMode == Touch::DispatchMode::ALL_AT_ONCE) {
        auto* l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        l->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        l->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        l->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        _touchListener = l;
    } else {
        auto* l = EventListenerTouchOneByOne::create();
        // The swallow flag is read in this branch only; in all-at-once mode it is stored without
        // effect.
        l->setSwallowTouches(_swallowsTouches);
        l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _touchListener = l;
    }
    // The layer holds its own reference because removeTouchListener later needs the pointer, both
    // to unregister the listener and to release it.
    _touchListener->retain();
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    if (enabled)
        registerTouchListener();
    else
        removeTouchListener();
}

void Layer::setTouchMode(Touch::DispatchMode mode) {
    if (_touchMode == mode) return;
    _touchMode = mode;
    // While touch is disabled the mode is just remembered, and the next setTouchEnabled(true)
    // picks it up.
    if (_touchEnabled) registerTouchListener();
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (_swallowsTouches == swallowsTouches) return;
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) registerTouchListener();
}

// Any existing listener is dropped before the enabled check, so one path serves both switching off
// and replacing.
void Layer::setKeyboardEnabled(bool enabled) {
    if (_keyboardEnabled == enabled) return;
    _keyboardEnabled = enabled;
    if (_keyboardListener && _eventDispatcher) _eventDispatcher->removeEventListener(_keyboardListener);
    safeRelease(_keyboardListener);
    if (!enabled || !_eventDispatcher) return;
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [this](EventKeyboard::KeyCode k, Event* e) { onKeyPressed(k, e); };
    l->onKeyReleased = [this](EventKeyboard::KeyCode k, Event* e) { onKeyReleased(k, e); };
    l->retain();
    _keyboardListener = l;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(l, this);
}

// The one-by-one lambda hands this result back to its listener; the base class answers false, so a
// subclass that wants to accept a touch has to override it.
bool Layer::onTouchBegan(Touch*, Event*) {
    return false;
}
// The empty bodies let the listener lambdas call any handler without a check, while a subclass
// overrides just the ones it needs.
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

// --- LayerColor --------------------------------------------------------------------------------
namespace {

class LayerColorCommand : public RenderCommand {
public:
    LayerColorCommand() : RenderCommand(Type::QUAD) {}
};

}  // namespace

LayerColor::LayerColor() = default;

LayerColor::~LayerColor() = default;

LayerColor* LayerColor::create() {
    LayerColor* layer = new LayerColor();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color) {
    LayerColor* layer = new LayerColor();
    if (layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Starts as fully transparent black at window size, so a colour and an opacity must be set before
// the layer has anything to show.
bool LayerColor::init() {
    const Size s = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size s = Director::getInstance()->getWinSize();
    return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The base init sizes the layer to the window through the virtual setContentSize, so the
    // requested size has to be applied after it.
    if (!Layer::init()) return false;
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    // The alpha byte becomes the node's opacity rather than part of its colour, so later opacity
    // changes and cascading act on it.
    _displayedOpacity = _realOpacity = color.a;
    setContentSize(Size(width, height));
    updateColor();
    return true;
}

std::string LayerColor::getDescription() const {
    return "<LayerColor | Tag = " + std::to_string(_tag) + ">";
}

void LayerColor::changeWidth(float w) {
    setContentSize(Size(w, _contentSize.height));
}

void LayerColor::changeHeight(float h) {
    setContentSize(Size(_contentSize.width, h));
}

void LayerColor::changeWidthAndHeight(float w, float h) {
    setContentSize(Size(w, h));
}

// Rewrites the corners together with the size so the two cannot drift apart. A size of 200 by 100
// gives (0,0), (200,0), (0,100) and (200,100).
void LayerColor::setContentSize(const Size& size) {
    _squareVertices[0] = Vec2(0, 0);
    _squareVertices[1] = Vec2(size.width, 0);
    _squareVertices[2] = Vec2(0, size.height);
    _squareVertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

// Scales the displayed bytes to the range 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2, and gives
// the four corners the same value.
void LayerColor::updateColor() {
    const Color4F c(_displayedColor.r / 255.f, _displayedColor.g / 255.f, _displayedColor.b / 255.f,
                    _displayedOpacity / 255.f);
    for (auto& corner : _squareColors) corner = c;
}

// The base call must come first, since it computes the _displayedColor that updateColor then
// reads. The opacity override below depends on the same order.
void LayerColor::updateDisplayedColor(const Color3B& parentColor) {
    Layer::updateDisplayedColor(parentColor);
    updateColor();
}

void LayerColor::updateDisplayedOpacity(uint8_t parentOpacity) {
    Layer::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    (void)renderer;
    (void)transform;
}

}  // namespace engine
