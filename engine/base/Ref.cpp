/*
 * Counts owners inside the object and lets a release be postponed. autorelease() enters the object
 * in the pool on top of the stack, and clearing that pool calls release() once per entry, which
 * deletes the object when its count reaches zero.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::Ref() : _referenceCount(1) {}

Ref::~Ref() = default;

void Ref::retain() {
    assert(_referenceCount > 0 && "retain on a released object");
    ++_referenceCount;
}

void Ref::release() {
    assert(_referenceCount > 0 && "release on a released object");
    // The object may be gone after this, so no member can be used past the delete.
    --_referenceCount;
    if (_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    // The count does not change; an object added twice is released twice and needs two references.
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

AutoreleasePool::AutoreleasePool() {
    _managedObjects.reserve(150);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
}

void AutoreleasePool::addObject(Ref* object) {
    _managedObjects.push_back(object);
}

void AutoreleasePool::clear() {
    _isClearing = true;
    // Releasing may autorelease more objects; those stay for the next drain.
    std::vector<Ref*> releasings;
    // Without the swap, an addObject() from a destructor could reallocate the vector under the
    // loop.
    releasings.swap(_managedObjects);
    for (Ref* obj : releasings) obj->release();
    _isClearing = false;
}

bool AutoreleasePool::contains(Ref* object) const {
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

PoolManager* PoolManager::getInstance() {
    static PoolManager* instance = new PoolManager();
    return instance;
}

PoolManager::PoolManager() {
    _defaultPool = new AutoreleasePool();
    _releasePoolStack.push_back(_defaultPool);
}

PoolManager::~PoolManager() {
    while (!_releasePoolStack.empty()) pop();
}

AutoreleasePool* PoolManager::getCurrentPool() const {
    return _releasePoolStack.back();
}

bool PoolManager::isObjectInPools(Ref* object) const {
    for (const AutoreleasePool* pool : _releasePoolStack)
        if (pool->contains(object)) return true;
    return false;
}

void PoolManager::push(AutoreleasePool* pool) {
    _releasePoolStack.push_back(pool);
}

// Takes the pool off the stack but neither clears nor deletes it.
void PoolManager::pop() {
    if (_releasePoolStack.size() <= 1) return;  // the default pool stays
    _releasePoolStack.pop_back();
}

}  // namespace engine
