/*
 * Builds the daily bonus popup from layout files and runs its claim cycle. init creates the seven
 * tiles and drops a streak that has lapsed; update then compares the clock with _lastClaimTime to
 * run the countdown and open the claim button. A press goes through onCollectBtnClicked, which
 * advances the streak in GameData, records the claim time, pays through grantRewards and schedules
 * a delayed refresh. Tiles are plain data holders: refresh fills in their public fields, and their
 * updateState pushes those on to the reward icons and labels.
 */
#include "game/dialogs/DailyBonusDialog.h"

#include <cstdio>
#include <new>

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "engine/platform/Clock.h"
#include "game/dialogs/DialogUi.h"
#include "game/foundation/Enums.h"
#include "game/scenes/ScaledLayer.h"
#include "game/services/GameData.h"
#include "game/services/Localization.h"

// One row per day, two {kind, count} pairs in a row. Day 1 pays one of booster 0 and 50 coins; day
// 5 pays two each of boosters 1 and 2.
const DailyBonusDialog::Reward DailyBonusDialog::kRewards[kDays][2] = {
    {{1, 1}, {0, 50}}, {{2, 1}, {0, 60}}, {{3, 1}, {0, 70}},  {{4, 1}, {0, 80}},
    {{2, 2}, {3, 2}},  {{3, 2}, {4, 2}},  {{4, 3}, {0, 100}},
};

namespace {

// Puts `node` where `placeholder` stands (same parent, position and scale) and removes
// the placeholder.
void replacePlaceholder(engine::Node* placeholder, engine::Node* node) {
    // The placeholder must have a parent. It is read first and removed last, because removal may
    // release it.
    engine::Node* parent = placeholder->getParent();
    node->setPosition(placeholder->getPosition());
    node->setScale(placeholder->getScaleX(), placeholder->getScaleY());
    parent->addChild(node, placeholder->getLocalZOrder());
    placeholder->removeFromParent();
}

}  // namespace

// ---- BonusNode ------------------------------------------------------------------------

BonusNode* BonusNode::create() {
    auto* node = new (std::nothrow) BonusNode();
    return pro::ui::adopt(node, node && node->init());
}

bool BonusNode::init() {
    pro::DialogLayout layout = pro::ui::loadLayout("scene/DailyBonusNode.csb");
    if (!layout.root)
        return false;
    addChild(layout.root);
    _centerSprite = pro::ui::find(layout.root, "centerSprite");
    _countLabel = pro::ui::find(layout.root, "count");
    return true;
}

void BonusNode::updateState() {
    // A kind outside 0..4 falls back to the coin icon, which keeps the index inside the names used
    // here.
    const int k = kind >= 0 && kind < 5 ? kind : 0;
    pro::ui::setFrame(_centerSprite, bnSpriteNames[k]);
    if (_centerSprite)
        _centerSprite->setScale(0.4f);
    char text[48];
    std::snprintf(text, sizeof text, "x %d", count);
    pro::ui::setText(_countLabel, text);
}

// ---- DailyBonusGroup ------------------------------------------------------------------

DailyBonusGroup* DailyBonusGroup::create() {
    auto* group = new (std::nothrow) DailyBonusGroup();
    return pro::ui::adopt(group, group && group->init());
}

bool DailyBonusGroup::init() {
    pro::DialogLayout layout = pro::ui::loadLayout("scene/DailyBonusGroup.csb");
    if (!layout.root)
        return false;
    addChild(layout.root);
    dayLblBack = pro::ui::find(layout.root, "dayLblBack");
    dayLbl = pro::ui::find(layout.root, "dayLbl");
    dayCaption = pro::ui::find(layout.root, "dayCaption");
    if (dayCaption)
        dayCaption->setPositionX(0.0f);
    tick = pro::ui::find(layout.root, "tick");
    lblTomorrow = pro::ui::find(layout.root, "lblTomorrow");
    if (tick)
        tick->setVisible(false);
    if (lblTomorrow)
        lblTomorrow->setVisible(false);
    // The layout names its slots "bonusItem1" and "bonusItem2". A missing slot leaves bonus[i]
    // null, which updateState skips, while an icon that cannot be built fails the whole tile.
    for (int i = 0; i < 2; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "bonusItem%d", i + 1);
        engine::Node* placeholder = pro::ui::find(layout.root, name);
        if (!placeholder)
            continue;
        bonus[i] = BonusNode::create();
        if (!bonus[i])
            return false;
        replacePlaceholder(placeholder, bonus[i]);
    }
    return true;
}

// Nothing on screen follows the public fields until this runs, so call it after changing them.
void DailyBonusGroup::updateState() {
    // One caption, "Day 1" or "第1天", in the place of the layout's word and number.
    pro::ui::setText(dayCaption, pro::Localization::getInstance()->format("daily_day_n", day));
    pro::ui::setText(dayLbl, "");
    pro::ui::setFrame(dayLblBack, claimedStyle ? "images/ui/level/UI_stage block in hole color.png"
                                               : "images/ui/level/UI_stage block in hole.png");
    if (bonus[0]) {
        bonus[0]->kind = kind1;
        bonus[0]->count = count1;
        bonus[0]->updateState();
    }
    if (bonus[1]) {
        bonus[1]->kind = kind2;
        bonus[1]->count = count2;
        bonus[1]->updateState();
    }
    if (tick)
        tick->setVisible(tickShown);
    if (lblTomorrow)
        lblTomorrow->setVisible(tomorrowShown);
}

// ---- DailyBonusDialog -----------------------------------------------------------------

DailyBonusDialog* DailyBonusDialog::create() {
    auto* dialog = new (std::nothrow) DailyBonusDialog();
    return pro::ui::adopt(dialog, dialog && dialog->init());
}

bool DailyBonusDialog::init() {
    initWithMask(true, engine::Color4B(0, 0, 0, 180));
    closeOnBackKey = true;  // it has a close button: back does the same
    pro::DialogLayout layout = pro::ui::loadLayout("scene/DailyBonusDlg.csb");
    if (!layout.root)
        return false;
    addRootChild(this, layout.root);
    engine::Node* root = layout.root;

    GameData* data = GameData::getInstance();
    _lastClaimTime = data->getLastDailyRewardTime();
    // The waiting time already has one day taken off, so this is true once more than two days have
    // passed since the stored midnight. After a claim on Monday, the streak survives through
    // Tuesday and is cleared on Wednesday. It must happen before refresh below, which draws the
    // tiles from the streak.
    if (getWaitingSeconds(static_cast<long>(engine::Clock::now()), _lastClaimTime) >
        GameData::kDaySeconds)
        data->clearSequenceDay();

    _closeButton = pro::ui::find(root, "btn_close");
    pro::ui::onClick(_closeButton, [this] { close(nullptr); });
    _claimButton = pro::ui::find(root, "btnClaim");
    pro::ui::setFirstFocus(_claimButton);
    // Starts disabled; update enables it once a claim is open.
    pro::ui::setEnabled(_claimButton, false);
    pro::ui::onClick(_claimButton, [this] { onCollectBtnClicked(); });
    _timeLabel = pro::ui::find(root, "time");
    _nextLabel = pro::ui::find(root, "lbl_next");

    // The layout's placeholders are named "1" to "7". A tile without one is still added to the
    // root, so _groups has no gaps when init succeeds.
    for (int d = 1; d <= kDays; ++d) {
        char name[48];
        std::snprintf(name, sizeof name, "%d", d);
        engine::Node* placeholder = pro::ui::find(root, name);
        DailyBonusGroup* group = DailyBonusGroup::create();
        if (!group)
            return false;
        _groups[d - 1] = group;
        if (placeholder)
            replacePlaceholder(placeholder, group);
        else
            root->addChild(group);
    }
    scheduleUpdate();
    // Run once by hand so that the button, countdown and caption are right before the first
    // scheduled update.
    update(0.0f);
    refresh(true);
    return true;
}

long DailyBonusDialog::getWaitingSeconds(long now, long lastClaimTime) {
    return now - lastClaimTime - GameData::kDaySeconds;
}

// Hours are not wrapped at 24: 3725 seconds read "01:02:05" and 90000 read "25:00:00".
std::string DailyBonusDialog::getCountdownText(long seconds) {
    if (seconds < 0)
        seconds = 0;
    char text[80];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

void DailyBonusDialog::update(float dt) {
    (void)dt;
    long waiting = getWaitingSeconds(static_cast<long>(engine::Clock::now()), _lastClaimTime);
    const bool claimable = waiting > 0;
    // The test is strict: at exactly 0 the countdown reads "00:00:00" and the button waits for the
    // next second. While a claim is open this enables the button on every update, so a claim has
    // to move _lastClaimTime forward for the button to stay disabled.
    if (waiting > 0) {
        pro::ui::setEnabled(_claimButton, true);
        waiting = 0;
    }
    pro::ui::setText(_timeLabel, getCountdownText(-waiting));
    // While a bonus waits, the caption says so instead of counting down to nothing.
    if (claimable != _showsClaimNow || !_captionSet) {
        _showsClaimNow = claimable;
        _captionSet = true;
        pro::ui::setText(_nextLabel, pro::Localization::getInstance()->getString(
                                         claimable ? "daily_claim_now" : "daily_next"));
        if (_timeLabel)
            _timeLabel->setVisible(!claimable);
    }
}

void DailyBonusDialog::refresh(bool markTomorrow) {
    // The count splits the tiles in three. With 3 claimed, days 1 to 3 are ticked, day 4 is the
    // next one and may carry the "tomorrow" label, and days 5 to 7 are plain. With 0 claimed, day
    // 1 is next and gets no label.
    const int claimed = GameData::getInstance()->getSequenceDayCount();
    for (int d = 1; d <= kDays; ++d) {
        DailyBonusGroup* group = _groups[d - 1];
        if (!group)
            continue;
        group->tickShown = false;
        group->tomorrowShown = false;
        group->updateState();
        group->day = d;
        group->kind1 = kRewards[d - 1][0].kind;
        group->count1 = kRewards[d - 1][0].count;
        group->kind2 = kRewards[d - 1][1].kind;
        group->count2 = kRewards[d - 1][1].count;
        if (d - 1 < claimed) {
            group->claimedStyle = true;
            group->tickShown = true;
        } else if (d - 1 == claimed) {
            group->claimedStyle = false;
            if (markTomorrow && d > 1)
                group->tomorrowShown = true;
        } else {
            group->claimedStyle = false;
        }
        group->updateState();
    }
}

void DailyBonusDialog::grantRewards(int day) {
    if (day < 1 || day > kDays)
        return;
    GameData* data = GameData::getInstance();
    for (const Reward& reward : kRewards[day - 1]) {
        // Kind 0 is coins, so booster kinds are shifted down by one: kind 3 pays BoosterType 2.
        if (reward.kind == 0)
            data->plusCoin(reward.count);
        else
            data->plusBoosterCount(static_cast<BoosterType>(reward.kind - 1), reward.count);
    }
}

void DailyBonusDialog::onCollectBtnClicked() {
    // Disabled first, so a second press cannot claim again.
    pro::ui::setEnabled(_claimButton, false);
    GameData* data = GameData::getInstance();
    data->increaseSequenceDay();
    // The claim is stored as the midnight that began today, not as the moment of the press. A
    // claim at 15:00 therefore leaves a countdown of nine hours, not twenty-four.
    _lastClaimTime = static_cast<long>(engine::Clock::localMidnight(engine::Clock::now()));
    data->setLastDailyRewardTime(_lastClaimTime);
    // This callback runs before the rewards are paid, so coin and booster totals read inside it
    // are still the old ones; onRefreshCallback comes after the payment.
    if (onClaimCallback)
        onClaimCallback(_lastClaimTime);
    // Read after the increase, so it is the number of the day just claimed. A count of 0 here is
    // taken as the cycle having wrapped after its last day, and day 7 is paid.
    const int streak = data->getSequenceDayCount();
    grantRewards(streak == 0 ? kDays : streak);
    // The action runs on the dialog itself, whose members the callback uses. The delay holds back
    // both the new ticks and onRefreshCallback.
    runAction(engine::Sequence::create(engine::DelayTime::create(kRefreshDelay),
                                       engine::CallFunc::create([this] {
                                           refresh(true);
                                           if (onRefreshCallback)
                                               onRefreshCallback();
                                       })));
}
