// The map by the arrows and the d-pad. The reached levels form a path walked in order: up is
// the next level, down the one before, and left and right follow the path where it runs
// that way. The fixed buttons lie round the path: the header bar above it (up from the top
// level reaches it) and the side buttons in the lower corners (left or right from a level
// where the path does not go that way reaches the nearest one on that side). Among
// themselves the fixed buttons take the nearest-that-way rule, except that an arrow towards
// the path (down from the header bar, inwards from a side button) goes back to the level
// the path was left from. A focused level is scrolled to show whole, with its neighbours,
// clear of the header bar.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/Button.h"
#include "engine/ui/FocusNavigator.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/services/GameData.h"

using namespace engine;

namespace {

constexpr float kHeaderBar = 120.0f;  // the header bar's height at the top of the screen
constexpr float kSideways = 40.0f;    // a neighbour this far sideways lies left or right
constexpr float kPitch = 140.0f;      // room round a focused stone: about one step of the path
constexpr float kMiddleX = 360.0f;    // the side buttons left of it stand on the left side

bool isUnder(const Node* node, const Node* ancestor) {
    for (; node; node = node->getParent())
        if (node == ancestor)
            return true;
    return false;
}

bool contains(const std::vector<Widget*>& all, const Widget* w) {
    return w && std::find(all.begin(), all.end(), w) != all.end();
}

float sign(KeyCode arrow) {
    return arrow == KeyCode::Left || arrow == KeyCode::Down ? -1.0f : 1.0f;
}

bool isVertical(KeyCode arrow) {
    return arrow == KeyCode::Up || arrow == KeyCode::Down;
}

// The header bar's buttons stand in the upper half of the screen, the side buttons below.
bool inHeaderBar(const Widget* w) {
    return FocusNavigator::centreOf(w).y > LevelSelectScene::kViewHeight / 2;
}

// The candidate of `pool` nearest `from` that way, else (with `anyDistance`) the nearest
// one on that side at any angle; null when there is none.
Widget* nearestThatWay(const Vec2& from, KeyCode arrow, const std::vector<Widget*>& pool,
                       bool anyDistance) {
    Widget* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    for (Widget* w : pool) {
        const float s = FocusNavigator::score(from, FocusNavigator::placeOf(w), arrow);
        if (s < bestScore) {
            bestScore = s;
            best = w;
        }
    }
    if (best || !anyDistance)
        return best;
    for (Widget* w : pool) {
        const Vec2 d = FocusNavigator::placeOf(w) - from;
        const float along = isVertical(arrow) ? d.y * sign(arrow) : d.x * sign(arrow);
        const float s = std::hypot(d.x, d.y);
        if (along > 0 && s < bestScore) {
            bestScore = s;
            best = w;
        }
    }
    return best;
}

}  // namespace

int LevelSelectScene::levelOf(const Widget* w) const {
    if (!w)
        return 0;
    const LevelButton* b = findButton(w->getTag());
    return b && b->getButton() == w ? w->getTag() : 0;
}

Widget* LevelSelectScene::stoneOf(int n, const std::vector<Widget*>& candidates) const {
    if (n < 1 || n > _gameData->_topLevel)
        return nullptr;
    const LevelButton* b = findButton(n);
    Widget* w = b ? b->getButton() : nullptr;
    return contains(candidates, w) ? w : nullptr;
}

bool LevelSelectScene::stoneShown(const Widget* stone) const {
    const Rect box = FocusNavigator::worldBox(stone);
    return box.getMinY() >= 0 && box.getMaxY() <= kViewHeight - kHeaderBar;
}

void LevelSelectScene::showStone(Widget* stone) {
    const Rect box = FocusNavigator::worldBox(stone);
    const float below = kPitch;
    const float above = kPitch + kHeaderBar;
    _scrollView->scrollToShow(Rect(box.getMinX(), box.getMinY() - below, box.size.width,
                                   box.size.height + below + above));
}

Widget* LevelSelectScene::backToPath(Widget* from, KeyCode arrow,
                                     const std::vector<Widget*>& candidates) {
    Widget* back = stoneOf(_leftPathAt, candidates);
    if (!back || !stoneShown(back)) {
        std::vector<Widget*> shown;
        for (Widget* w : candidates)
            if (levelOf(w) > 0 && levelOf(w) <= _gameData->_topLevel && stoneShown(w))
                shown.push_back(w);
        back = nearestThatWay(FocusNavigator::centreOf(from), arrow, shown, true);
    }
    if (!back)
        return from;
    showStone(back);
    return back;
}

Widget* LevelSelectScene::routeFocus(Widget* from, KeyCode arrow,
                                     const std::vector<Widget*>& candidates) {
    std::vector<Widget*> headerBar, sides;
    for (Widget* w : candidates)
        if (_header && isUnder(w, _header))
            (inHeaderBar(w) ? headerBar : sides).push_back(w);

    if (const int n = levelOf(from)) {
        Widget* next = stoneOf(n + 1, candidates);
        Widget* previous = stoneOf(n - 1, candidates);
        Widget* to = nullptr;
        if (arrow == KeyCode::Up) {
            to = next;
            if (!to)
                to = nearestThatWay(FocusNavigator::centreOf(from), arrow, headerBar, true);
        } else if (arrow == KeyCode::Down) {
            to = previous;
        } else {
            // Along the path where it runs this way: the neighbour furthest that way.
            const Vec2 here = FocusNavigator::centreOf(from);
            float furthest = kSideways;
            for (Widget* w : {next, previous}) {  // a tie goes to the next level
                const float side = w ? (FocusNavigator::centreOf(w).x - here.x) * sign(arrow) : 0;
                if (side > furthest || (!to && side >= furthest)) {
                    furthest = side;
                    to = w;
                }
            }
            if (!to)
                to = nearestThatWay(here, arrow, sides, true);
        }
        if (!to)
            return from;
        if (levelOf(to))
            showStone(to);
        else
            _leftPathAt = n;
        return to;
    }
    if (!contains(headerBar, from) && !contains(sides, from))
        return nullptr;  // not the map's own: a dialog's control
    const float x = FocusNavigator::centreOf(from).x;
    const bool towardsPath = contains(headerBar, from)
                                 ? arrow == KeyCode::Down
                                 : (arrow == KeyCode::Right && x < kMiddleX) ||
                                       (arrow == KeyCode::Left && x >= kMiddleX);
    if (towardsPath)
        return backToPath(from, arrow, candidates);
    std::vector<Widget*> fixed = headerBar;
    fixed.insert(fixed.end(), sides.begin(), sides.end());
    fixed.erase(std::remove(fixed.begin(), fixed.end(), from), fixed.end());
    Widget* to = nearestThatWay(FocusNavigator::placeOf(from), arrow, fixed, false);
    return to ? to : from;
}

Widget* LevelSelectScene::firstFocus(const std::vector<Widget*>& candidates) {
    Widget* top = stoneOf(_gameData->_topLevel, candidates);
    if (top && stoneShown(top))
        return top;
    Widget* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Widget* w : candidates) {
        if (!levelOf(w) || !stoneOf(levelOf(w), candidates) || !stoneShown(w))
            continue;
        const float d = std::fabs(FocusNavigator::centreOf(w).y - kViewHeight / 2);
        if (d < bestDistance) {
            bestDistance = d;
            best = w;
        }
    }
    return best;
}
