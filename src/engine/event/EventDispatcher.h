// EventDispatcher: delivers touches, keys and custom events to listeners in priority order.
//
// Order for every event: fixed-priority listeners below 0 (lowest first), then scene-graph
// listeners from the node drawn on top to the one drawn first (higher global z-order first,
// then reverse drawing order, which already includes the local z-orders), then fixed
// priorities above 0. Scene-graph listeners hear an event only while their node is visible
// (with all its ancestors) and inside the running scene. Listeners registered on one node,
// or with one fixed priority, keep their order of registration.
//
// Touches are one at a time per listener: a listener claims a touch by returning true from
// onTouchBegan and then alone (with other claimers) receives its moves and its end, even if
// its node has been hidden meanwhile. A claiming listener that swallows hides the touch from
// every listener after it. Keyboard and custom events stop at event->stopPropagation().
//
// Listeners may be added or removed from inside a handler: additions hear from the next
// event on, removals take effect at once (a removed listener is released when the
// dispatch ends). Cleanup and destruction of a node remove its listeners.
//
// A modal node (an open dialog) owns the input of its scene: while it is the newest modal
// of the running scene, scene-graph listeners of that scene outside its subtree hear
// nothing, whenever they were registered and whatever paused or resumed them. Modals are
// not retained; a modal removes itself before it goes.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.h"
#include "engine/event/Event.h"
#include "engine/event/EventListener.h"

namespace engine {

class Node;
class Touch;

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Registers `listener` for `node` (retained); it goes away with the node's cleanup.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Registers `listener` at `priority` (non-zero; negative comes before the scene graph).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // Registers a custom-event listener at fixed priority 1 and returns it.
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                const std::function<void(EventCustom*)>& cb);
    void removeEventListener(EventListener* listener);
    // Removes the listeners of `node` (and of its whole subtree with `recursive`).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeEventListenersForType(EventListener::Type type);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    // Pauses the listeners of `node` (and its subtree with `recursive`) until resumed.
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    // Makes `node` the newest modal of its scene (see above), until removeModal.
    void addModal(Node* node);
    void removeModal(Node* node);
    // The newest modal whose scene is `scene` (attached under it), or null.
    Node* topModal(const Node* scene) const;
    // Whether an open modal keeps input from `node`: true when the newest modal of the
    // node's scene is neither `node` nor one of its ancestors.
    bool isBlockedByModal(const Node* node) const;
    const std::vector<Node*>& modals() const { return _modals; }

    // A disabled dispatcher drops touches and keys (used during scene transitions);
    // disabling cancels the touches that are down, so no claimer waits for an end.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // Delivers one phase of touch `id` at `location` (design points).
    void dispatchTouch(EventTouch::Phase phase, int id, const Vec2& location);
    // Cancels every active touch (the window lost focus, the app went to the background).
    void cancelAllTouches();
    // Delivers a key press or release.
    void dispatchKey(KeyCode key, bool pressed);
    // Delivers typed text to the keyboard listeners' onTextInput.
    void dispatchText(const std::string& text);
    // Delivers a custom event to the listeners of its name.
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
    // Number of registered listeners (all kinds); for tests.
    size_t getListenerCount() const { return _listeners.size(); }
    // True when touch `id` is down.
    bool isTouchActive(int id) const { return _touches.count(id) != 0; }

private:
    void registerListener(EventListener* listener);
    // Registered, enabled, unpaused listeners of `type` in delivery order.
    std::vector<EventListener*> orderedListeners(EventListener::Type type) const;
    void collectSceneGraph(Node* node, EventListener::Type type,
                           std::vector<std::pair<Node*, size_t>>& out, size_t& index) const;
    bool usable(const EventListener* l) const {
        return l->_registered && l->_enabled && !l->_paused;
    }
    void forgetClaims(EventListener* listener);
    void setPausedForTarget(Node* node, bool recursive, bool paused);
    void beginDispatch() { ++_dispatchDepth; }
    void endDispatch();

    std::vector<EventListener*> _listeners;  // registered, retained, in registration order
    std::unordered_map<Node*, std::vector<EventListener*>> _nodeListeners;
    std::unordered_map<int, Touch*> _touches;  // active touches by id, retained
    std::unordered_map<int, std::vector<EventListenerTouchOneByOne*>> _claimers;
    std::vector<EventListener*> _pendingRelease;
    std::vector<Node*> _modals;  // open modals, oldest first; not retained
    unsigned long _nextOrder = 0;
    int _dispatchDepth = 0;
    bool _enabled = true;
};

}  // namespace engine
