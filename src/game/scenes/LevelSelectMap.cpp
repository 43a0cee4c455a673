// The map's segments: building them, level positions, scrolling and recycling.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "game/dialogs/DialogUi.h"
#include "game/scenes/LevelSelectParts.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/scenes/Util.h"

using namespace engine;
using namespace levelselect;

// Moves the layout's segments into the scroll view's inner container, stacked upwards from the top
// of seg0, and adds up their heights and buttons. Whenever it returns false, _segments is empty,
// which the position methods test for.
bool LevelSelectScene::buildSegments() {
    _segmentsRoot = LayoutLoader::createNode(kSegmentsLayout);
    if (!_segmentsRoot)
        return false;
    Node* inner = _scrollView->getInnerContainer();
    if (Node* seg0 = pro::ui::find(_segmentsRoot, "seg0")) {
        _baseHeight = seg0->getContentSize().height * seg0->getScaleY();
        pro::Util::changeParent(seg0, inner);
        seg0->setPosition(360.0f, _baseHeight / 2);
    }
    auto listener = [this](Ref* sender) { onSelectLevel(sender); };
    // y is the lower edge of the next segment, while node positions are centres: with a base of
    // 1000 and a first segment 1200 high, that segment's centre is at 1600 and the next one starts
    // at 2200.
    float y = _baseHeight;
    int levels = 0;
    for (int i = 1; i <= 5; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "seg%d", i);
        Node* n = pro::ui::find(_segmentsRoot, name);
        // A missing segment is left out of the stack and of both sums, so the others close up
        // without a gap in height or in level numbers.
        if (!n) {
            logf(LogLevel::Error, kTag, "%s: no %s", kSegmentsLayout, name);
            continue;
        }
        auto* segment = new BgSegment(i - 1, n, listener);
        // If the first two segments hold 5 and 6 buttons, they start at levels 1 and 6 and the
        // third starts at 12.
        segment->_firstLevel = levels + 1;
        const float h = segment->getHeight();
        pro::Util::changeParent(n, inner);
        n->setPosition(360.0f, y + h / 2);
        y += h;
        levels += segment->getButtonCount();
        _cycleHeight += h;
        _segments.add(segment);
    }
    _cycleLevels = levels;

    if (Node* lock = pro::ui::find(_segmentsRoot, "maplock")) {
        _mapLock = dynamic_cast<Sprite*>(lock);
        pro::Util::changeParent(lock, inner);
        lock->setLocalZOrder(kLockZ);
    }
    // A map needs buttons to count with.
    if (_cycleLevels <= 0 || _cycleHeight <= 0.0f) {
        for (BgSegment* s : _segments)
            delete s;
        _segments.removeAll();
        return false;
    }
    return true;
}

// ---- positions -----------------------------------------------------------------------------

float LevelSelectScene::getOffsetForLevel(int level, int* segment) {
    if (_segments.empty() || _cycleLevels <= 0)
        return 0.0f;
    // The result is measured from the top of seg0, so gotoLevel() and refresh() add _baseHeight.
    // Whole cycles are counted first and the rest is found by walking: with 25 levels in a cycle,
    // level 53 gives two cycle heights and r = 3.
    float y = float(level / _cycleLevels) * _cycleHeight;
    int r = level % _cycleLevels;
    // The last level of a cycle divides evenly, so y already stands at that cycle's upper end:
    // level 50 with 25 per cycle gives two full cycle heights. The result steps back down by the
    // distance from the last button to the upper edge of its segment.
    if (r == 0) {
        int pos = _segments.find([](BgSegment* s) { return s->index == 4; });
        if (pos < 0)
            pos = _segments.size() - 1;
        BgSegment* last = _segments[pos];
        if (segment)
            *segment = pos;
        return y - (last->getHeight() - last->getButtonPosY(last->getButtonCount() - 1));
    }
    // Recycling rotates the list, so the walk looks up the segment with index 0 wherever it now
    // stands and wraps round at the end.
    int pos = std::max(0, _segments.find([](BgSegment* s) { return s->index == 0; }));
    for (int guard = 0; guard < _segments.size(); ++guard) {
        BgSegment* s = _segments[pos];
        // With 5 buttons per segment and r = 7, the first segment is passed, r becomes 2, and
        // button 1 of the second segment gives the height.
        if (s->getButtonCount() < r) {
            y += s->getHeight();
            r -= s->getButtonCount();
            pos = (pos + 1) % _segments.size();
        } else {
            y += s->getButtonPosY(r - 1);
            if (segment)
                *segment = pos;
            break;
        }
    }
    return y;
}

Vec2 LevelSelectScene::getPositionForLevel(int level, int* segment) {
    if (_segments.empty() || _cycleLevels <= 0)
        return Vec2::ZERO;
    // Follows the same path as getOffsetForLevel() but also takes the button's x and cuts segment
    // and button heights to whole units, so the two results can differ by fractions.
    float y = float(level / _cycleLevels) * _cycleHeight;
    int r = level % _cycleLevels;
    if (r == 0) {
        int pos = _segments.find([](BgSegment* s) { return s->index == 4; });
        if (pos < 0)
            pos = _segments.size() - 1;
        BgSegment* last = _segments[pos];
        if (segment)
            *segment = pos;
        const int n = last->getButtonCount() - 1;
        return Vec2(last->getButtonPosX(n),
                    y - (std::trunc(last->getHeight()) - std::trunc(last->getButtonPosY(n))));
    }
    int pos = std::max(0, _segments.find([](BgSegment* s) { return s->index == 0; }));
    for (int guard = 0; guard < _segments.size(); ++guard) {
        BgSegment* s = _segments[pos];
        if (s->getButtonCount() < r) {
            y += std::trunc(s->getHeight());
            r -= s->getButtonCount();
            pos = (pos + 1) % _segments.size();
        } else {
            if (segment)
                *segment = pos;
            return Vec2(s->getButtonPosX(r - 1), y + std::trunc(s->getButtonPosY(r - 1)));
        }
    }
    return Vec2(0.0f, y);
}

float LevelSelectScene::contentHeight() const {
    return _scrollView->getInnerContainerSize().height;
}

void LevelSelectScene::moveHeaderTo(int level, bool animated) {
    const Vec2 p = getPositionForLevel(level, nullptr) + Vec2(0.0f, _baseHeight + 38.0f);
    // A bob still running would go on adding its own offsets to the new movement.
    _indicator->stopAllActions();
    // Each call makes a fresh action. Up 5 and down 5 cancel out, so endless repetition does not
    // drift.
    auto bob = [] {
        return RepeatForever::create(
            Sequence::create(EaseSineInOut::create(MoveBy::create(0.8f, Vec2(0.0f, 5.0f))),
                             EaseSineInOut::create(MoveBy::create(0.8f, Vec2(0.0f, -5.0f)))));
    };
    if (!animated) {
        _indicator->setPosition(p);
        _indicator->runAction(bob());
        return;
    }
    // The bob is relative, so it starts only after the absolute move has ended. That callback runs
    // after this method has returned, which is why indicator and bob are captured by value.
    Sprite* indicator = _indicator;
    _indicator->runAction(
        Sequence::create(MoveTo::create(1.0f, p), DelayTime::create(0.1f),
                         CallFunc::create([indicator, bob] { indicator->runAction(bob()); })));
}

void LevelSelectScene::gotoLevel(int level) {
    const float c = contentHeight();
    // y is the lower edge of the view in map units. The level ends up a third of the way up the
    // 1280-unit view unless a clamp holds the view at one end of the map.
    float y = getOffsetForLevel(level, nullptr) + _baseHeight - kLowerThird;
    if (y < 0.0f)
        y = 0.0f;
    if (y > c - kViewHeight)
        y = c - kViewHeight;
    // A far jump moves the whole stack by whole cycles first; scrolling does the rest.
    const float below = y - stackBottom();
    // With a cycle 5000 high, the stack's bottom at 1000 and y at 17000, below is 16000 and k is
    // 3, so the bottom rises to 16000. Level numbers must move by the same k cycles; segments not
    // recycled afterwards show them at their next refresh().
    if (below > _cycleHeight && _cycleHeight > 0.0f) {
        const int k = int(below / _cycleHeight);
        for (BgSegment* seg : _segments) {
            seg->node->setPositionY(seg->node->getPositionY() + float(k) * _cycleHeight);
            seg->_firstLevel += k * _cycleLevels;
        }
    }
    _scrollView->setContentOffset(Vec2(0.0f, -y), false);
    // Also when the offset did not change (the view then reports no scroll).
    recycleSegments(y, _scrollView->getViewSize().height);
}

void LevelSelectScene::scrollViewDidScroll(ScrollView* view) {
    if (_segments.empty())
        return;
    const Vec2 offset = view->getContentOffset();
    // Content offsets run opposite to map units: -300 puts the view's lower edge at 300. A
    // positive offset would show space under the map.
    if (offset.y > 0.0f) {
        view->setContentOffset(Vec2::ZERO, false);  // calls back here with the new offset
        return;
    }
    if (_mapLock) {
        // A fade still running would overwrite the opacity set below. Past the map's upper end the
        // cloud fades to 125; elsewhere it is opaque at once.
        _mapLock->stopAllActions();
        if (-offset.y > contentHeight() - view->getViewSize().height)
            _mapLock->runAction(FadeTo::create(0.3f, 125));
        else
            _mapLock->setOpacity(255);
    }
    recycleSegments(-offset.y, view->getViewSize().height);
}

float LevelSelectScene::stackBottom() const {
    // Relies on _segments being ordered from bottom to top, which both loops of recycleSegments()
    // preserve.
    const BgSegment* bottom = _segments[0];
    return bottom->node->getPositionY() - bottom->getHeight() / 2;
}

// The stack of segments always covers the view [y, y + h] with room to spare on both
// sides. A segment wholly below the view moves to the top while the stack ends less than
// `room` above the view; one wholly above the view moves to the bottom while the stack
// starts less than `room` below it (never below level 1). A stack taller than the view,
// its tallest segment and twice the room can always do both; the two bands do not
// overlap, so no segment moves back and forth.
void LevelSelectScene::recycleSegments(float y, float h) {
    const int n = _segments.size();
    float tallest = 0.0f;
    for (BgSegment* s : _segments)
        tallest = std::max(tallest, s->getHeight());
    // With a cycle 5000 high, a view of 1280 and a tallest segment of 1200, room is 1260.
    const float room = std::max(0.0f, (_cycleHeight - h - tallest) / 2);
    for (int guard = 0; guard < 4 * n; ++guard) {
        BgSegment* bottom = _segments[0];
        BgSegment* top = _segments[n - 1];
        // Segments lie edge to edge, so the stack's height is the cycle height in whatever order
        // they stand.
        const float stackTop = stackBottom() + _cycleHeight;
        if (stackTop >= y + h + room || stackBottom() + bottom->getHeight() > y)
            break;
        _segments.removeAt(0);
        _segments.add(bottom);
        bottom->node->setPositionY(top->node->getPositionY() + top->getHeight() / 2 +
                                   bottom->getHeight() / 2);
        // Numbering continues from the old top: if that starts at level 11 and has 5 buttons, the
        // moved segment starts at 16.
        bottom->_firstLevel =
            (top->_firstLevel != 0 ? top->_firstLevel + top->getButtonCount() - 1 : 0) + 1;
        bottom->refresh(false);
    }
    for (int guard = 0; guard < 4 * n; ++guard) {
        BgSegment* bottom = _segments[0];
        BgSegment* top = _segments[n - 1];
        const float topBottom = top->node->getPositionY() - top->getHeight() / 2;
        if (stackBottom() <= y - room || topBottom < y + h || bottom->_firstLevel == 1)
            break;
        // Shifting from the upper end down copies each entry before it is overwritten and frees
        // slot 0 for the segment going underneath.
        for (int i = n - 1; i > 0; --i)
            _segments[i] = _segments[i - 1];
        _segments[0] = top;
        top->node->setPositionY(bottom->node->getPositionY() - bottom->getHeight() / 2 -
                                top->getHeight() / 2);
        // The reverse step: below a segment starting at 16, one with 5 buttons starts at 11.
        top->_firstLevel = bottom->_firstLevel - top->getButtonCount();
        top->refresh(false);
    }
}

LevelButton* LevelSelectScene::findButton(int n) const {
    for (BgSegment* s : _segments)
        for (LevelButton* b : s->_buttons)
            if (b->getButton() && b->getButton()->getTag() == n && b->getNode()->isVisible())
                return b;
    return nullptr;
}
