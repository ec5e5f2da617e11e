/*
 * Provides layers that are read from scene files and offer their named nodes, timelines and button
 * clicks to game code. While a file is read, the layer stores named nodes and resolves control
 * selectors; onNodeLoaded then arms the click, and the file-reading factories finally make the
 * layer the delegate of its animation manager. An armed click disarms itself, waits on a short
 * timer and reaches `_onCoreClick` with the sender's tag, after which the layer has to be armed
 * again. ZarnCoreLayer and ZarnCoreLoader share this logic through the templates and helpers at
 * the top, and ZarnCoreButton adds press tracking with "down" and "up" timelines.
 */
#include "framework/ZarnCoreLayer.h"

#include <new>

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/base/Touch.h"
#include "engine/particle/ParticleSystemQuad.h"
#include "engine/reader/NodeLoaderLibrary.h"
#include "engine/reader/SceneReader.h"
#include "framework/SceneMembers.h"

using namespace engine;

namespace {

// The same text is the timer key in scene_members::trackPress, so a button's delayed click and the
// plain click path use one timer name.
const char* const kClickKey = "clickBtnSechel";
// A key of its own lets a clScheduOnce report wait beside a pending click.
const char* const kOnceKey = "scheduOnce";

// Initialises a freshly made layer: autoreleased, or destroyed and null when that fails.
template <class T>
T* finishCreate(T* layer) {
    // new (std::nothrow) hands over null when memory runs out.
    if (!layer) return nullptr;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The manager is kept as the node's user object, so putting another object there cuts the layer
// off from its timelines. A node without one gives null, which the callers test for.
AnimationManager* managerOf(const Node* node) {
    return dynamic_cast<AnimationManager*>(const_cast<Node*>(node)->getUserObject());
}

// The click path of ZarnCoreLayer and ZarnCoreLoader: one armed click reports 0.1 s later.
template <class L>
void armedClick(L* layer, Ref* sender) {
    // The flag falls before the timer starts, so further taps during the 0.1 s, and later ones
    // until the layer is armed again, are dropped.
    if (!layer->_clickEnabled) return;
    layer->_clickEnabled = false;
    layer->_clickedTag = scene_members::tagOf(sender);
    layer->scheduleOnce([layer](float dt) { layer->clickBtnSechel(dt); }, 0.1f, kClickKey);
}

// _onCoreClick with the layer and `tag`; the layer stays alive through the call.
template <class L>
void reportClick(L* layer, int tag) {
    if (!layer->_onCoreClick) return;
    layer->retain();
    // The copy lets the callback replace `_onCoreClick` while it runs.
    auto report = layer->_onCoreClick;
    report(layer, tag);
    layer->release();
}

// Returns the duration so that callers can time what follows. A missing manager or an unknown name
// is logged and gives 0, so such a follow-up comes at once.
float runTimeline(AnimationManager* manager, const std::string& name) {
    if (!manager || !manager->hasSequence(name)) {
        log("%s - name is null", name.c_str());
        return 0.f;
    }
    manager->runAnimationsForSequenceNamed(name);
    return manager->getSequenceDuration(name);
}

// Only asks for the length: it starts nothing and logs nothing.
float timelineDuration(AnimationManager* manager, const std::string& name) {
    return manager ? manager->getSequenceDuration(name) : 0.f;
}

// Calls and then drops the completion callback of a timeline.
void completeTimeline(Ref* self, std::map<std::string, std::function<void()>>& callbacks,
                      const std::string& name) {
    auto it = callbacks.find(name);
    if (it == callbacks.end()) return;
    // The callback is copied, and the entry is later erased by name and not through `it`, because
    // the callback may change the map and leave the iterator invalid.
    auto callback = it->second;
    self->retain();
    if (callback) callback();
    callbacks.erase(name);
    // Balances the retain above, but later: the layer lives on until the pool drains, so the code
    // that reported the end of the timeline can still return through it.
    self->autorelease();
}

// The class is registered before reading, since the reader looks up loaders by class name, and the
// registration stays in the caller's library. A file whose root is not a ZarnCoreLoader gives
// null. The managers are handed over before the reader that supplies them is released.
ZarnCoreLoader* readLoader(const std::string& fileName, NodeLoaderLibrary* library) {
    if (!library) return nullptr;
    library->registerNodeLoader("ZarnCoreLoader", ZarnCoreLoaderLoader::create());
    auto* reader = new SceneReader(library);
    auto* loader = dynamic_cast<ZarnCoreLoader*>(reader->readNodeGraphFromFile(fileName));
    if (loader) loader->setAnimManager(reader->getAnimationManagers());
    reader->release();
    return loader;
}

}  // namespace

// --- ZarnCoreLayer -----------------------------------------------------------------------------

ZarnCoreLayer* ZarnCoreLayer::create() {
    return finishCreate(new (std::nothrow) ZarnCoreLayer());
}

// The manager can outlive the layer when something else retains it, so it must not keep a pointer
// to it. A delegate set by someone else is left in place. The user object can still be read here,
// because the Node base is destroyed after this body.
ZarnCoreLayer::~ZarnCoreLayer() {
    AnimationManager* manager = animationManager();
    if (manager && manager->getDelegate() == this) manager->setDelegate(nullptr);
}

AnimationManager* ZarnCoreLayer::animationManager() const {
    return managerOf(this);
}

// The event type is ignored, so each control event routed here counts as a click while the layer
// is armed.
void ZarnCoreLayer::OnClickCCBButton(Ref* sender, EventType) {
    armedClick(this, sender);
}

void ZarnCoreLayer::clickBtnSechel(float) {
    reportClick(this, _clickedTag);
}

// Has to be called after each reported click before the next one can pass; returning the layer
// allows chaining.
ZarnCoreLayer* ZarnCoreLayer::resetButton() {
    _clickEnabled = true;
    return this;
}

// Reports through the same callback with tag -1 after `delay`. It neither needs an armed click nor
// uses one up.
void ZarnCoreLayer::clScheduOnce(float delay) {
    scheduleOnce([this](float) { reportClick(this, -1); }, delay, kOnceKey);
}

float ZarnCoreLayer::playAnim(const std::string& name) {
    return runTimeline(animationManager(), name);
}

float ZarnCoreLayer::getAnimaTime(const std::string& name) {
    return timelineDuration(animationManager(), name);
}

// The argument is not used: the manager comes from the layer's own user object, so this has no
// effect before that object is set.
void ZarnCoreLayer::setAnimManager(const Managers&) {
    if (AnimationManager* manager = animationManager()) manager->setDelegate(this);
}

// The map holds plain pointers without retaining them, so a bound node must stay alive as long as
// it may be looked up.
Node* ZarnCoreLayer::getNode(const std::string& name) {
    return scene_members::findMember(_memberNodes, name);
}

Sprite* ZarnCoreLayer::getSprite(const std::string& name) {
    return dynamic_cast<Sprite*>(getNode(name));
}

Label* ZarnCoreLayer::getLabel(const std::string& name) {
    return dynamic_cast<Label*>(getNode(name));
}

ZarnCoreLoader* ZarnCoreLayer::getCoreLoader(const std::string& name) {
    return dynamic_cast<ZarnCoreLoader*>(getNode(name));
}

ParticleSystemQuad* ZarnCoreLayer::getParticle(const std::string& name) {
    return dynamic_cast<ParticleSystemQuad*>(getNode(name));
}

// With KeepFirst, a second node of the same name does not replace the first, yet the call still
// returns true.
bool ZarnCoreLayer::onAssignCCBMemberVariable(Ref* target, const std::string& memberVariableName,
                                              Node* node) {
    return scene_members::bindMember(this, _memberNodes, target, memberVariableName, node,
                                     scene_members::Bind::KeepFirst);
}

SEL_MenuHandler ZarnCoreLayer::onResolveCCBCCMenuItemSelector(Ref*, const std::string&) {
    return nullptr;
}

extension::Control::Handler ZarnCoreLayer::onResolveCCBCCControlSelector(Ref* target,
                                                                         const std::string& selectorName) {
    if (target != this || selectorName != "OnClickCCBButton") return nullptr;
    return cccontrol_selector(ZarnCoreLayer::OnClickCCBButton);
}

SEL_CallFuncN ZarnCoreLayer::onResolveCCBCCCallFuncSelector(Ref*, const std::string&) {
    return nullptr;
}

// Arms the first click once the layer has been read.
void ZarnCoreLayer::onNodeLoaded(Node*, NodeLoader*) {
    _clickEnabled = true;
}

void ZarnCoreLayer::completedAnimationSequenceNamed(const std::string& name) {
    completeTimeline(this, _timelineCallbacks, name);
}

// --- ZarnCoreLoader ----------------------------------------------------------------------------

ZarnCoreLoader* ZarnCoreLoader::create() {
    return finishCreate(new (std::nothrow) ZarnCoreLoader());
}

ZarnCoreLoader* ZarnCoreLoader::Layer(const std::string& fileName) {
    return readLoader(fileName, NodeLoaderLibrary::createDefault());
}

// Lets a file contain the caller's own node classes, provided that they are registered in
// `library` beforehand. A null library gives null.
ZarnCoreLoader* ZarnCoreLoader::LayerWithLib(const std::string& fileName, NodeLoaderLibrary* library) {
    return readLoader(fileName, library);
}

ZarnCoreLoader::~ZarnCoreLoader() {
    AnimationManager* manager = animationManager();
    if (manager && manager->getDelegate() == this) manager->setDelegate(nullptr);
}

AnimationManager* ZarnCoreLoader::animationManager() const {
    return managerOf(this);
}

void ZarnCoreLoader::OnClickCCBButton(Ref* sender, EventType) {
    armedClick(this, sender);
}

void ZarnCoreLoader::clickBtnSechel(float) {
    reportClick(this, _clickedTag);
}

// Runs at once and outside the click arming, so it neither checks nor clears `_clickEnabled`. The
// local copy keeps the function alive if the handler replaces the member or destroys this loader.
void ZarnCoreLoader::OnClickPlayMainGame(Ref*, EventType) {
    if (!onPlayMainGame) return;
    auto play = onPlayMainGame;
    play();
}

ZarnCoreLoader* ZarnCoreLoader::ResetButton() {
    _clickEnabled = true;
    return this;
}

void ZarnCoreLoader::clScheduOnce(float delay) {
    scheduleOnce([this](float) { reportClick(this, -1); }, delay, kOnceKey);
}

void ZarnCoreLoader::setAnimManager(const Managers&) {
    if (AnimationManager* manager = animationManager()) manager->setDelegate(this);
}

float ZarnCoreLoader::playAnim(const std::string& name) {
    return runTimeline(animationManager(), name);
}

float ZarnCoreLoader::getAnimaTime(const std::string& name) {
    return timelineDuration(animationManager(), name);
}

// Reaches only the actions that run on this node itself; those of its child nodes go on.
void ZarnCoreLoader::stopAnima() {
    stopAllActions();
}

Node* ZarnCoreLoader::getByName(const std::string& name) {
    return scene_members::findMember(_memberNodes, name);
}

Sprite* ZarnCoreLoader::getSprite(const std::string& name) {
    return dynamic_cast<Sprite*>(getByName(name));
}

Label* ZarnCoreLoader::getLabel(const std::string& name) {
    return dynamic_cast<Label*>(getByName(name));
}

ParticleSystemQuad* ZarnCoreLoader::getParticle(const std::string& name) {
    return dynamic_cast<ParticleSystemQuad*>(getByName(name));
}

ZarnCoreLoader* ZarnCoreLoader::getCoreLoader(const std::string& name) {
    return dynamic_cast<ZarnCoreLoader*>(getByName(name));
}

// Casts to the base particle class, so it also reaches systems for which getParticle returns null.
// An unknown name does nothing.
void ZarnCoreLoader::resetParticle(const std::string& name) {
    if (auto* particle = dynamic_cast<ParticleSystem*>(getByName(name))) particle->resetSystem();
}

bool ZarnCoreLoader::onAssignCCBMemberVariable(Ref* target, const std::string& memberVariableName,
                                               Node* node) {
    return scene_members::bindMember(this, _memberNodes, target, memberVariableName, node,
                                     scene_members::Bind::KeepFirst);
}

SEL_MenuHandler ZarnCoreLoader::onResolveCCBCCMenuItemSelector(Ref*, const std::string&) {
    return nullptr;
}

// Names are resolved only when the file assigns them to this loader itself; other targets and
// names get null.
extension::Control::Handler ZarnCoreLoader::onResolveCCBCCControlSelector(Ref* target,
                                                                          const std::string& selectorName) {
    if (target != this) return nullptr;
    if (selectorName == "OnClickCCBButton") return cccontrol_selector(ZarnCoreLoader::OnClickCCBButton);
    if (selectorName == "OnClickPlayMainGame") return cccontrol_selector(ZarnCoreLoader::OnClickPlayMainGame);
    return nullptr;
}

SEL_CallFuncN ZarnCoreLoader::onResolveCCBCCCallFuncSelector(Ref*, const std::string&) {
    return nullptr;
}

void ZarnCoreLoader::onNodeLoaded(Node*, NodeLoader*) {
    _clickEnabled = true;
}

void ZarnCoreLoader::completedAnimationSequenceNamed(const std::string& name) {
    completeTimeline(this, _timelineCallbacks, name);
}

// --- ZarnCoreButton ----------------------------------------------------------------------------

ZarnCoreButton* ZarnCoreButton::create() {
    return finishCreate(new (std::nothrow) ZarnCoreButton());
}

// Two class names lead to the same kind of loader, so files that use either one produce
// ZarnCoreButton nodes. The result is typed as the base layer, and a root of another kind gives
// null.
ZarnCoreLayer* ZarnCoreButton::Layer(const std::string& fileName) {
    NodeLoaderLibrary* library = NodeLoaderLibrary::createDefault();
    library->registerNodeLoader("ZarnCoreButton", ZarnCoreButtonLoader::create());
    library->registerNodeLoader("QCoreLoader", ZarnCoreButtonLoader::create());
    auto* reader = new SceneReader(library);
    auto* layer = dynamic_cast<ZarnCoreLayer*>(reader->readNodeGraphFromFile(fileName));
    if (layer) layer->setAnimManager(reader->getAnimationManagers());
    reader->release();
    return layer;
}

ZarnCoreButton* ZarnCoreButton::setButtonEnable(bool enabled) {
    _buttonEnabled = enabled;
    return this;
}

// A timeline missing on this layer is only logged, so a file without "down" or "up" still reports
// its clicks.
void ZarnCoreButton::playPressTimeline(const std::string& name) {
    playAnim(name);
    if (_linkedLayer) _linkedLayer->playAnim(name);
}

// `_buttonEnabled` drops the whole event, while a disarmed `_clickEnabled` only holds back the
// report and still lets the timelines play. A normal tap plays "down" on touch-down and "up" on
// release inside, and clickBtnSechel follows 0.05 s later.
void ZarnCoreButton::OnClickCCBButton(Ref* sender, EventType event) {
    if (!_buttonEnabled) return;
    scene_members::trackPress(this, sender, event, 0.05f,
                              [this](const std::string& name) { playPressTimeline(name); });
}

void ZarnCoreButton::clickBtnSechel(float delta) {
    ZarnCoreLayer::clickBtnSechel(delta);
}

// The base call stores the node, but its result is dropped: the caller is told that the member was
// not taken.
bool ZarnCoreButton::onAssignCCBMemberVariable(Ref* target, const std::string& memberVariableName,
                                               Node* node) {
    ZarnCoreLayer::onAssignCCBMemberVariable(target, memberVariableName, node);
    return false;
}

// Starts in the state of a finished press, so an event that would end a press plays no "up" before
// the first touch-down.
void ZarnCoreButton::onNodeLoaded(Node* node, NodeLoader* nodeLoader) {
    ZarnCoreLayer::onNodeLoaded(node, nodeLoader);
    _lastButtonEvent = scene_members::kEndedOtherwise;
}

// --- touch helpers -----------------------------------------------------------------------------

bool isTouchedInNodeForZarn(Node* node, Touch* touch, bool useSize, const Size& size) {
    if (!node || !touch) return false;
    // `size` counts only with useSize and is measured in the node's own space, before the node's
    // scale.
    const Size& box = useSize ? size : node->getContentSize();
    const Vec2 local = node->convertToNodeSpace(touch->getLocation());
    // The edges belong to the box: for 100 x 50, the point (100, 50) is inside and (100.5, 50) is
    // not.
    return local.x >= 0.f && local.y >= 0.f && local.x <= box.width && local.y <= box.height;
}

// This function and the two below pass their arguments on unchanged, so a change to the shared
// helpers also reaches their callers.
EventListenerTouchOneByOne* addSingleTouchListenerForZarn(Node* node, const TouchBeganFunc& began,
                                                          const TouchFunc& moved, const TouchFunc& ended,
                                                          const TouchFunc& cancelled, bool swallow) {
    return addSingleTouchListener(node, began, moved, ended, cancelled, swallow);
}

EventListenerTouchOneByOne* addSwallowTouchToNodeForZarn(Node* node, const TouchBeganFunc& began,
                                                         const TouchFunc& ended, bool insideOnly,
                                                         const TouchFunc& cancelled) {
    return addSwallowTouchToNode(node, began, ended, insideOnly, cancelled);
}

void setNodeUserEnableForZarn(Node* node, bool enabled) {
    setNodeUserEnable(node, enabled);
}
