// The daily bonus: a seven-day cycle of rewards for a streak of daily visits.
//
// DailyBonusDialog shows the seven days as DailyBonusGroup tiles (each with two BonusNode
// reward icons), counts down to the next claim and pays the day's two rewards when
// "btnClaim" is pressed. A claim opens at the local midnight after the last claim and stays
// open for a day; a later visit starts the streak again at day 1. While a claim is open the
// caption reads "Claim now!" instead of a countdown. The back key closes it, as its close
// button does. The streak counter and the last claim time are player data (GameData). The level map
// learns of a claim through onClaimCallback (the new last claim time) and, 0.4 s later,
// onRefreshCallback.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "game/dialogs/Popup.h"

// One reward icon: kind 0 coins, kinds 1..4 the boosters 0..3; "x count" under it.
class BonusNode : public engine::Node {
public:
    static BonusNode* create();
    bool init() override;
    void updateState();

    int kind = 0;
    int count = 1;

protected:
    BonusNode() = default;
    engine::Node* _centerSprite = nullptr;
    engine::Node* _countLabel = nullptr;
};

// One day's tile.
class DailyBonusGroup : public engine::Node {
public:
    static DailyBonusGroup* create();
    bool init() override;
    void updateState();

    engine::Node* dayLblBack = nullptr;
    engine::Node* dayCaption = nullptr;  // "Day 1": the whole caption, centred
    engine::Node* dayLbl = nullptr;
    engine::Node* tick = nullptr;
    engine::Node* lblTomorrow = nullptr;
    BonusNode* bonus[2] = {};
    int kind1 = 0;
    int kind2 = 0;
    int count1 = 1;
    int count2 = 1;
    int day = 0;
    bool claimedStyle = false;
    bool tickShown = false;
    bool tomorrowShown = false;

protected:
    DailyBonusGroup() = default;
};

class DailyBonusDialog : public pro::Popup {
public:
    static constexpr int kDays = 7;
    struct Reward {
        int kind;
        int count;
    };
    static const Reward kRewards[kDays][2];
    static constexpr float kRefreshDelay = 0.4f;

    static DailyBonusDialog* create();
    bool init() override;

    // Redraws the seven tiles from the streak; with markTomorrow the next day to claim (from
    // day 2 on) shows "lblTomorrow".
    void refresh(bool markTomorrow);
    void onCollectBtnClicked();
    void update(float dt) override;

    // Pays day `day` (1..7) into the player data.
    static void grantRewards(int day);
    // Seconds since the claim opened (negative while waiting), from the last claim time.
    static long getWaitingSeconds(long now, long lastClaimTime);
    // "%02d:%02d:%02d" of a number of seconds (0 and below read "00:00:00").
    static std::string getCountdownText(long seconds);

    DailyBonusGroup* getGroup(int index) const { return _groups[index]; }
    long getLastClaimTime() const { return _lastClaimTime; }

    std::function<void(long)> onClaimCallback;  // the new last claim time, for the map's copy
    std::function<void()> onRefreshCallback;    // the map redraws its header and buttons

protected:
    DailyBonusDialog() = default;

    DailyBonusGroup* _groups[kDays] = {};
    engine::Node* _claimButton = nullptr;
    engine::Node* _closeButton = nullptr;
    engine::Node* _timeLabel = nullptr;
    engine::Node* _nextLabel = nullptr;  // "Next bonus in", or "Claim now!" while one waits
    long _lastClaimTime = 0;
    bool _showsClaimNow = false;
    bool _captionSet = false;
};
