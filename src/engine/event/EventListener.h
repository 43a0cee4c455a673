// Event listeners: callbacks registered with the EventDispatcher.
//
// A listener is added either with scene-graph priority (attached to a node: the node drawn
// on top hears first, and the listener goes away when the node is cleaned up) or with a
// fixed priority (negative: before all scene-graph listeners, positive: after). The
// dispatcher retains a listener while it is registered; a listener object serves one
// registration at a time.
//
//   auto* l = EventListenerTouchOneByOne::create();
//   l->setSwallowTouches(true);
//   l->onTouchBegan = [this](Touch* t, Event*) { return hitTest(t->getLocation()); };
//   dispatcher->addEventListenerWithSceneGraphPriority(l, this);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/event/Event.h"

namespace engine {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Custom };

    Type getType() const { return _type; }
    // A disabled listener is skipped (the game's own switch, separate from pausing).
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Paused by EventDispatcher::pauseEventListenersForTarget.
    bool isPaused() const { return _paused; }
    // The node of a scene-graph listener, null for fixed priority.
    Node* getSceneGraphNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    bool isRegistered() const { return _registered; }
    bool init() { return true; }

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;

    Type _type;
    bool _enabled = true;
    bool _paused = false;
    bool _registered = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    unsigned long _order = 0;  // registration order, breaks priority ties
};

// One touch at a time: onTouchBegan returns true to claim the touch; the claimer then gets
// moved/ended/cancelled. With swallowing on, a claimed touch is not offered to listeners
// below this one.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    // A new, unregistered listener with the same handlers and swallowing (autoreleased).
    EventListenerTouchOneByOne* clone() const;

    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    bool _swallow = false;
    std::vector<int> _claimed;  // ids of the touches this listener claimed
};

// Key presses and releases; call event->stopPropagation() to keep a key to yourself.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
    // A new, unregistered listener with the same handlers (autoreleased).
    EventListenerKeyboard* clone() const;

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
    // Text typed (UTF-8) besides the keys' own events; stops like a key.
    std::function<void(const std::string&, Event*)> onTextInput;
};

// Named custom events (EventDispatcher::dispatchCustomEvent).
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& name,
                                       const std::function<void(EventCustom*)>& callback);
    EventListenerCustom() : EventListener(Type::Custom) {}

    const std::string& getEventName() const { return _name; }

private:
    friend class EventDispatcher;
    std::string _name;
    std::function<void(EventCustom*)> _callback;
};

}  // namespace engine
