// ShopDialog: where coins are spent and earned.
//
// Tab 0 sells hours of infinite hearts, tab 1 pays coins for watching advertisements (a
// rewarded video, paid when the host reports the reward, and an interstitial, paid at
// once), each item cooling down for 15 minutes after a click, and tab 2 sells packs of
// three boosters. A purchase the player cannot afford says "Not enough coins!" for a moment
// and switches to tab 1. While the host has no advertisement to offer (and none is cooling
// down), tab 1 shows no advert items and points to the daily bonus instead. The click times
// of the advertisement items are kept in the settings store ("Ad0", "Ad1"), so a cool-down
// survives closing the shop and restarting the game.
//
// _instance is the open shop (null when none); while it is set the host's shop video reward
// is routed here. Opened with setTab() between the factory and show():
//   if (auto* shop = ShopDialog::create()) { shop->setTab(ShopDialog::TAB_COIN); shop->show(map, 3,
//   nullptr); }
#pragma once

#include <string>

#include "game/dialogs/Popup.h"
#include "game/services/Localization.h"

class ShopDialog : public pro::Popup, public pro::ILocalized {
public:
    enum TAB : int { TAB_ENERGY = 0, TAB_COIN = 1, TAB_BOOSTER = 2 };
    static constexpr int kTabCount = 3;

    // The catalogue.
    static constexpr int kHeartItems = 3;
    static constexpr int kHeartHours[kHeartItems] = {1, 2, 3};
    static constexpr int kHeartPrices[kHeartItems] = {350, 400, 450};
    static constexpr int kAdItems = 2;
    static constexpr int kAdRewards[kAdItems] = {50, 10};  // item 0 video, item 1 interstitial
    static constexpr int kAdCooldownSeconds = 900;
    static constexpr int kBoosterItems = 5;
    static constexpr int kBoosterPrices[kBoosterItems] = {150, 240, 300, 450, 300};
    static constexpr int kBoosterPack = 3;
    static constexpr int kVideoTag = 1;

    enum class BuyResult { Ignored, NeedCoins, Bought };

    static ShopDialog* create();
    bool init() override;
    ~ShopDialog() override;

    void setTab(TAB tab);
    // Switches with the button sound; nothing when `tab` is already current.
    void changeTab(TAB tab);
    TAB getTab() const { return _tab; }

    // Hearts item 1..3 of tab 0: buys and closes, or switches to tab 1 when short.
    void buyHearts(int item);
    // Booster item 1..5 of tab 2: buys (the shop stays open), or switches to tab 1.
    void buyBooster(int item);
    // The purchases themselves, on the player data only.
    static BuyResult purchaseHearts(int item);
    static BuyResult purchaseBooster(int item);

    // Advertisement items 0 (video) and 1 (interstitial).
    static int getAdsNextAvailableTime(int item);  // the stored click time, 0 when none
    static void setAdsClickTime(int item);         // now, flushed at once
    // "%02d:%02d" of a positive number of seconds.
    static std::string getCountdownText(int seconds);
    void onBuy(int item);
    void checkButtonState(engine::Node* button, int item);
    void updateAdsTime(float dt);
    // The host paid a shop video: 50 coins.
    void onRewardedVideoFinish();

    void onLanguageChanged() override {}
    // Shows "Not enough coins!" for a moment.
    void showNotEnoughCoins();
    static constexpr float kNoticeSeconds = 1.6f;

    static ShopDialog* _instance;

protected:
    ShopDialog() = default;
    // The open out-of-moves dialog shows the new total with its thousands groups.
    static void refreshOutOfMovesCoins();

    engine::Node* _tabs[kTabCount] = {};
    engine::Node* _views[kTabCount] = {};
    TAB _tab = TAB_ENERGY;
    // Tab 1 offers its advert items, or the daily bonus when the host has none to offer.
    void showAdvertItems(bool shown);

    engine::Node* _adCostLabels[kAdItems] = {};
    int _adClickTimes[kAdItems] = {};
    engine::Node* _adItems[kAdItems] = {};
    engine::Node* _coinHint = nullptr;
    engine::Node* _noAdverts = nullptr;  // shown in the advert items' place
    engine::Node* _notice = nullptr;
};
