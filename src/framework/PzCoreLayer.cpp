/*
 * Connects a scene-file layer's nodes, clicks and timelines to callbacks. While the file is read,
 * the assign methods fill the member and property maps, and the resolve method hands out the
 * button handlers. setUserObject picks up the animation manager, and the layer is its delegate
 * between onEnter and onExit. playAniCallBack stores a callback under the timeline's name, and
 * completedAnimationSequenceNamed runs and removes it. Clicks climb through nested layers, since
 * binding a child layer points its _onCoreClick at the parent.
 */
#include "framework/PzCoreLayer.h"

#include <new>

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystemQuad.h"
#include "engine/ui/Scale9Sprite.h"
#include "foundation/NodeHelpers.h"
#include "framework/SceneMembers.h"

using namespace engine;

PzCoreLayer* PzCoreLayer::create() {
    auto* layer = new (std::nothrow) PzCoreLayer();
    if (!layer) return nullptr;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

PzCoreLayer::~PzCoreLayer() {
    // Cleared only while it still points here, so that a delegate set by someone else survives
    // this layer.
    if (_animationManager && _animationManager->getDelegate() == this)
        _animationManager->setDelegate(nullptr);
}

// --- clicks ------------------------------------------------------------------------------------

void PzCoreLayer::playButtonTimeline(const std::string& name) {
    playAnimation(name);
    // The linked layer plays its own timeline of the same name; a layer lacking that timeline does
    // nothing.
    if (_linkedLayer) _linkedLayer->playAnimation(name);
}

void PzCoreLayer::OnClickCCBButton(Ref* sender, EventType event) {
    scene_members::trackPress(this, sender, event, 0.05f,
                              [this](const std::string& name) { playButtonTimeline(name); });
}

void PzCoreLayer::OnClickButton(Ref* sender, EventType event) {
    if (_onButtonWithLayer) _onButtonWithLayer(this, sender, event);
    if (_onButton) _onButton(sender, event);
}

void PzCoreLayer::clickBtnSechel(float /*delta*/) {
    if (!_onCoreClick) return;
    retain();
    // The handler runs from a copy with the layer retained, so it may replace _onCoreClick or
    // remove the layer while it is still running.
    auto report = _onCoreClick;
    report(this, getTag());
    release();
}

void PzCoreLayer::OnClickCoreButton(PzCoreLayer* /*layer*/, int tag) {
    // The layer reported is this one but the tag is the clicked child's: a child with tag 7
    // reaches this layer's listener as (this, 7).
    if (_onCoreClick) _onCoreClick(this, tag);
}

// --- timelines ---------------------------------------------------------------------------------

float PzCoreLayer::playAnimation(const std::string& name) {
    if (!_animationManager || !_animationManager->hasSequence(name)) return 0.f;
    _animationManager->runAnimationsForSequenceNamed(name);
    return _animationManager->getSequenceDuration(name);
}

float PzCoreLayer::playAniCallBack(const std::string& name, const std::function<void()>& callback,
                                   bool block) {
    if (!_animationManager || !_animationManager->hasSequence(name)) {
        // Nothing would ever complete: report at once and leave the touches as they are.
        const float duration = getAnimationTime(name);
        if (callback) callback();
        return duration;
    }
    auto pending = _timelineCallbacks.find(name);
    if (pending == _timelineCallbacks.end()) {
        _timelineCallbacks[name] = [this, block, callback] {
            // Touches return before the callback, which can therefore switch them off again and
            // have that last.
            if (block) setUserInteractEnabled(true);
            if (callback) callback();
        };
    } else if (block) {
        // The pending callback stays; it must also give back the touches taken here.
        auto kept = pending->second;
        // Only the touch release is wrapped around the pending callback; the new callback is
        // dropped. The old function is copied into the closure because this assignment replaces it
        // in the map.
        pending->second = [this, kept] {
            setUserInteractEnabled(true);
            if (kept) kept();
        };
        // The running entry goes once its callback returns; the touches taken here come back at
        // the next completion.
        if (_completingTimelines.count(name)) _restoreTouchesAfter.insert(name);
    }
    // Done before the timeline starts: in the other order, a completion arriving inside the run
    // call would be followed by the switch-off and leave the layer blocked.
    if (block) setUserInteractEnabled(false);
    _animationManager->runAnimationsForSequenceNamed(name);
    return getAnimationTime(name);
}

float PzCoreLayer::getAnimationTime(const std::string& name) {
    if (!_animationManager || !_animationManager->hasSequence(name)) {
        log("======getAnimaTime %s is -1=======", name.c_str());
        return 0.f;
    }
    return _animationManager->getSequenceDuration(name);
}

void PzCoreLayer::completedAnimationSequenceNamed(const std::string& name) {
    auto it = _timelineCallbacks.find(name);
    if (it == _timelineCallbacks.end()) return;
    // The entry stays while the callback runs (a new registration of the name is dropped) and
    // goes right after.
    const std::string key = name;
    // A copy is run because a blocking registration made inside the callback replaces it->second,
    // which would destroy the function during its own call.
    auto callback = it->second;
    retain();  // the callback may take the layer out of the tree
    _completingTimelines.insert(key);
    if (callback) callback();
    _completingTimelines.erase(key);
    _timelineCallbacks.erase(key);
    // Suppose the callback of "in" calls playAniCallBack("in", g, true): g is dropped, the
    // timeline restarts and touches go off. The old entry has just been erased, so this new one is
    // what turns touches on when the second run completes.
    if (_restoreTouchesAfter.erase(key)) _timelineCallbacks[key] = [this] { setUserInteractEnabled(true); };
    // Balances the retain above but puts off the release until the pool drains, so the layer
    // outlives the return to its caller.
    autorelease();
}

void PzCoreLayer::setUserObject(Ref* userObject) {
    Layer::setUserObject(userObject);
    // While _animationManager is null, the play methods treat each name as having no timeline.
    if (auto* manager = dynamic_cast<AnimationManager*>(userObject)) _animationManager = manager;
}

void PzCoreLayer::onEnter() {
    // Set before the base call, so completions during entry already reach this layer.
    if (_animationManager) _animationManager->setDelegate(this);
    Layer::onEnter();
}

void PzCoreLayer::onExit() {
    // Completions outside the tree are no longer reported here; callbacks still in the map stay
    // for a later completion of their timeline.
    if (_animationManager) _animationManager->setDelegate(nullptr);
    Layer::onExit();
}

void PzCoreLayer::setUserInteractEnabled(bool enabled) {
    setNodeUserEnable(this, enabled);
    _inputEnabled = enabled;
}

// --- members and properties --------------------------------------------------------------------

Node* PzCoreLayer::getNode(const std::string& name, bool) {
    return scene_members::findMember(_memberNodes, name);
}

Sprite* PzCoreLayer::getSprite(const std::string& name, bool) {
    // This and the other typed getters look up through the virtual getNode, so overriding that
    // changes them all.
    return dynamic_cast<Sprite*>(getNode(name));
}

Label* PzCoreLayer::getLabel(const std::string& name, bool) {
    return dynamic_cast<Label*>(getNode(name));
}

ParticleSystemQuad* PzCoreLayer::getParticleSystemQuad(const std::string& name, bool) {
    return dynamic_cast<ParticleSystemQuad*>(getNode(name));
}

PzCoreLayer* PzCoreLayer::getPzCoreLayer(const std::string& name, bool) {
    return dynamic_cast<PzCoreLayer*>(getNode(name));
}

ui::Scale9Sprite* PzCoreLayer::getScale9Sprite(const std::string& name, bool) {
    return dynamic_cast<ui::Scale9Sprite*>(getNode(name));
}

Value PzCoreLayer::getPzCustomProperty(const std::string& name) {
    auto it = _customProperties.find(name);
    return it == _customProperties.end() ? Value::Null : it->second;
}

void PzCoreLayer::setPzCustomProperty(const std::string& name, const Value& value) {
    _customProperties[name] = value;
}

void PzCoreLayer::setPzSpriteFrame(const std::string& name, const std::string& frameName) {
    if (Sprite* sprite = getSprite(name)) sprite->setSpriteFrame(frameName);
}

void PzCoreLayer::setPzNodeVisible(const std::string& name, bool visible) {
    if (Node* node = getNode(name)) node->setVisible(visible);
}

void PzCoreLayer::setPzLableStr(const std::string& name, const std::string& text) {
    if (Label* label = getLabel(name)) label->setString(text);
}

bool PzCoreLayer::onAssignCCBMemberVariable(Ref* target, const std::string& memberVariableName, Node* node) {
    // The first node of a name stays.
    if (!scene_members::bindMember(this, _memberNodes, target, memberVariableName, node,
                                   scene_members::Bind::KeepFirst))
        return false;
    if (auto* child = dynamic_cast<PzCoreLayer*>(node)) {
        // Replaces a handler the child already had, so a custom one must be set after binding. The
        // closure holds a bare pointer to this layer, which must outlive the child's reports.
        child->_onCoreClick = [this](PzCoreLayer* layer, int tag) { OnClickCoreButton(layer, tag); };
    }
    return true;
}

bool PzCoreLayer::onAssignCCBCustomProperty(Ref* target, const std::string& memberVariableName,
                                            const Value& value) {
    // emplace keeps the first value when a name repeats, whereas setPzCustomProperty overwrites
    // it.
    if (target == this) _customProperties.emplace(memberVariableName, value);
    return false;
}

SEL_MenuHandler PzCoreLayer::onResolveCCBCCMenuItemSelector(Ref*, const std::string&) {
    return nullptr;
}

extension::Control::Handler PzCoreLayer::onResolveCCBCCControlSelector(Ref* target,
                                                                       const std::string& selectorName) {
    // Handlers resolve only for controls aimed at this layer itself; another target or an unknown
    // name gives null.
    if (target != this) return nullptr;
    if (selectorName == "OnClickCCBButton") return cccontrol_selector(PzCoreLayer::OnClickCCBButton);
    if (selectorName == "OnClickButton") return cccontrol_selector(PzCoreLayer::OnClickButton);
    return nullptr;
}

SEL_CallFuncN PzCoreLayer::onResolveCCBCCCallFuncSelector(Ref*, const std::string&) {
    return nullptr;
}

void PzCoreLayer::onNodeLoaded(Node*, NodeLoader*) {}
