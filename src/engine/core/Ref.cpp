// Ref and AutoreleasePool: counting and the deferred release drained once a frame.
#include "engine/core/Ref.h"

#include <algorithm>

namespace engine {

Ref::~Ref() = default;

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::clear() {
    // Swap first: a destructor that autoreleases something must not touch the list we walk.
    std::vector<Ref*> objects;
    objects.swap(_objects);
    for (Ref* object : objects) {
        object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

AutoreleasePool::~AutoreleasePool() {
    // Objects autoreleased after the last frame (or by tests) go at process exit.
    while (!_objects.empty()) {
        clear();
    }
}

}  // namespace engine
