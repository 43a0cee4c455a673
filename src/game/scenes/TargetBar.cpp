/*
 * Finds the labels, stars and target slots in the top strip's layout and keeps them in step with
 * the level. initWithLevel must run first: it turns the level's score thresholds into segment
 * widths, swaps the meter's background for a radial timer and fills in the starting values. After
 * that the update methods push single values into the nodes. Parts the layout lacks stay null and
 * are passed over, so an incomplete strip still works for the rest.
 */
#include "game/scenes/TargetBar.h"

#include <cstdio>

#include "engine/layout/LayoutLoader.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "game/dialogs/DialogUi.h"
#include "game/foundation/TargetCode.h"
#include "game/level/Level.h"
#include "game/scenes/ScaledLayer.h"
#include "game/scenes/Util.h"
#include "game/services/SoundManager.h"

using namespace engine;

namespace {

// Accepting a null root lets lookups be chained: a missing parent gives missing children without a
// check at each step.
Node* child(Node* root, const char* name) {
    return root ? LayoutLoader::findChildRecursive(root, name) : nullptr;
}

constexpr pro::SoundManager::SoundEffect kStarSounds[3] = {
    pro::SoundManager::SoundEffect::Game_Star_1, pro::SoundManager::SoundEffect::Game_Star_2,
    pro::SoundManager::SoundEffect::Game_Star_3};

}  // namespace

bool TargetBar::initWithLevel(Level* level, Node* top) {
    _level = level;
    // The level's scores are running totals, while the meter needs the width of each segment.
    // Totals of 1000, 2500 and 4000 give steps of 1000, 1500 and 1500.
    _starSteps[0] = level->scores[0];
    _starSteps[1] = level->scores[1] - level->scores[0];
    _starSteps[2] = level->scores[2] - level->scores[1];
    _starsShown = 0;

    Node* meter = child(top, "tab_meter");
    _moveLabel = child(meter, "move");
    Node* prog = child(meter, "prog");
    if (auto* bg = dynamic_cast<Sprite*>(child(prog, "bg"))) {
        // The timer takes over the background's picture, place and scale. All of them are read
        // before the background is removed, because removal may destroy it.
        Sprite* fill = Sprite::createWithSpriteFrame(bg->getSpriteFrame());
        _starMeter = ProgressTimer::create(fill);
        _starMeter->setMidpoint(Vec2(0.5f, 0.5f));
        _starMeter->setReverseDirection(true);
        _starMeter->setPosition(bg->getPosition());
        _starMeter->setScale(bg->getScaleX(), bg->getScaleY());
        prog->addChild(_starMeter);
        bg->removeFromParent();
        _starMeter->setPercentage(0.0f);
    }
    for (int i = 0; i < 3; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "star%d", i + 1);
        _stars[i] = meter ? meter->getChildByName(name) : nullptr;
        if (_stars[i])
            _stars[i]->setVisible(false);
    }
    // The children are corrected one by one, not the meter itself, so their positions still follow
    // the stretched screen while their pictures keep their shape.
    if (meter)
        for (Node* n : meter->getChildren())
            pro::ScaledLayer::adjustNodeScale(n, pro::ScaleMode::Fit);

    for (int t = 0; t < 2; ++t) {
        char name[24];
        std::snprintf(name, sizeof name, "target%d", t + 1);
        Node* target = child(top, name);
        if (!target)
            continue;
        _targetIcons[t] = dynamic_cast<Sprite*>(child(target, "icon"));
        _targetCounts[t] = child(target, "count");
        _targetChecks[t] = child(target, "check");
        // A slot the level does not use is hidden whole; its icon keeps the layout's picture and
        // no position is written to the level.
        if (t >= level->targetCount) {
            target->setVisible(false);
            continue;
        }
        const LevelTarget& goal = level->targets[t];
        if (Sprite* icon = _targetIcons[t]) {
            const Size before = icon->getContentSize();
            const int code = goal.code;
            // The range test protects the table lookup. For a code outside it the layout's own
            // picture and scale stay.
            if (code > 0 && code < kTargetCodeCount &&
                icon->setSpriteFrame(gInGameTargetSpriteFrameNames[code])) {
                // The new picture is scaled to fill the old one's size: going from 80 to 100
                // points wide at scale 1 gives 0.8. The size test avoids dividing by zero.
                const Size after = icon->getContentSize();
                if (after.width > 0 && after.height > 0)
                    icon->setScale(icon->getScaleX() * before.width / after.width,
                                   icon->getScaleY() * before.height / after.height);
            }
            const Vec2 p = icon->getParent()
                               ? icon->getParent()->convertToWorldSpace(icon->getPosition())
                               : icon->getPosition();
            level->targetIconPositions[t] = {p.x, p.y};
        }
        pro::ui::setText(_targetCounts[t], pro::Util::getString(goal.remaining));
        if (_targetChecks[t])
            _targetChecks[t]->setVisible(false);
        for (Node* n : target->getChildren())
            pro::ScaledLayer::adjustNodeScale(n, pro::ScaleMode::Fit);
    }
    _scoreLabel = child(top, "score");
    pro::ui::setText(_scoreLabel, "0");
    updateMove();
    return true;
}

void TargetBar::updateMoveTime() {
    updateMove();
}

void TargetBar::updateMove() {
    if (_level)
        pro::ui::setText(_moveLabel, pro::Util::getString(_level->remainMove));
}

// Being met is one-way: the count is hidden here and no later call shows it again.
void TargetBar::updateTarget(int index, int remaining) {
    if (index < 0 || index > 1)
        return;
    if (remaining >= 1) {
        pro::ui::setText(_targetCounts[index], pro::Util::getString(remaining));
        return;
    }
    if (_targetCounts[index])
        _targetCounts[index]->setVisible(false);
    if (_targetChecks[index])
        _targetChecks[index]->setVisible(true);
}

// Walks the segments, taking each full one off the score. With steps of 1000, 1500 and 1500, a
// score of 1750 fills the first (55) and half of the second (7.5), so the meter shows 62.5.
void TargetBar::updateScore(int score) {
    pro::ui::setText(_scoreLabel, pro::Util::getCommaString(score, ","));
    float s = float(score);
    float p = 0.0f;
    bool passedAll = true;
    for (int i = 0; i < 3; ++i) {
        const float span = float(_starSteps[i]);
        // Equality stays in the segment: at exactly 1000 the meter reads 55 without a star, and
        // 1001 brings it. The inner test avoids dividing by an empty span.
        if (s <= span) {
            if (span > 0.0f)
                p += s * kSegmentWeights[i] / span;
            passedAll = false;
            break;
        }
        // Comparing with the count of stars shown plays each sound once, however often the score
        // changes. A jump over several thresholds awards all of those stars in one call.
        if (i == _starsShown) {
            pro::SoundManager::playEffectSound(kStarSounds[i]);
            if (_stars[i])
                _stars[i]->setVisible(true);
            ++_starsShown;
        }
        p += kSegmentWeights[i];
        s -= span;
    }
    // The overflow is measured by the third step's width. In the same example 4750 gives 85 + 7.5
    // = 92.5, and 5500 reaches 100.
    if (passedAll && s > 0.0f && _starSteps[2] > 0)
        p += s * kOverflowWeight / float(_starSteps[2]);
    if (_starMeter)
        _starMeter->setPercentage(p);
}

float TargetBar::getMeterPercent() const {
    return _starMeter ? _starMeter->getPercentage() : 0.0f;
}
