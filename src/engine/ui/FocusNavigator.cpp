/*
 * Moves a keyboard focus among on-screen buttons by geometry and presses the chosen one with a
 * simulated tap. A move gathers the tappable widgets afresh from the node tree, scores them by the
 * position of their centres and keeps the lowest score. The remembered pointer holds no reference,
 * so it is looked up in a fresh candidate list before it is used. A press goes into the input
 * queue at the widget's centre, and the widget's own touch handling does the rest.
 */
#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/event/InputQueue.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace {

// A hidden node cuts off its whole subtree. A scroll view is no target itself, but the walk still
// goes on into its children.
void collect(Node* node, std::vector<Widget*>& out) {
    if (!node->isVisible())
        return;
    if (auto* w = dynamic_cast<Widget*>(node)) {
        if (!dynamic_cast<ScrollView*>(w) && w->isTappable())
            out.push_back(w);
    }
    for (Node* child : node->getChildren())
        collect(child, out);
}

Vec2 centre(const Widget* w) {
    const Rect r = FocusNavigator::worldBox(w);
    return Vec2(r.getMidX(), r.getMidY());
}

ScrollView* scrollViewOf(const Widget* w) {
    for (Node* n = w->getParent(); n; n = n->getParent())
        if (auto* s = dynamic_cast<ScrollView*>(n))
            return s;
    return nullptr;
}

}  // namespace

// Takes the minimum and the absolute difference of two opposite corners, so a node flipped by a
// negative scale still yields a positive width and height.
Rect FocusNavigator::worldBox(const Node* node) {
    const Size& s = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2(0, 0));
    const Vec2 b = node->convertToWorldSpace(Vec2(s.width, s.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

std::vector<Widget*> FocusNavigator::candidates(Node* root) {
    std::vector<Widget*> out;
    if (root)
        collect(root, out);
    return out;
}

Widget* FocusNavigator::focused(Node* root) {
    if (!_focused)
        return nullptr;
    const std::vector<Widget*> all = candidates(root);
    if (std::find(all.begin(), all.end(), _focused) == all.end())
        _focused = nullptr;
    return _focused;
}

bool FocusNavigator::move(KeyCode arrow, Node* root) {
    const std::vector<Widget*> all = candidates(root);
    if (all.empty())
        return false;
    Widget* from = focused(root);
    Widget* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    if (!from) {
        // Nearest the top left of the screen: the first thing a reader looks at.
        for (Widget* w : all) {
            const Vec2 c = centre(w);
            if (!w->hitTest(c))
                continue;  // scrolled out of sight
            // World y grows upwards, so a higher widget scores lower: (100, 900) gives -1700 and
            // beats (400, 1000) with -1600.
            const float score = c.x - 2.0f * c.y;
            if (score < bestScore) {
                bestScore = score;
                best = w;
            }
        }
    } else {
        const Vec2 dir = arrow == KeyCode::Left    ? Vec2(-1, 0)
                         : arrow == KeyCode::Right ? Vec2(1, 0)
                         : arrow == KeyCode::Up    ? Vec2(0, 1)
                                                   : Vec2(0, -1);
        const Vec2 here = centre(from);
        for (Widget* w : all) {
            if (w == from)
                continue;
            const Vec2 d = centre(w) - here;
            const float along = d.x * dir.x + d.y * dir.y;
            // Skips widgets that lie behind the focus or level with it.
            if (along <= 1.0f)
                continue;
            const float across = std::fabs(d.x * dir.y - d.y * dir.x);
            // For Right, an offset of (100, 20) scores 100 + 2 * 20 = 140 and loses to (130, 0)
            // with 130.
            const float score = along + 2.0f * across;
            if (score < bestScore) {
                bestScore = score;
                best = w;
            }
        }
        if (!best)
            return true;  // at the edge: the focus stays
    }
    if (!best)
        return false;
    _focused = best;
    if (ScrollView* s = scrollViewOf(best))
        s->scrollToShow(worldBox(best));
    return true;
}

bool FocusNavigator::press(Node* root) {
    Widget* w = focused(root);
    if (!w)
        return false;
    _queue.tap(centre(w));
    return true;
}

}  // namespace engine
