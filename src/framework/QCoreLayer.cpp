/*
 * Gives a screen read from a scene file its named nodes, button handlers and timelines. Nodes are
 * bound into _memberNodes, and setUserObject picks up the animation manager. playAnimation stores
 * one completion callback per timeline name, and the manager's report to
 * completedAnimationSequenceNamed runs it. That report depends on the delegate, which onEnter sets
 * and onExit clears. Blocked input is counted in holds, and a scheduled watch returns the holds of
 * timelines that stopped without completing.
 */
#include "framework/QCoreLayer.h"

#include <memory>
#include <utility>

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "foundation/NodeHelpers.h"
#include "framework/SceneMembers.h"

using namespace engine;
using engine::extension::Control;

namespace {

const char* const kWatchKey = "QCoreLayer_timeline_watch";

}  // namespace

QCoreLayer* QCoreLayer::create() {
    auto* layer = new QCoreLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// _alive goes false first, so this screen's own holds do nothing from here on, while handlers left
// by other screens still give those screens their input back.
QCoreLayer::~QCoreLayer() {
    *_alive = false;
    // Timelines of this screen that other screens wait on will never complete: let them go.
    auto interrupts = std::move(_timelineInterrupts);
    for (auto& entry : interrupts) {
        if (entry.second) entry.second();
    }
    // Another delegate may have taken over since; it must stay.
    if (_animationManager && _animationManager->getDelegate() == this)
        _animationManager->setDelegate(nullptr);
}

// --- clicks ------------------------------------------------------------------------------------

void QCoreLayer::playButtonTimeline(const std::string& name) {
    if (_animationManager && _animationManager->hasSequence(name)) {
        _animationManager->runAnimationsForSequenceNamed(name);
    }
    // The linked screen plays its own timeline of the same name; either screen may lack it.
    if (_linkedLayer && _linkedLayer->_animationManager &&
        _linkedLayer->_animationManager->hasSequence(name)) {
        _linkedLayer->_animationManager->runAnimationsForSequenceNamed(name);
    }
}

void QCoreLayer::OnClickCCBButton(Ref* sender, EventType event) {
    scene_members::trackPress(this, sender, event, 0.05f,
                              [this](const std::string& name) { playButtonTimeline(name); });
}

void QCoreLayer::OnClickButton(Ref* sender, EventType event) {
    if (_onButtonWithLayer) _onButtonWithLayer(this, sender, event);
    if (_onButton) _onButton(sender, event);
    if (_onButtonTag) _onButtonTag(scene_members::tagOf(sender));
}

// The extra reference and the local copy keep both the screen and the running function alive if
// the callback removes the screen or replaces _onCoreClick.
void QCoreLayer::clickBtnSechel(float /*delta*/) {
    if (!_onCoreClick) return;
    retain();
    auto report = _onCoreClick;
    report(this, getTag());
    release();
}

// The tag is the member screen's, but the layer passed on is this one. A click on a member tagged
// 3 is reported as (this, 3).
void QCoreLayer::OnClickCoreButton(QCoreLayer* /*layer*/, int tag) {
    if (_onCoreClick) _onCoreClick(this, tag);
}

void QCoreLayer::onLayerDidLoad() {
    _initUI();
}

void QCoreLayer::_initUI() {}

// --- members -----------------------------------------------------------------------------------

void QCoreLayer::setPzSpriteFrame(const std::string& name, const std::string& frameName) {
    if (Sprite* sprite = getSprite(name)) setSpriteU(sprite, frameName);
}

void QCoreLayer::setPzNodeVisible(const std::string& name, bool visible) {
    if (Node* node = getMember<Node>(name)) node->setVisible(visible);
}

void QCoreLayer::setPzLableStr(const std::string& name, const std::string& text) {
    if (Label* label = getMember<Label>(name)) label->setString(text);
}

Sprite* QCoreLayer::getSprite(const std::string& name) {
    return getMember<Sprite>(name);
}

bool QCoreLayer::onAssignCCBMemberVariable(Ref* target, const std::string& memberVariableName, Node* node) {
    if (!scene_members::bindMember(this, _memberNodes, target, memberVariableName, node,
                                   scene_members::Bind::Replace))
        return false;
    if (auto* child = dynamic_cast<QCoreLayer*>(node)) {
        child->_onCoreClick = [this](QCoreLayer* layer, int tag) { OnClickCoreButton(layer, tag); };
    }
    return true;
}

SEL_MenuHandler QCoreLayer::onResolveCCBCCMenuItemSelector(Ref*, const std::string&) {
    return nullptr;
}

Control::Handler QCoreLayer::onResolveCCBCCControlSelector(Ref* target, const std::string& selectorName) {
    if (target != this) return nullptr;
    if (selectorName == "OnClickCCBButton") return cccontrol_selector(QCoreLayer::OnClickCCBButton);
    if (selectorName == "OnClickButton") return cccontrol_selector(QCoreLayer::OnClickButton);
    return nullptr;
}

SEL_CallFuncN QCoreLayer::onResolveCCBCCCallFuncSelector(Ref*, const std::string&) {
    return nullptr;
}

void QCoreLayer::onNodeLoaded(Node*, NodeLoader*) {}

// --- timelines ---------------------------------------------------------------------------------

void QCoreLayer::setUserObject(Ref* userObject) {
    Layer::setUserObject(userObject);
    // A user object of another type leaves the known manager in place.
    if (auto* manager = dynamic_cast<AnimationManager*>(userObject)) _animationManager = manager;
}

void QCoreLayer::onEnter() {
    Layer::onEnter();
    if (_animationManager) _animationManager->setDelegate(this);
}

void QCoreLayer::onExit() {
    Layer::onExit();
    if (_animationManager) _animationManager->setDelegate(nullptr);
}

void QCoreLayer::blockInput() {
    setNodeUserEnable(this, false);
    _inputEnabled = false;
}

void QCoreLayer::releaseInput() {
    setNodeUserEnable(this, true);
    _inputEnabled = true;
}

// Copies of the returned function share `held`, so the completion callback and the interrupt
// handler can both carry it and only the first call counts. With two holds open, the first release
// takes _inputHolds from 2 to 1 and input stays off; the second reaches 0 and calls releaseInput.
std::function<void()> QCoreLayer::holdInput() {
    ++_inputHolds;
    blockInput();
    auto held = std::make_shared<bool>(true);
    return [this, held, alive = _alive] {
        if (!*held || !*alive) return;
        *held = false;
        if (_inputHolds > 0 && --_inputHolds > 0) return;
        releaseInput();
    };
}

// Replaying a name drops its earlier callback without running it. The earlier hold is released
// only after the new one is taken: the count goes 1, 2, 1 and input does not flicker on in
// between.
void QCoreLayer::playAnimation(const std::string& name, const std::function<void()>& callback, bool block) {
    if (!_animationManager) return;
    _timelineCallbacks.erase(name);
    std::function<void()> previousHold;
    auto old = _timelineInterrupts.find(name);
    if (old != _timelineInterrupts.end()) {
        previousHold = std::move(old->second);
        _timelineInterrupts.erase(old);
    }
    if (!_animationManager->hasSequence(name)) {
        // The manager cannot run it: count it as completed at once.
        if (previousHold) previousHold();
        if (callback) callback();
        return;
    }
    std::function<void()> hold;
    if (block) hold = holdInput();
    // The hold goes first, so the callback can take a new one or find input already back.
    _timelineCallbacks[name] = [hold, callback] {
        if (hold) hold();
        if (callback) callback();
    };
    if (hold) onInterrupted(name, hold);
    // The dropped registration no longer holds the screen.
    if (previousHold) previousHold();
    _animationManager->runAnimationsForSequenceNamed(name);
}

void QCoreLayer::playAnimationOther(QCoreLayer* other, const std::string& name,
                                    const std::function<void()>& callback, bool block) {
    if (!other || !other->_animationManager) return;
    std::function<void()> hold;
    if (block) hold = holdInput();
    other->playAnimation(
        name,
        [hold, callback, alive = _alive] {
            // The request dies with the screen that made it.
            if (!*alive) return;
            if (hold) hold();
            if (callback) callback();
        },
        false);
    // Must follow playAnimation, which clears any handler under this name. If no callback is left
    // there, the timeline was counted as completed at once and the hold is already released.
    if (hold && other->_timelineCallbacks.count(name)) other->onInterrupted(name, hold);
}

void QCoreLayer::onInterrupted(const std::string& name, const std::function<void()>& handler) {
    _timelineInterrupts[name] = handler;
    if (!isScheduled(kWatchKey)) schedule([this](float) { watchInterruptions(); }, kWatchKey);
}

// A registered name that is not the running sequence has been replaced or has stopped. If "inAni"
// is registered while "closeAni" runs, the handler of "inAni" is taken out and called.
void QCoreLayer::watchInterruptions() {
    const std::string running =
        _animationManager ? _animationManager->getRunningSequenceName() : std::string();
    for (auto it = _timelineInterrupts.begin(); it != _timelineInterrupts.end();) {
        if (it->first == running) {
            ++it;
            continue;
        }
        auto handler = std::move(it->second);
        it = _timelineInterrupts.erase(it);
        if (handler) handler();
    }
    if (_timelineInterrupts.empty()) unschedule(kWatchKey);
}

void QCoreLayer::completedAnimationSequenceNamed(const std::string& name) {
    // Completed, not interrupted: the callback below releases the hold itself.
    _timelineInterrupts.erase(name);
    auto it = _timelineCallbacks.find(name);
    if (it == _timelineCallbacks.end()) return;
    // Taken out before the call, so that the callback may register the same name again.
    auto callback = std::move(it->second);
    _timelineCallbacks.erase(it);
    // The callback may remove this screen (and with it the manager that is reporting).
    retain();
    if (callback) callback();
    // Balances retain() later, when the pool is drained, so the screen outlives the manager's call
    // that is still on the stack.
    autorelease();
}
