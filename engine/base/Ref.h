#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Intrusive reference count. A new object starts with a count of 1; autorelease() hands that
// reference to the current pool, which releases it when the frame ends.
class Ref {
public:
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

protected:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    unsigned int _referenceCount;
};

class Node;
class Event;
// Member callbacks, for callers that bind a method instead of a function object.
typedef void (Ref::*SEL_SCHEDULE)(float);
typedef void (Ref::*SEL_CallFunc)();
typedef void (Ref::*SEL_CallFuncN)(Node*);
typedef void (Ref::*SEL_CallFuncO)(Ref*);
typedef void (Ref::*SEL_MenuHandler)(Ref*);
#define schedule_selector(_SELECTOR) static_cast<engine::SEL_SCHEDULE>(&_SELECTOR)
#define callfunc_selector(_SELECTOR) static_cast<engine::SEL_CallFunc>(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) static_cast<engine::SEL_CallFuncN>(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) static_cast<engine::SEL_CallFuncO>(&_SELECTOR)
#define menu_selector(_SELECTOR) static_cast<engine::SEL_MenuHandler>(&_SELECTOR)

// Holds one reference to each object added; clear() releases them in insertion order.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();

    void addObject(Ref* object);
    void clear();
    bool contains(Ref* object) const;
    bool isClearing() const { return _isClearing; }
    size_t size() const { return _managedObjects.size(); }

private:
    std::vector<Ref*> _managedObjects;
    bool _isClearing = false;
};

// The stack of pools; the top one receives autoreleased objects. The bottom pool is drained
// by the Director after every frame.
class PoolManager {
public:
    static PoolManager* getInstance();

    AutoreleasePool* getCurrentPool() const;
    bool isObjectInPools(Ref* object) const;
    void push(AutoreleasePool* pool);
    void pop();

private:
    PoolManager();
    ~PoolManager();
    std::vector<AutoreleasePool*> _releasePoolStack;
    AutoreleasePool* _defaultPool;
};

template <class T>
inline void safeRelease(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

template <class T>
inline void safeRetain(T* p) {
    if (p) p->retain();
}

}  // namespace engine
