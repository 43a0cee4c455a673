// FocusNavigator: moves a keyboard focus over the controls a tap would reach, and presses one.
//
// The candidates are the running scene's focusable widgets (Widget::isFocusable: buttons,
// check boxes, sliders that take touches now; an open dialog keeps everything behind it out,
// EventDispatcher's modals). An arrow moves the focus to the nearest candidate that way
// (distance along the arrow counts once, across it twice); a focused control inside a scroll
// view (the level map) is scrolled into view. A control may stand for the arrows where its
// row stands (Widget::setNavigationArea), so that a dialog's column is walked row by row.
// A node that lays out its controls in its own way routes the arrows among them itself
// (FocusRoute: the level map walks its path in order).
// press() taps the focused control's centre through the input queue, so it reacts as to a
// finger.
//
// A dialog owns the focus: when one opens, the focus it found is kept aside and the dialog
// starts with none; when it closes, the focus goes back to what had it before (the button
// that opened the dialog), if that is still on screen. The focused widget is retained, so a
// widget that goes can never be mistaken for a new one at the same address; the focus is
// dropped as soon as its widget stops being a candidate.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/event/Event.h"
#include "engine/ui/Widget.h"

namespace engine {

class InputQueue;
class Node;

class FocusNavigator {
public:
    explicit FocusNavigator(InputQueue& queue) : _queue(queue) {}

    // An arrow: moves the focus (the first arrow focuses the candidate nearest the top left).
    // False when there is nothing to focus.
    bool move(KeyCode arrow, Node* root);
    // Focuses the candidate nearest `from` (design points) in the arrow's direction; false
    // when there is none that way.
    bool moveFrom(const Vec2& from, KeyCode arrow, Node* root);
    // Taps the focused control; false when none is focused.
    bool press(Node* root);
    // The focused widget if it is still a candidate under `root`, else null (and forgotten).
    Widget* focused(Node* root);
    // Gives the focus to `widget` (null: to nothing), scrolling it into view.
    void focus(Widget* widget);
    // The candidate nearest `from` in the arrow's direction other than `except`, or null;
    // `score` receives its score (lower is nearer).
    Widget* nearest(const Vec2& from, KeyCode arrow, Node* root, const Widget* except,
                    float* score);

    // How far `to` lies from `from` in the arrow's direction (along once, across twice), or
    // infinity when it does not lie that way (behind, or more than three times as far across
    // as along).
    static float score(const Vec2& from, const Vec2& to, KeyCode arrow);
    // The candidates under `root`, in scene order.
    static std::vector<Widget*> candidates(Node* root);
    // A node's content rectangle in world (design) points.
    static Rect worldBox(const Node* node);
    static Vec2 centreOf(const Node* node);
    // Where a candidate stands for the arrows: the centre of its navigation area (its row,
    // Widget::setNavigationArea) or of itself.
    static Vec2 placeOf(const Widget* widget);

private:
    // Follows the dialogs of `root` that opened or closed since the last call.
    void followDialogs(Node* root);

    struct OpenDialog {
        RefPtr<Node> dialog;
        RefPtr<Widget> opener;  // what had the focus when it opened
        const Node* scene;      // where it opened; only compared
    };

    InputQueue& _queue;
    RefPtr<Widget> _focused;
    std::vector<OpenDialog> _dialogs;  // oldest first
};

}  // namespace engine
