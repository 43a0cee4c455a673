#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/InputQueue.h"
#include "engine/ui/FocusRoute.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace {

constexpr float kFar = std::numeric_limits<float>::infinity();
constexpr float kMostAcross = 3.0f;  // times the distance along the arrow

void collect(Node* node, std::vector<Widget*>& out) {
    if (!node->isVisible())
        return;
    if (auto* w = dynamic_cast<Widget*>(node)) {
        if (!dynamic_cast<ScrollView*>(w) && w->isFocusable())
            out.push_back(w);
    }
    for (Node* child : node->getChildren())
        collect(child, out);
}

ScrollView* scrollViewOf(const Widget* w) {
    for (Node* n = w->getParent(); n; n = n->getParent())
        if (auto* s = dynamic_cast<ScrollView*>(n))
            return s;
    return nullptr;
}

const Node* rootOf(const Node* node) {
    while (node->getParent())
        node = node->getParent();
    return node;
}

// The route that answers for a control: the nearest one among its ancestors.
FocusRoute* routeOf(Node* node) {
    for (; node; node = node->getParent())
        if (auto* route = dynamic_cast<FocusRoute*>(node))
            return route;
    return nullptr;
}

bool isUnder(const Node* node, const Node* ancestor) {
    for (; node; node = node->getParent())
        if (node == ancestor)
            return true;
    return false;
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

Vec2 FocusNavigator::centreOf(const Node* node) {
    const Rect r = worldBox(node);
    return Vec2(r.getMidX(), r.getMidY());
}

Vec2 FocusNavigator::placeOf(const Widget* widget) {
    const Node* area = widget->navigationArea();
    return centreOf(area ? area : widget);
}

std::vector<Widget*> FocusNavigator::candidates(Node* root) {
    std::vector<Widget*> out;
    if (root)
        collect(root, out);
    return out;
}

float FocusNavigator::score(const Vec2& from, const Vec2& to, KeyCode arrow) {
    const Vec2 dir = arrow == KeyCode::Left    ? Vec2(-1, 0)
                     : arrow == KeyCode::Right ? Vec2(1, 0)
                     : arrow == KeyCode::Up    ? Vec2(0, 1)
                                               : Vec2(0, -1);
    const Vec2 d = to - from;
    const float along = d.x * dir.x + d.y * dir.y;
    if (along <= 1.0f)
        return kFar;
    const float across = std::fabs(d.x * dir.y - d.y * dir.x);
    // Far more across than along is another arrow's way (left from the booster bar does not
    // climb to the pause button at the top).
    if (across > kMostAcross * along)
        return kFar;
    return along + 2.0f * across;
}

void FocusNavigator::followDialogs(Node* root) {
    Director* director = Director::peekInstance();
    if (!director || !root)
        return;
    const std::vector<Node*>& open = director->getEventDispatcher()->modals();
    auto isOpen = [&](const Node* dialog) {
        return dialog->getParent() && std::find(open.begin(), open.end(), dialog) != open.end();
    };
    // Dialogs of this scene that closed, newest first: the focus goes back to their opener.
    for (size_t i = _dialogs.size(); i-- > 0;) {
        Node* dialog = _dialogs[i].dialog.get();
        if (isOpen(dialog))
            continue;
        RefPtr<Widget> opener = _dialogs[i].opener;
        if (_dialogs[i].scene != root) {
            // It closed in another scene: nothing here to give the focus back to.
        } else if (i + 1 < _dialogs.size()) {
            // A dialog opened from this one (a "Next" that closes it and opens the next):
            // its opener went with this one, so it returns where this one would have.
            OpenDialog& later = _dialogs[i + 1];
            if (!later.opener || isUnder(later.opener.get(), dialog))
                later.opener = opener;
        } else {
            _focused = opener;  // checked against the candidates by the caller
        }
        _dialogs.erase(_dialogs.begin() + long(i));
    }
    // Dialogs that opened: each starts with no focus and keeps what had it.
    for (Node* dialog : open) {
        if (!dialog->getParent() || rootOf(dialog) != root)
            continue;
        const bool known = std::any_of(_dialogs.begin(), _dialogs.end(),
                                       [&](const OpenDialog& d) { return d.dialog == dialog; });
        if (known)
            continue;
        _dialogs.push_back({RefPtr<Node>(dialog), _focused, root});
        _focused.reset();
    }
}

Widget* FocusNavigator::focused(Node* root) {
    followDialogs(root);
    if (!_focused)
        return nullptr;
    const std::vector<Widget*> all = candidates(root);
    if (std::find(all.begin(), all.end(), _focused.get()) == all.end())
        _focused.reset();
    return _focused.get();
}

void FocusNavigator::focus(Widget* widget) {
    _focused = widget;
    if (!widget)
        return;
    if (ScrollView* s = scrollViewOf(widget))
        s->scrollToShow(worldBox(widget));
}

Widget* FocusNavigator::nearest(const Vec2& from, KeyCode arrow, Node* root, const Widget* except,
                                float* bestScore) {
    Widget* best = nullptr;
    float found = kFar;
    for (Widget* w : candidates(root)) {
        if (w == except)
            continue;
        const float s = score(from, placeOf(w), arrow);
        if (s < found) {
            found = s;
            best = w;
        }
    }
    if (bestScore)
        *bestScore = found;
    return best;
}

bool FocusNavigator::move(KeyCode arrow, Node* root) {
    Widget* from = focused(root);
    const std::vector<Widget*> all = candidates(root);
    auto isCandidate = [&](const Widget* w) {
        return std::find(all.begin(), all.end(), w) != all.end();
    };
    if (from) {
        if (FocusRoute* route = routeOf(from)) {
            if (Widget* to = route->routeFocus(from, arrow, all)) {
                if (to != from && isCandidate(to))
                    focus(to);
                return true;
            }
        }
        if (Widget* best = nearest(placeOf(from), arrow, root, from, nullptr))
            focus(best);
        return true;  // at the edge the focus stays
    }
    for (Widget* w : all) {
        if (FocusRoute* route = routeOf(w)) {
            Widget* first = route->firstFocus(all);
            if (first && isCandidate(first)) {
                focus(first);
                return true;
            }
            break;
        }
    }
    // A dialog's main action if it names one, else the control nearest the top left of the
    // screen: the first thing a reader looks at.
    Widget* best = nullptr;
    float bestScore = kFar;
    for (Widget* w : all) {
        const Vec2 c = centreOf(w);
        if (!w->hitTest(c))
            continue;  // scrolled out of sight
        const float s = w->isFirstFocus() ? -kFar : c.x - 2.0f * c.y;
        if (s < bestScore) {
            bestScore = s;
            best = w;
        }
    }
    if (!best)
        return false;
    focus(best);
    return true;
}

bool FocusNavigator::moveFrom(const Vec2& from, KeyCode arrow, Node* root) {
    followDialogs(root);
    Widget* best = nearest(from, arrow, root, nullptr, nullptr);
    if (best)
        focus(best);
    return best != nullptr;
}

bool FocusNavigator::press(Node* root) {
    Widget* w = focused(root);
    if (!w)
        return false;
    _queue.tap(centreOf(w));
    return true;
}

}  // namespace engine
