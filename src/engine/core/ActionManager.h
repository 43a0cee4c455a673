// ActionManager: runs the actions of every node, once a frame, before any other update.
//
// For each node with actions it keeps the node (retained, so a node with running actions
// stays alive) and its actions (retained) in the order they were started; nodes are
// stepped in the order their first action started. A finished action is stopped and
// dropped. Removal is safe at any time, also from inside an action's callback: the removed
// action and a node nobody else holds are autoreleased, so they live until the frame ends.
// Actions started during update() are first stepped on the next frame.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target`; `paused` applies when the target has no actions yet.
    void addAction(Action* action, Node* target, bool paused);
    // Stops and drops one action.
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    // Stops the first action of `target` with this tag.
    void removeActionByTag(int tag, Node* target);
    // Stops every action of `target` with this tag.
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActions();
    // First action of `target` with this tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Pauses every target and returns the ones it paused, for resumeTargets().
    std::vector<Node*> pauseAllRunningActions();
    void resumeTargets(const std::vector<Node*>& targets);

    // Steps every action of every unpaused target by `dt`.
    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions;  // null slots are removed actions awaiting compaction
        size_t live = 0;
        size_t stepCount = 0;  // actions present when the current update began
        bool paused = false;
        bool dead = false;
        bool holes = false;
    };

    Element* find(const Node* target) const;
    void removeAt(Element* element, size_t index);
    void retire(Element* element);
    void sweep();

    std::vector<Element*> _elements;
    std::unordered_map<const Node*, Element*> _index;
    bool _updating = false;
    bool _needsSweep = false;
};

}  // namespace engine
