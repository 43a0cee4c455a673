/*
 * Turns nodes of the map layout into numbered level stones and looping background animations. A
 * BgSegment wraps each stone in a LevelButton, and its refresh() hands out consecutive levels from
 * _firstLevel, in the order of the child nodes. Each LevelButton then picks the parts to show by
 * comparing its level with the player's top level and stars. The size and position getters give
 * the map code scaled values for stacking segments and finding stones.
 */
#include "game/scenes/LevelSelectSegments.h"

#include <cstdio>

#include "engine/layout/Timeline.h"
#include "engine/ui/Button.h"
#include "game/dialogs/DialogUi.h"
#include "game/level/LevelManager.h"
#include "game/scenes/LevelSelectParts.h"
#include "game/scenes/ScaledLayer.h"
#include "game/scenes/Util.h"
#include "game/services/GameData.h"

using namespace engine;
using levelselect::show;

// ---- LevelButton ---------------------------------------------------------------------------

LevelButton::LevelButton(Node* node) {
    // Each lookup may yield null when the layout lacks the part, so the methods below test before
    // use.
    _button = dynamic_cast<Button*>(pro::ui::find(node, "button"));
    _label = pro::ui::find(node, "label");
    _silver = pro::ui::find(node, "img_silver");
    _blue = pro::ui::find(node, "img_blue");
    _gold = pro::ui::find(node, "img_gold");
    _current = pro::ui::find(node, "img_current");
    _bg3star = pro::ui::find(node, "bg_3star");
    for (int i = 0; i < 3; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "star%d", i + 1);
        _stars[i] = pro::ui::find(node, name);
    }
    // The button's parent is what setLevel() hides and what positions are taken from; without a
    // button, the given node takes its place.
    _node = _button && _button->getParent() ? _button->getParent() : node;
    if (_button)
        _baseScale = _button->getScaleX();
}

// Works on the current scales, so calls add up: 0.5 twice gives 0.25. Only the parts are scaled;
// their positions stay.
void LevelButton::setScale(float s) {
    Node* parts[] = {_button,  _label,   _silver,   _blue,     _gold,
                     _current, _bg3star, _stars[0], _stars[1], _stars[2]};
    for (Node* n : parts)
        if (n)
            n->setScale(n->getScaleX() * s, n->getScaleY() * s);
    if (_button)
        _baseScale = _button->getScaleX();
}

void LevelButton::setListener(const std::function<void(Ref*)>& listener) {
    if (_button)
        _button->addClickEventListener(listener);
}

void LevelButton::setLevel(int n) {
    // Tagged before the range check, so hidden buttons carry their number too.
    if (_button)
        _button->setTag(n);
    if (n < 1 || n > pro::LevelManager::getInstance()->getLevelCount()) {
        _node->setVisible(false);
        return;
    }
    _node->setVisible(true);
    pro::ui::setText(_label, pro::Util::getString(n));
    GameData* data = GameData::getInstance();
    const int top = data->_topLevel;
    const int stars = data->getLevelStar(n);
    // Passed levels show blue (gold with three stars) and their stars, the current level
    // its own stone (blue in a layout without one), locked levels silver.
    show(_silver, n > top);
    // With top level 9, level 7 shows blue for two stars and gold for three.
    show(_blue, (n < top && stars < 3) || (n == top && !_current));
    show(_gold, n < top && stars >= 3);
    show(_current, n == top);
    show(_bg3star, n < top);
    for (int i = 0; i < 3; ++i)
        show(_stars[i], n < top && i < stars);
    pro::ui::setEnabled(_button, n <= top);
}

// ---- BgSegment -----------------------------------------------------------------------------

BgSegment::BgSegment(int idx, Node* segmentNode, const std::function<void(Ref*)>& listener)
    : index(idx), node(segmentNode) {
    // Two layout shapes are supported. Stones inside a "level" node are corrected for the screen's
    // shape and scaled by the segment's own factor; without that node, each direct child is taken
    // as a stone as it is.
    if (Node* level = node->getChildByName("level")) {
        for (Node* child : level->getChildren()) {
            pro::ScaledLayer::adjustNodeScale(child, pro::ScaleMode::Fit);
            auto* b = new LevelButton(child);
            b->setScale(node->getScaleX());
            _buttons.add(b);
        }
    } else {
        for (Node* child : node->getChildren())
            _buttons.add(new LevelButton(child));
    }
    for (LevelButton* b : _buttons)
        b->setListener(listener);
    if (Node* ani = node->getChildByName("ani")) {
        for (Node* a : ani->getChildren()) {
            Animation record;
            record.node = a;
            // The timeline is found among the node's actions under the node's own tag.
            record.timeline = dynamic_cast<Timeline*>(a->getActionByTag(a->getTag()));
            // A node drops its reference to an action that has stopped, while refresh() needs the
            // timeline again to restart it. The destructor releases it.
            if (record.timeline)
                record.timeline->retain();
            _animations.add(record);
        }
    }
}

BgSegment::~BgSegment() {
    for (LevelButton* b : _buttons)
        delete b;
    for (Animation& a : _animations)
        if (a.timeline)
            a.timeline->release();
}

void BgSegment::refresh(bool force) {
    // Zero means no level has been assigned yet. Unchanged numbers are skipped; force is for when
    // stars or the top level changed but the numbering did not.
    if (_firstLevel > 0 && (_firstLevel != _shownFirstLevel || force)) {
        for (int i = 0; i < _buttons.size(); ++i)
            _buttons[i]->setLevel(_firstLevel + i);
        _shownFirstLevel = _firstLevel;
    }
    for (Animation& a : _animations) {
        // Only an idle node is restarted, so a running timeline is not added a second time.
        if (a.timeline && a.node->getNumberOfRunningActions() == 0) {
            a.timeline->gotoFrameAndPlay(0, true);
            a.node->runAction(a.timeline);
        }
    }
}

float BgSegment::getHeight() const {
    return node->getContentSize().height * node->getScaleY();
}

namespace {
// The stone's position in the segment's own space (the stones may sit in a "level" node).
Vec2 stonePosition(const BgSegment& s, int i) {
    // Adds up the positions of the nodes between the stone and the segment, leaving out the
    // segment's own. The sum is unscaled, and the two getters below apply the segment's scale.
    Node* n = s._buttons[i]->getNode();
    Vec2 p = n->getPosition();
    for (Node* up = n->getParent(); up && up != s.node; up = up->getParent())
        p = p + up->getPosition();
    return p;
}
}  // namespace

float BgSegment::getButtonPosX(int i) const {
    // An index out of range gives 0, including the -1 that results for a segment without buttons.
    if (i < 0 || i >= _buttons.size())
        return 0.0f;
    return stonePosition(*this, i).x * node->getScaleX();
}

float BgSegment::getButtonPosY(int i) const {
    if (i < 0 || i >= _buttons.size())
        return 0.0f;
    return stonePosition(*this, i).y * node->getScaleY();
}
