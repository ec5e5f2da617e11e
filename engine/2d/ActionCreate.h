#pragma once

namespace engine {

// Finishes a create function: autoreleases `object` when `ok`, otherwise drops it and returns
// null. A null `object` (allocation failure) gives null.
template <class T>
T* autoreleasedOrNull(T* object, bool ok) {
    if (!object) return nullptr;
    if (!ok) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
