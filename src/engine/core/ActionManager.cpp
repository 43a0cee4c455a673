// ActionManager: removed actions and released targets are handed to the autorelease pool,
// never deleted on the spot, because the code that removed them may be running inside them.
#include "engine/core/ActionManager.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Action.h"
#include "engine/core/Node.h"

namespace engine {

// Frees elements without calling stop() on their actions. A dead element is only deleted, because
// removeAt and retire have already handed its references to the autorelease pool; releasing them
// here as well would drop each one twice.
ActionManager::~ActionManager() {
    for (Element* e : _elements) {
        if (!e->dead) {
            for (Action* a : e->actions) {
                if (a)
                    a->release();
            }
            e->target->release();
        }
        delete e;
    }
}

// Finds live elements only, since retire takes an element out of the index before sweep deletes
// it. A node that gets a new action in between therefore receives a fresh element.
ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _index.find(target);
    return it == _index.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target && "addAction needs an action and a target");
    assert(!action->getTarget() && "the action already runs; clone() it for a second node");
    if (!action || !target || action->getTarget())
        return;
    Element* e = find(target);
    if (!e) {
        e = new Element;
        e->target = target;
        e->paused = paused;
        target->retain();
        _elements.push_back(e);
        _index[target] = e;
    }
    // The action is stored and counted before it starts, so a removal triggered from
    // startWithTarget finds consistent bookkeeping.
    action->retain();
    e->actions.push_back(action);
    ++e->live;
    action->startWithTarget(target);
}

void ActionManager::removeAt(Element* e, size_t index) {
    Action* action = e->actions[index];
    // The slot is nulled rather than erased, so the indices used by update and the removal loops
    // stay valid. Doing it before stop() also means a nested removal can't find the same action
    // again.
    e->actions[index] = nullptr;
    e->holes = true;
    _needsSweep = true;
    --e->live;
    if (action->getTarget())
        action->stop();
    action->autorelease();  // balances our retain at the end of the frame
    // Tested after stop(), which may itself change the count. With two live actions, if stopping
    // one removes the other, the nested call reaches 0 and retires the element; this call then
    // sees 0 too, and retire returns at its dead check.
    if (e->live == 0)
        retire(e);
}

void ActionManager::retire(Element* e) {
    if (e->dead)
        return;
    e->dead = true;
    _index.erase(e->target);
    _needsSweep = true;
    e->target->autorelease();
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    Element* e = find(action->getOriginalTarget());
    if (!e)
        return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it != e->actions.end())
        removeAt(e, static_cast<size_t>(it - e->actions.begin()));
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e)
        return;
    // The size is read again on each pass, so an action added to this element while another is
    // being stopped is removed too. The loop ends once the element is retired.
    for (size_t i = 0; i < e->actions.size() && !e->dead; ++i) {
        if (e->actions[i])
            removeAt(e, i);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e)
        return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            removeAt(e, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e)
        return;
    for (size_t i = 0; i < e->actions.size() && !e->dead; ++i) {
        if (e->actions[i] && e->actions[i]->getTag() == tag)
            removeAt(e, i);
    }
}

void ActionManager::removeAllActions() {
    // Works on a copy because stopping an action may start one on a new node and grow _elements.
    // Elements created that way are not in the copy and keep running.
    std::vector<Element*> elements = _elements;
    for (Element* e : elements) {
        if (!e->dead)
            removeAllActionsFromTarget(e->target);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e)
        return nullptr;
    for (Action* a : e->actions) {
        if (a && a->getTag() == tag)
            return a;
    }
    return nullptr;
}

// Uses the live count, as the vector's size would include null slots not yet compacted.
size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    return e ? e->live : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target))
        e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target))
        e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = find(target);
    return e && e->paused;
}

// Targets that were already paused are left out of the result, so passing it to resumeTargets
// keeps them paused. The returned nodes are not retained for the caller.
std::vector<Node*> ActionManager::pauseAllRunningActions() {
    std::vector<Node*> paused;
    for (Element* e : _elements) {
        if (e->dead || e->paused)
            continue;
        e->paused = true;
        paused.push_back(e->target);
    }
    return paused;
}

void ActionManager::resumeTargets(const std::vector<Node*>& targets) {
    for (Node* target : targets)
        resumeTarget(target);
}

void ActionManager::update(float dt) {
    assert(!_updating && "ActionManager::update is not re-entrant");
    _updating = true;
    // Actions started during this update (by callbacks) wait for the next one, whichever
    // node they run on; note now how many each node has.
    const size_t count = _elements.size();
    for (size_t i = 0; i < count; ++i)
        _elements[i]->stepCount = _elements[i]->actions.size();
    for (size_t i = 0; i < count; ++i) {
        Element* e = _elements[i];
        // Both flags are checked before every action, so a callback that pauses its own node also
        // holds back that node's remaining actions in this frame.
        for (size_t j = 0; j < e->stepCount && !e->dead && !e->paused; ++j) {
            Action* action = e->actions[j];
            if (!action)
                continue;
            // Afterwards the slot is compared with the action: if the step removed it, the slot is
            // null, and a second removeAt would lower the live count twice.
            action->step(dt);
            // The step may have removed the action (or every action of the node).
            if (!e->dead && e->actions[j] == action && action->isDone())
                removeAt(e, j);
        }
    }
    _updating = false;
    sweep();
}

// Called only at the end of update, when no loop there still holds an element pointer or slot
// index. Removals made outside update wait here until the next one.
void ActionManager::sweep() {
    if (!_needsSweep)
        return;
    _needsSweep = false;
    _elements.erase(std::remove_if(_elements.begin(), _elements.end(),
                                   [](Element* e) {
                                       if (!e->dead)
                                           return false;
                                       delete e;
                                       return true;
                                   }),
                    _elements.end());
    for (Element* e : _elements) {
        if (!e->holes)
            continue;
        e->holes = false;
        // Keeps the starting order: slots a, null, c become a, c. The live count already excludes
        // the null and stays 2.
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr),
                         e->actions.end());
    }
}

}  // namespace engine
