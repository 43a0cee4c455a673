// Ref: intrusive reference counting for every scene-graph object, actions and listeners.
//
// Ownership rules:
//  - `new` gives a count of 1 owned by the caller. `create()` factories call autorelease(),
//    so the object belongs to the AutoreleasePool until somebody retains it (a parent node,
//    the action manager, a RefPtr). The Director drains the pool at the end of every frame:
//    an object nobody retained by then is deleted.
//  - retain() and release() must balance; release() to zero deletes the object.
//  - C++ owners that keep an object across frames hold a RefPtr<T> (or retain/release).
// Everything runs on the main thread; the counts are not atomic.
#pragma once

#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Adds one owner.
    void retain() {
        assert(_referenceCount > 0 && "retain() on an object that was already deleted");
        ++_referenceCount;
    }
    // Drops one owner; the last release deletes the object.
    void release() {
        assert(_referenceCount > 0 && "release() without a matching retain()");
        if (--_referenceCount == 0)
            delete this;
    }
    // Hands one ownership to the current AutoreleasePool, released when the pool drains.
    Ref* autorelease();
    // Current number of owners (the pool counts as one for each autorelease).
    unsigned getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

private:
    unsigned _referenceCount = 1;
};

// The pool of objects awaiting their deferred release. The Director drains it once a frame.
class AutoreleasePool {
public:
    // The one pool of the process.
    static AutoreleasePool& getInstance();

    // Adds `object`; it will be released once at the next clear().
    void addObject(Ref* object) { _objects.push_back(object); }
    // Releases every pooled object once (objects added while draining wait for the next clear).
    void clear();
    // True when `object` is waiting in the pool (for tests and asserts; linear).
    bool contains(const Ref* object) const;
    // Number of pending releases.
    size_t size() const { return _objects.size(); }

    ~AutoreleasePool();

private:
    AutoreleasePool() = default;
    std::vector<Ref*> _objects;
};

// Builds a T with `new`, runs its init(), and returns it autoreleased; null when init() fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    if (!object->init()) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// Owning smart pointer over a Ref: retains on taking the pointer, releases on letting go.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) {  // NOLINT: implicit on purpose, like a raw pointer
        if (_p)
            _p->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) {
        if (this != &o)
            reset(o._p);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            reset();
            _p = o._p;
            o._p = nullptr;
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }

    // Points at `p` (retained) and releases the previous object.
    void reset(T* p = nullptr) {
        if (p)
            p->retain();
        T* old = _p;
        _p = p;
        if (old)
            old->release();
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    operator T*() const { return _p; }  // NOLINT: reads like a raw pointer

private:
    T* _p = nullptr;
};

}  // namespace engine
