/*
 * Applies one-off effects to a node: showing, hiding, toggling, removing, placing or calling back.
 * step() ignores the frame time and hands over to update(), which sets the done flag and then
 * calls the subclass's execute(). Later updates return at that flag, so a container may repeat
 * update() without repeating the effect; startWithTarget() clears it and arms the action again.
 * The two call actions retain their selector receiver until they are destroyed.
 */
#include "engine/2d/ActionInstant.h"

#include <new>

#include "engine/2d/ActionCreate.h"
#include "engine/2d/Node.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float /*dt*/) {
    update(1.f);
}

void ActionInstant::update(float /*time*/) {
    if (_done) return;
    // Marked first: the effect may stop this action or release its target.
    _done = true;
    // Without a target the action still counts as done, so whoever runs it is not kept waiting.
    if (_target) execute();
}

// --- Show / Hide / ToggleVisibility ----------------------------------------------------------

Show* Show::create() {
    // There is no init step that could fail, hence the constant true.
    return autoreleasedOrNull(new (std::nothrow) Show(), true);
}
Show* Show::clone() const {
    return create();
}
ActionInstant* Show::reverse() const {
    return Hide::create();
}
void Show::execute() {
    _target->setVisible(true);
}

Hide* Hide::create() {
    return autoreleasedOrNull(new (std::nothrow) Hide(), true);
}
Hide* Hide::clone() const {
    return create();
}
ActionInstant* Hide::reverse() const {
    return Show::create();
}
void Hide::execute() {
    _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return autoreleasedOrNull(new (std::nothrow) ToggleVisibility(), true);
}
ToggleVisibility* ToggleVisibility::clone() const {
    return create();
}
// A second flip undoes the first, so the reverse is simply another toggle.
ToggleVisibility* ToggleVisibility::reverse() const {
    return create();
}
void ToggleVisibility::execute() {
    _target->setVisible(!_target->isVisible());
}

// --- RemoveSelf --------------------------------------------------------------------------------

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new (std::nothrow) RemoveSelf();
    if (action) action->_cleanup = cleanup;
    return autoreleasedOrNull(action, true);
}
RemoveSelf* RemoveSelf::clone() const {
    return create(_cleanup);
}
// The former parent is not recorded, so the reverse cannot put the node back and removes it as
// well.
RemoveSelf* RemoveSelf::reverse() const {
    return create(_cleanup);
}
void RemoveSelf::execute() {
    _target->removeFromParentAndCleanup(_cleanup);
}

// --- Place -------------------------------------------------------------------------------------

Place* Place::create(const Vec2& position) {
    auto* action = new (std::nothrow) Place();
    if (action) action->_position = position;
    return autoreleasedOrNull(action, true);
}
Place* Place::clone() const {
    return create(_position);
}
// The position before the action is not kept, so the reverse places the node at the same point.
Place* Place::reverse() const {
    return create(_position);
}
void Place::execute() {
    _target->setPosition(_position);
}

// --- CallFunc / CallFuncN ----------------------------------------------------------------------

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* action = new (std::nothrow) CallFunc();
    if (action) action->_function = func;
    return autoreleasedOrNull(action, true);
}

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    auto* action = new (std::nothrow) CallFunc();
    if (action) {
        action->_selectorTarget = target;
        action->_selector = selector;
        // Pairs with the release in the destructor.
        safeRetain(target);
    }
    return autoreleasedOrNull(action, true);
}

CallFunc::~CallFunc() {
    safeRelease(_selectorTarget);
}

CallFunc* CallFunc::clone() const {
    // The two create() forms fill different members, so the copy goes through the form that
    // matches. With a null receiver the copy is built from `_function`.
    return _selectorTarget ? create(_selectorTarget, _selector) : create(_function);
}
CallFunc* CallFunc::reverse() const {
    return clone();
}

void CallFunc::execute() {
    if (_selectorTarget && _selector) {
        // The call may drop the last outside reference to this action.
        Ref* receiver = _selectorTarget;
        // The destructor of this action releases the receiver too, which could delete it in the
        // middle of its own method. The local pointer also avoids reading a member after the call.
        receiver->retain();
        (receiver->*_selector)();
        receiver->release();
    } else if (_function) {
        // A copy, so that the function object survives its action being released by the call.
        auto function = _function;
        function();
    }
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
    auto* action = new (std::nothrow) CallFuncN();
    if (action) action->_function = func;
    return autoreleasedOrNull(action, true);
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    auto* action = new (std::nothrow) CallFuncN();
    if (action) {
        action->_selectorTarget = target;
        action->_selector = selector;
        safeRetain(target);
    }
    return autoreleasedOrNull(action, true);
}

CallFuncN::~CallFuncN() {
    safeRelease(_selectorTarget);
}

CallFuncN* CallFuncN::clone() const {
    return _selectorTarget ? create(_selectorTarget, _selector) : create(_function);
}
CallFuncN* CallFuncN::reverse() const {
    return clone();
}

void CallFuncN::execute() {
    // Read before the call, like the receiver below, so that nothing is taken from this action
    // once foreign code runs.
    Node* node = _target;
    if (_selectorTarget && _selector) {
        Ref* receiver = _selectorTarget;
        receiver->retain();
        (receiver->*_selector)(node);
        receiver->release();
    } else if (_function) {
        // Copied for the same reason as in CallFunc::execute().
        auto function = _function;
        function(node);
    }
}

}  // namespace engine
