// EventDispatcher: ordering walks the running scene in drawing order at every event, so the
// order always matches what is on screen; events are rare enough for that to be cheap.
#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/event/Touch.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}

// Copies the handlers, the swallow flag and the enabled state, but not the node, the priority, the
// registration or the claimed touches. The clone therefore starts unregistered and can be added to
// another node while the original stays in use.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    EventListenerTouchOneByOne* l = create();
    l->onTouchBegan = onTouchBegan;
    l->onTouchMoved = onTouchMoved;
    l->onTouchEnded = onTouchEnded;
    l->onTouchCancelled = onTouchCancelled;
    l->_swallow = _swallow;
    l->setEnabled(isEnabled());
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createAutoreleased<EventListenerKeyboard>();
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
    EventListenerKeyboard* l = create();
    l->onKeyPressed = onKeyPressed;
    l->onKeyReleased = onKeyReleased;
    l->onTextInput = onTextInput;
    l->setEnabled(isEnabled());
    return l;
}

EventListenerCustom* EventListenerCustom::create(
    const std::string& name, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* l = createAutoreleased<EventListenerCustom>();
    l->_name = name;
    l->_callback = callback;
    return l;
}

// Gives back each reference the dispatcher still holds: registered listeners, removed ones waiting
// for a dispatch to end, and touches in progress. The registered flag is cleared first because a
// listener may outlive the dispatcher if someone else retains it.
EventDispatcher::~EventDispatcher() {
    for (EventListener* l : _listeners) {
        l->_registered = false;
        l->release();
    }
    for (EventListener* l : _pendingRelease)
        l->release();
    for (auto& [id, touch] : _touches)
        touch->release();
}

// ---- registration ----------------------------------------------------------------------

void EventDispatcher::registerListener(EventListener* listener) {
    // This reference keeps an autoreleased listener alive while it is registered;
    // removeEventListener or the destructor gives it back.
    listener->retain();
    listener->_registered = true;
    // Registration always starts unpaused, even if the listener was paused during an earlier
    // registration.
    listener->_paused = false;
    listener->_order = _nextOrder++;
    _listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node && "a scene-graph listener needs a listener and a node");
    assert(!(listener && listener->_registered) && "the listener is already registered");
    // Repeats the asserted conditions because asserts vanish when NDEBUG is defined; a bad call is
    // then ignored. Registering twice would put the listener in the lists twice and retain it
    // twice.
    if (!listener || !node || listener->_registered)
        return;
    listener->_node = node;
    listener->_fixedPriority = 0;
    registerListener(listener);
    // The second index, by node, serves the scene walk, pausing and removal by target. Only the
    // node's pointer is stored, with no retain here, so its listeners have to be removed before
    // the node goes away.
    _nodeListeners[node].push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(listener && "addEventListenerWithFixedPriority(null)");
    assert(priority != 0 && "fixed priority 0 is the scene graph's; use another value");
    assert(!(listener && listener->_registered) && "the listener is already registered");
    if (!listener || listener->_registered)
        return;
    listener->_node = nullptr;
    // Where asserts are off, priority 0 becomes 1, so the listener runs after the scene-graph
    // ones.
    listener->_fixedPriority = priority == 0 ? 1 : priority;
    registerListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& name, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* l = EventListenerCustom::create(name, callback);
    // Priority 1 places the callback after negative priorities and scene-graph listeners. The
    // returned listener is the handle to pass to removeEventListener.
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

// Takes the listener out of _listeners, the node index and the touch claims before giving up the
// reference, so no list keeps a pointer to a released object. Null or unregistered listeners are
// ignored, which makes a repeated removal harmless.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->_registered)
        return;
    listener->_registered = false;
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it != _listeners.end())
        _listeners.erase(it);
    if (Node* node = listener->_node) {
        auto found = _nodeListeners.find(node);
        if (found != _nodeListeners.end()) {
            auto& list = found->second;
            list.erase(std::remove(list.begin(), list.end(), listener), list.end());
            // collectSceneGraph takes the mere presence of a key as a sign that the node has
            // listeners, so empty lists are dropped.
            if (list.empty())
                _nodeListeners.erase(found);
        }
    }
    forgetClaims(listener);
    if (_dispatchDepth > 0) {
        _pendingRelease.push_back(listener);  // its handler may be running right now
    } else {
        listener->release();
    }
}

// A claim is stored on both sides: touch ids in the listener's _claimed and listeners in _claimers
// under the id. Both must change together, or a later move or end would reach a removed listener.
// A list left empty here is erased when its touch finishes.
void EventDispatcher::forgetClaims(EventListener* listener) {
    if (listener->_type != EventListener::Type::TouchOneByOne)
        return;
    auto* touchListener = static_cast<EventListenerTouchOneByOne*>(listener);
    for (int id : touchListener->_claimed) {
        auto found = _claimers.find(id);
        if (found == _claimers.end())
            continue;
        auto& list = found->second;
        list.erase(std::remove(list.begin(), list.end(), touchListener), list.end());
    }
    touchListener->_claimed.clear();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node)
        return;
    auto found = _nodeListeners.find(node);
    if (found != _nodeListeners.end()) {
        // Iterates over a copy because removeEventListener shrinks this very list and erases the
        // map entry with the last listener.
        std::vector<EventListener*> listeners = found->second;
        for (EventListener* l : listeners)
            removeEventListener(l);
    }
    if (recursive) {
        for (Node* child : node->getChildren())
            removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    // A copy again, since each removal erases from _listeners.
    std::vector<EventListener*> listeners = _listeners;
    for (EventListener* l : listeners) {
        if (l->_type == type)
            removeEventListener(l);
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    std::vector<EventListener*> listeners = _listeners;
    for (EventListener* l : listeners) {
        if (l->_type == EventListener::Type::Custom &&
            static_cast<EventListenerCustom*>(l)->_name == name) {
            removeEventListener(l);
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> listeners = _listeners;
    for (EventListener* l : listeners)
        removeEventListener(l);
}

// The pause is a flag on the listeners registered at this moment. A listener added to the same
// node afterwards starts unpaused, and touches already claimed stay claimed.
void EventDispatcher::setPausedForTarget(Node* node, bool recursive, bool paused) {
    if (!node)
        return;
    auto found = _nodeListeners.find(node);
    if (found != _nodeListeners.end()) {
        for (EventListener* l : found->second)
            l->_paused = paused;
    }
    if (recursive) {
        for (Node* child : node->getChildren())
            setPausedForTarget(child, true, paused);
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    setPausedForTarget(node, recursive, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    setPausedForTarget(node, recursive, false);
}

// ---- modals ----------------------------------------------------------------------------

namespace {

// Climbs to the topmost parent; a detached node is its own root. The node must not be null.
const Node* rootOf(const Node* node) {
    while (node->getParent())
        node = node->getParent();
    return node;
}

// A node counts as being under itself, so listeners on the modal node itself keep working.
bool isUnder(const Node* node, const Node* ancestor) {
    for (; node; node = node->getParent())
        if (node == ancestor)
            return true;
    return false;
}

}  // namespace

void EventDispatcher::addModal(Node* node) {
    if (!node)
        return;
    // Removing first keeps each node in the list once and moves a re-added one to the top: with A,
    // B open, adding A again gives B, A.
    removeModal(node);
    _modals.push_back(node);
}

void EventDispatcher::removeModal(Node* node) {
    _modals.erase(std::remove(_modals.begin(), _modals.end(), node), _modals.end());
}

// Searches from the newest modal back and takes the first one attached below the given scene.
// Modals that are detached or belong to another scene stay in the list but block nothing here.
Node* EventDispatcher::topModal(const Node* scene) const {
    if (!scene)
        return nullptr;
    for (auto it = _modals.rbegin(); it != _modals.rend(); ++it)
        if ((*it)->getParent() && rootOf(*it) == scene)
            return *it;
    return nullptr;
}

// Compares the node with the top modal of its own tree. A null node, as fixed-priority listeners
// have, is never blocked.
bool EventDispatcher::isBlockedByModal(const Node* node) const {
    if (!node || _modals.empty())
        return false;
    const Node* modal = topModal(rootOf(node));
    return modal && !isUnder(node, modal);
}

// ---- ordering --------------------------------------------------------------------------

void EventDispatcher::collectSceneGraph(Node* node, EventListener::Type type,
                                        std::vector<std::pair<Node*, size_t>>& out,
                                        size_t& index) const {
    // An invisible node hides its whole subtree, so listeners on its descendants are left out as
    // well.
    if (!node->isVisible())
        return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Visits children in drawing order: negative z-orders, the node itself, then the rest. The
    // split needs children already sorted by local z-order, as the loop stops at the first
    // non-negative one. With children at -1, 0 and 2, the indices are 0 for the first child, 1 for
    // the node, then 2 and 3.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collectSceneGraph(children[i], type, out, index);
    }
    if (_nodeListeners.count(node))
        out.emplace_back(node, index);
    ++index;
    for (; i < children.size(); ++i)
        collectSceneGraph(children[i], type, out, index);
}

// Builds the calling order for one event: negative fixed priorities, scene-graph listeners from
// the topmost node down, then positive priorities. With priorities 3, -1, 1 and -5 that gives -5,
// -1, the nodes, 1, 3. The result is a snapshot of plain pointers; they stay valid during a
// dispatch because removal then postpones the release.
std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type) const {
    std::vector<EventListener*> before, after;
    for (EventListener* l : _listeners) {
        if (l->_type != type || l->_node || !usable(l))
            continue;
        (l->_fixedPriority < 0 ? before : after).push_back(l);
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->_fixedPriority < b->_fixedPriority;
    };
    // A stable sort keeps listeners of equal priority in the order of registration.
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);

    std::vector<std::pair<Node*, size_t>> nodes;
    Director* director = Director::peekInstance();
    // With no Director or no running scene, only the fixed-priority listeners are returned.
    Scene* scene = director ? director->getRunningScene() : nullptr;
    if (scene && !_nodeListeners.empty()) {
        size_t index = 0;
        collectSceneGraph(scene, type, nodes, index);
    }
    // Topmost first: higher global z-order, then later in drawing order.
    std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
        // Global z-order outranks the drawing index: a node at index 2 with global z 1 comes
        // before one at index 5 with global z 0.
        float za = a.first->getGlobalZOrder(), zb = b.first->getGlobalZOrder();
        if (za != zb)
            return za > zb;
        return a.second > b.second;
    });

    std::vector<EventListener*> ordered = std::move(before);
    // An open modal filters scene-graph listeners only; fixed-priority ones are still called.
    const Node* modal = topModal(scene);
    for (const auto& [node, index] : nodes) {
        (void)index;
        if (modal && !isUnder(node, modal))
            continue;  // behind an open dialog
        for (EventListener* l : _nodeListeners.at(node)) {
            if (l->_type == type && usable(l))
                ordered.push_back(l);
        }
    }
    ordered.insert(ordered.end(), after.begin(), after.end());
    return ordered;
}

// Only the outermost dispatch releases removed listeners, as an outer handler may still be running
// when a nested dispatch ends. The swap empties the member first, so removals triggered by a
// release cannot disturb the loop.
void EventDispatcher::endDispatch() {
    if (--_dispatchDepth > 0)
        return;
    std::vector<EventListener*> pending;
    pending.swap(_pendingRelease);
    for (EventListener* l : pending)
        l->release();
}

// ---- dispatch --------------------------------------------------------------------------

void EventDispatcher::dispatchTouch(EventTouch::Phase phase, int id, const Vec2& location) {
    if (!_enabled)
        return;
    beginDispatch();
    if (phase == EventTouch::Phase::Began) {
        if (_touches.count(id)) {
            // A second "began" without an end: close the old touch first.
            dispatchTouch(EventTouch::Phase::Cancelled, id, _touches[id]->getLocation());
        }
        // The map owns this reference until the touch ends or is cancelled.
        auto* touch = new Touch();
        touch->begin(id, location);
        _touches[id] = touch;
        EventTouch event(phase, touch);
        for (EventListener* l : orderedListeners(EventListener::Type::TouchOneByOne)) {
            if (!usable(l))
                continue;  // removed or paused by an earlier handler
            auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
            if (!tl->onTouchBegan)
                continue;
            event.setCurrentTarget(tl->_node);
            bool claimed = tl->onTouchBegan(touch, &event);
            // The handler may have removed its own listener. Recording a claim then would leave a
            // pointer in _claimers that forgetClaims has already passed over.
            if (claimed && tl->_registered) {
                tl->_claimed.push_back(id);
                _claimers[id].push_back(tl);
            }
            // A claim without swallowing lets the touch travel on, so several listeners can claim
            // the same one. stopPropagation() ends the round even without a claim.
            if ((claimed && tl->_swallow) || event.isStopped())
                break;
        }
    } else {
        auto found = _touches.find(id);
        // Unknown ids are ignored, for instance the remaining moves and the end of a finger whose
        // touch was already cancelled.
        if (found != _touches.end()) {
            Touch* touch = found->second;
            touch->retain();
            // Moves and ends update the position; a cancelled touch keeps its last one.
            if (phase == EventTouch::Phase::Moved)
                touch->moveTo(location);
            if (phase == EventTouch::Phase::Ended)
                touch->moveTo(location);
            bool finished = phase != EventTouch::Phase::Moved;
            // A finished touch leaves all the maps before any handler runs, so a handler that
            // begins a new touch with the same id does not collide with the old one.
            if (finished) {
                _touches.erase(found);
                touch->release();  // the map's reference; ours keeps it for the handlers
            }
            // Later phases go only to the listeners that claimed the touch, without a new scene
            // walk. The copy is needed because a handler can remove listeners, which edits the
            // stored list.
            std::vector<EventListenerTouchOneByOne*> claimers = _claimers[id];
            if (finished) {
                _claimers.erase(id);
                for (auto* tl : claimers) {
                    auto& c = tl->_claimed;
                    c.erase(std::remove(c.begin(), c.end(), id), c.end());
                }
            }
            EventTouch event(phase, touch);
            for (auto* tl : claimers) {
                // Listeners removed by an earlier handler are still in the copy and have to be
                // skipped here.
                if (!usable(tl))
                    continue;
                event.setCurrentTarget(tl->_node);
                // A press that a dialog opened over ends as cancelled: a button behind the
                // dialog must not be clicked by it.
                const bool ended =
                    phase == EventTouch::Phase::Ended && !isBlockedByModal(tl->_node);
                const auto& handler = phase == EventTouch::Phase::Moved ? tl->onTouchMoved
                                      : ended                           ? tl->onTouchEnded
                                                                        : tl->onTouchCancelled;
                if (handler)
                    handler(touch, &event);
                if (event.isStopped())
                    break;
            }
            touch->release();
        }
    }
    endDispatch();
}

void EventDispatcher::setEnabled(bool enabled) {
    // Cancelling must come before the flag changes, because dispatchTouch returns at once when
    // disabled and the claimers would never hear that their touches ended.
    if (!enabled && _enabled)
        cancelAllTouches();
    _enabled = enabled;
}

void EventDispatcher::cancelAllTouches() {
    // Collects the touches first, since each cancel erases from _touches. Sorting by id makes the
    // order independent of the map, and a touch that a handler finishes meanwhile is simply not
    // found.
    std::vector<std::pair<int, Vec2>> active;
    for (const auto& [id, touch] : _touches)
        active.emplace_back(id, touch->getLocation());
    std::sort(active.begin(), active.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, location] : active) {
        dispatchTouch(EventTouch::Phase::Cancelled, id, location);
    }
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!_enabled)
        return;
    beginDispatch();
    EventKeyboard event(key, pressed);
    // Keys have no claims: press and release each compute the order anew, so a release can reach a
    // listener that did not get the press.
    for (EventListener* l : orderedListeners(EventListener::Type::Keyboard)) {
        if (!usable(l))
            continue;
        auto* kl = static_cast<EventListenerKeyboard*>(l);
        event.setCurrentTarget(kl->getSceneGraphNode());
        const auto& handler = pressed ? kl->onKeyPressed : kl->onKeyReleased;
        if (handler)
            handler(key, &event);
        if (event.isStopped())
            break;
    }
    endDispatch();
}

// Text goes to the keyboard listeners in the same order as keys, but through onTextInput.
void EventDispatcher::dispatchText(const std::string& text) {
    if (!_enabled)
        return;
    beginDispatch();
    EventKeyboard event(text);
    for (EventListener* l : orderedListeners(EventListener::Type::Keyboard)) {
        if (!usable(l))
            continue;
        auto* kl = static_cast<EventListenerKeyboard*>(l);
        event.setCurrentTarget(kl->getSceneGraphNode());
        if (kl->onTextInput)
            kl->onTextInput(text, &event);
        if (event.isStopped())
            break;
    }
    endDispatch();
}

// Unlike touches, keys and text, custom events are delivered even while the dispatcher is
// disabled. The call is synchronous and returns after the last listener has run.
void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    beginDispatch();
    EventCustom event(name, userData);
    for (EventListener* l : orderedListeners(EventListener::Type::Custom)) {
        auto* cl = static_cast<EventListenerCustom*>(l);
        // The ordered list holds custom listeners of all names, so the name is matched here.
        if (!usable(l) || cl->_name != name)
            continue;
        event.setCurrentTarget(cl->getSceneGraphNode());
        if (cl->_callback)
            cl->_callback(&event);
        if (event.isStopped())
            break;
    }
    endDispatch();
}

}  // namespace engine
