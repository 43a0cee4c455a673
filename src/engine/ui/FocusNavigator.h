// FocusNavigator: moves a keyboard focus over the buttons a tap would reach, and presses one.
//
// The candidates are the running scene's tappable widgets (Widget::isTappable: an open
// dialog pauses the listeners under it, so only its own buttons are left). An arrow moves the
// focus to the nearest candidate that way (distance along the arrow counts once, across it
// twice); a focused button inside a scroll view (the level map) is scrolled into view.
// press() taps the focused button's centre through the input queue, so the button reacts as
// to a finger. The focus is dropped when its widget stops being a candidate.
#pragma once

#include <vector>

#include "engine/core/Types.h"
#include "engine/event/Event.h"

namespace engine {

class InputQueue;
class Node;
class Widget;

class FocusNavigator {
public:
    explicit FocusNavigator(InputQueue& queue) : _queue(queue) {}

    // An arrow: moves the focus (the first arrow focuses the candidate nearest the top left).
    // False when there is nothing to focus.
    bool move(KeyCode arrow, Node* root);
    // Taps the focused button; false when none is focused.
    bool press(Node* root);
    // The focused widget if it is still a candidate under `root`, else null (and forgotten).
    Widget* focused(Node* root);
    // The candidates under `root`, in scene order.
    static std::vector<Widget*> candidates(Node* root);
    // A node's content rectangle in world (design) points.
    static Rect worldBox(const Node* node);

private:
    InputQueue& _queue;
    Widget* _focused = nullptr;  // not retained: checked against the candidates before use
};

}  // namespace engine
