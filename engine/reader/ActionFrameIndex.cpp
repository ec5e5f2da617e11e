/*
 * Moves a whole-number frame index between two byte values as an interval action. create() returns
 * an autoreleased action, startWithTarget() works out the signed distance, and update() turns
 * progress into an index.
 */
#include "engine/reader/ActionFrameIndex.h"

#include <new>

#include "engine/2d/Node.h"

namespace engine {

ActionFrameIndex* ActionFrameIndex::create(float duration, unsigned char from, unsigned char to) {
    auto* action = new (std::nothrow) ActionFrameIndex();
    if (!action) return nullptr;
    if (!action->initWithDuration(duration, from, to)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool ActionFrameIndex::initWithDuration(float duration, unsigned char from, unsigned char to) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    _from = from;
    _to = to;
    return true;
}

ActionFrameIndex* ActionFrameIndex::clone() const {
    return create(_duration, _from, _to);
}

ActionFrameIndex* ActionFrameIndex::reverse() const {
    return nullptr;
}

void ActionFrameIndex::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Converted to int first, so the distance may be negative: 5 to 2 gives -3, and progress 0.5
    // yields 3.5, shown as 3.
    _delta = int(_to) - int(_from);
}

void ActionFrameIndex::update(float time) {
    auto* indexed = dynamic_cast<FrameIndexable*>(_target);
    if (!indexed) return;
    indexed->setFrameIndex(static_cast<int>(float(_from) + float(_delta) * time));
}

}  // namespace engine
