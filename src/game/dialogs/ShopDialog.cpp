/*
 * Runs the shop: a tab of timed infinite hearts, one of coins earned through adverts, and one of
 * boosters. init() fills every item from the price and reward tables and binds its button; the
 * purchase methods check and charge GameData, and the buy methods turn their result into what the
 * player sees. Advert items follow a cool-down counted from a click time kept in UserDefault, and
 * a one-second tick redraws them. Video rewards come back through RewardRouting::shop to the open
 * instance, which also refreshes the out-of-moves dialog if there is one.
 */
#include "game/dialogs/ShopDialog.h"

#include <climits>
#include <cstdio>
#include <new>

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "engine/platform/Clock.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Widget.h"
#include "game/bridge/AdsControl.h"
#include "game/bridge/AdsController.h"
#include "game/bridge/GGBridge.h"
#include "game/dialogs/DialogUi.h"
#include "game/dialogs/OutofMovesDialog.h"
#include "game/scenes/ScaledLayer.h"
#include "game/scenes/Util.h"
#include "game/services/GameData.h"
#include "game/services/Localization.h"
#include "game/services/SoundManager.h"

ShopDialog* ShopDialog::_instance = nullptr;

namespace {

// The storage key of an advert's click time, counted from 0: item 0 is kept under "Ad0". Changing
// the format would forget cool-downs already saved.
std::string adKey(int item) {
    char key[48];
    std::snprintf(key, sizeof key, "Ad%d", item);
    return key;
}

// Layout names count from 1, so advert 0 is looked up as "item1". The same names recur in each
// view, which is why callers search inside one view.
std::string itemName(int item) {
    char name[48];
    std::snprintf(name, sizeof name, "item%d", item);
    return name;
}

}  // namespace

ShopDialog* ShopDialog::create() {
    auto* dialog = new (std::nothrow) ShopDialog();
    return pro::ui::adopt(dialog, dialog && dialog->init());
}

ShopDialog::~ShopDialog() {
    // Another shop may have registered itself since; only the current one clears the route.
    if (_instance == this) {
        _instance = nullptr;
        RewardRouting::shop = nullptr;
    }
}

bool ShopDialog::init() {
    initWithMask(true, engine::Color4B(0, 0, 0, 180));
    closeOnBackKey = true;
    pro::DialogLayout layout = pro::ui::loadLayout("scene/ShopDlg.csb");
    if (!layout.root)
        return false;
    addRootChild(this, layout.root);
    engine::Node* root = layout.root;
    _instance = this;
    RewardRouting::shop = [] {
        if (_instance)
            _instance->onRewardedVideoFinish();
    };

    // Sets the drawing order the tabs rely on: the background at -2, unselected tabs at -1 and the
    // selected tab at 1.
    if (engine::Node* bg = pro::ui::find(root, "bg"))
        bg->setLocalZOrder(-2);
    engine::Node* closeButton = pro::ui::find(root, "btn_close");
    pro::ui::bindClose(this, closeButton);
    // For the arrow keys the close button stands where the title stands, above the middle
    // tab: by its own place in the corner it was not "up" from the first tab.
    if (auto* close = dynamic_cast<engine::Widget*>(closeButton))
        close->setNavigationArea(pro::ui::find(root, "ribbon"));

    for (int i = 0; i < kTabCount; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "tab%d", i + 1);
        _tabs[i] = pro::ui::find(root, name);
        if (_tabs[i]) {
            _tabs[i]->setLocalZOrder(-1);
            pro::ui::onClick(pro::ui::find(_tabs[i], "button"), [this, i] {
                pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::Button);
                changeTab(static_cast<TAB>(i));
            });
        }
        std::snprintf(name, sizeof name, "view%d", i + 1);
        _views[i] = pro::ui::find(root, name);
    }

    for (int k = 1; k <= kHeartItems; ++k) {
        // Hearts and boosters are numbered from 1 here and in their purchase methods, while the
        // tables start at 0, hence the k - 1.
        engine::Node* item = pro::ui::find(_views[TAB_ENERGY], itemName(k));
        const int hours = kHeartHours[k - 1];
        pro::ui::setText(
            pro::ui::find(item, "label"),
            pro::Localization::getInstance()->formatPlural("shop_infinite_hours", hours));
        engine::Node* button = pro::ui::find(item, "button");
        pro::ui::onClickPulse(button, [this, k] { buyHearts(k); });
        pro::ui::setText(pro::ui::find(button, "cost"),
                         pro::Util::getCommaString(kHeartPrices[k - 1], ","));
    }

    _coinHint = pro::ui::find(_views[TAB_COIN], "hint");
    _noAdverts = pro::ui::find(_views[TAB_COIN], "no_ads");
    _notice = pro::ui::find(root, "lbl_notice");
    const int now = static_cast<int>(engine::Clock::now());
    for (int ad = 0; ad < kAdItems; ++ad) {
        engine::Node* item = pro::ui::find(_views[TAB_COIN], itemName(ad + 1));
        _adItems[ad] = item;
        pro::ui::setText(pro::ui::find(item, "label"),
                         pro::Util::getCommaString(kAdRewards[ad], ","));
        engine::Node* button = pro::ui::find(item, "button");
        pro::ui::onClick(button, [this, ad] { onBuy(ad); });
        _adCostLabels[ad] = pro::ui::find(button, "cost");
        // Read from storage, so a cool-down started in an earlier shop goes on in this one.
        _adClickTimes[ad] = getAdsNextAvailableTime(ad);
        // Seconds left of the cool-down: a click 40 seconds ago leaves the full length less 40. An
        // item never clicked has time 0, which gives a large negative number and so counts as
        // ready.
        const int remaining = _adClickTimes[ad] + kAdCooldownSeconds - now;
        if (remaining > 0 && remaining <= kAdCooldownSeconds) {
            pro::ui::setText(_adCostLabels[ad], getCountdownText(remaining));
            pro::ui::setEnabled(button, false);
        } else {
            checkButtonState(button, ad);
        }
    }
    // Draws the coin tab once now, as the scheduled tick first comes a second later.
    updateAdsTime(0.0f);
    schedule([this](float dt) { updateAdsTime(dt); }, 1.0f, "shop_ads_time");

    for (int k = 1; k <= kBoosterItems; ++k) {
        engine::Node* item = pro::ui::find(_views[TAB_BOOSTER], itemName(k));
        engine::Node* button = pro::ui::find(item, "button");
        pro::ui::setText(pro::ui::find(button, "cost"),
                         pro::Util::getCommaString(kBoosterPrices[k - 1], ","));
        pro::ui::onClickPulse(button, [this, k] { buyBooster(k); });
    }

    setTab(TAB_ENERGY);
    return true;
}

// Switches without a sound or a check for the current tab, so code can call it directly, as init()
// and the out-of-moves dialog do. Taps go through changeTab().
void ShopDialog::setTab(TAB tab) {
    for (int i = 0; i < kTabCount; ++i) {
        if (_tabs[i])
            _tabs[i]->setLocalZOrder(i == tab ? 1 : -1);
        if (_views[i])
            _views[i]->setVisible(i == tab);
    }
    _tab = tab;
    onLanguageChanged();
}

void ShopDialog::changeTab(TAB tab) {
    if (tab == _tab)
        return;
    pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::Button);
    setTab(tab);
}

// Takes a 1-based item and changes nothing unless it returns Bought. While infinite energy is
// running the purchase is ignored, so the player does not pay for a period that is already
// covered.
ShopDialog::BuyResult ShopDialog::purchaseHearts(int item) {
    if (item < 1 || item > kHeartItems)
        return BuyResult::Ignored;
    GameData* data = GameData::getInstance();
    if (data->isEnergyInfinite())
        return BuyResult::Ignored;
    const int price = kHeartPrices[item - 1];
    if (data->_coin < price)
        return BuyResult::NeedCoins;
    // The stored time is the end of the period, in seconds: an item of 2 hours sets it 7200
    // seconds ahead of now.
    data->setLastEnergyTime(static_cast<long>(engine::Clock::now()) +
                            kHeartHours[item - 1] * 3600L);
    data->plusEnergy(GameData::kInfiniteEnergy);
    data->plusCoin(-price);
    return BuyResult::Bought;
}

ShopDialog::BuyResult ShopDialog::purchaseBooster(int item) {
    if (item < 1 || item > kBoosterItems)
        return BuyResult::Ignored;
    GameData* data = GameData::getInstance();
    const int price = kBoosterPrices[item - 1];
    if (data->_coin < price)
        return BuyResult::NeedCoins;
    // Items follow the order of BoosterType: item 1 is the type with value 0. Reordering the enum
    // would sell a different booster under the same price.
    data->plusBoosterCount(static_cast<BoosterType>(item - 1), kBoosterPack);
    data->plusCoin(-price);
    return BuyResult::Bought;
}

// A purchase closes the shop, and too few coins lead to the coin tab with the notice showing. An
// ignored one leaves everything as it is.
void ShopDialog::buyHearts(int item) {
    switch (purchaseHearts(item)) {
        case BuyResult::NeedCoins:
            showNotEnoughCoins();
            setTab(TAB_COIN);
            break;
        case BuyResult::Bought:
            close(nullptr);
            break;
        case BuyResult::Ignored:
            break;
    }
}

void ShopDialog::buyBooster(int item) {
    // Unlike hearts, a bought booster keeps the shop open, so several packs can be bought in a
    // row.
    if (purchaseBooster(item) == BuyResult::NeedCoins) {
        showNotEnoughCoins();
        setTab(TAB_COIN);
    }
}

void ShopDialog::showNotEnoughCoins() {
    if (!_notice)
        return;
    // A notice still fading from an earlier call would otherwise go on to hide this one. The
    // opacity is reset because a finished fade leaves it at 0.
    _notice->stopAllActions();
    _notice->setVisible(true);
    _notice->setOpacity(255);
    _notice->runAction(engine::Sequence::create(engine::DelayTime::create(kNoticeSeconds),
                                                engine::FadeOut::create(0.3f),
                                                engine::Hide::create()));
}

// Shows either the advert items or the no_ads node, never both, and picks the hint text to match.
void ShopDialog::showAdvertItems(bool shown) {
    for (engine::Node* item : _adItems)
        if (item)
            item->setVisible(shown);
    if (_noAdverts)
        _noAdverts->setVisible(!shown);
    pro::ui::setText(_coinHint, pro::Localization::getInstance()->getString(
                                    shown ? "shop_coins_hint" : "shop_coins_daily"));
}

// Returns the time of the last click as stored, or 0 if there was none; callers add the cool-down
// themselves.
int ShopDialog::getAdsNextAvailableTime(int item) {
    return engine::UserDefault::getInstance()->getIntegerForKey(adKey(item), 0);
}

void ShopDialog::setAdsClickTime(int item) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(adKey(item), static_cast<int>(engine::Clock::now()));
    // Written out at once, so that quitting the game right after a click does not drop the
    // cool-down.
    store->flush();
}

std::string ShopDialog::getCountdownText(int seconds) {
    char text[48];
    // Minutes are not wrapped into hours: 125 seconds give "02:05" and 3725 give "62:05".
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

void ShopDialog::onBuy(int item) {
    if (item < 0 || item >= kAdItems)
        return;
    // The label's parent is the button itself; disabling it first keeps a second tap from starting
    // another advert.
    if (_adCostLabels[item])
        pro::ui::setEnabled(_adCostLabels[item]->getParent(), false);
    // The cool-down starts at the click, before the advert is requested, and the copy in memory is
    // read back so both hold the same time.
    setAdsClickTime(item);
    _adClickTimes[item] = getAdsNextAvailableTime(item);
    // Item 1 is the interstitial and pays its coins right here. The other branch only asks for a
    // video, whose coins arrive later in onRewardedVideoFinish().
    if (item == 1) {
        if (GGBridge::hasInterstitialAd()) {
            AdsControl::delayFullAds(0.0f, 0);
            GameData::getInstance()->plusCoin(kAdRewards[1]);
            refreshOutOfMovesCoins();
        }
    } else if (GGBridge::hasRewardVideoAds()) {
        GGBridge::showRewardVideoAds(kVideoTag);
    }
    // The label counts down from the click on, not from the next second's tick.
    updateAdsTime(0.0f);
}

// Sets the label and button of an item outside its cool-down. Item 0 depends on a rewarded video
// and item 1 on an interstitial; other numbers leave the button untouched.
void ShopDialog::checkButtonState(engine::Node* button, int item) {
    bool available;
    if (item == 1)
        available = GGBridge::hasInterstitialAd();
    else if (item == 0)
        available = GGBridge::hasRewardVideoAds();
    else
        return;
    pro::ui::setText(_adCostLabels[item], pro::Localization::getInstance()->getString(
                                              available ? "shop_get" : "shop_no_ads"));
    pro::ui::setEnabled(button, available);
}

void ShopDialog::updateAdsTime(float dt) {
    (void)dt;
    const int now = static_cast<int>(engine::Clock::now());
    bool anyAdvert = GGBridge::hasRewardVideoAds() || GGBridge::hasInterstitialAd();
    for (int ad = 0; ad < kAdItems; ++ad) {
        const int remaining = _adClickTimes[ad] + kAdCooldownSeconds - now;
        // A running cool-down also counts, so the items stay visible with their countdown even
        // when the host has no advert ready at the moment.
        anyAdvert = anyAdvert || (remaining > 0 && remaining <= kAdCooldownSeconds);
    }
    showAdvertItems(anyAdvert);
    for (int ad = 0; ad < kAdItems; ++ad) {
        engine::Node* button = _adCostLabels[ad] ? _adCostLabels[ad]->getParent() : nullptr;
        const int remaining = _adClickTimes[ad] + kAdCooldownSeconds - now;
        // A click time in the future (a clock set back) does not lock the item for longer
        // than one cool-down.
        if (remaining > 0 && remaining <= kAdCooldownSeconds) {
            pro::ui::setText(_adCostLabels[ad], getCountdownText(remaining));
            pro::ui::setEnabled(button, false);
        } else {
            checkButtonState(button, ad);
        }
    }
}

// Pays for item 0 only, as it is the one whose reward comes from the host. The cool-down was
// already started by onBuy().
void ShopDialog::onRewardedVideoFinish() {
    GameData::getInstance()->plusCoin(kAdRewards[0]);
    refreshOutOfMovesCoins();
}

// The shop may be lying over the out-of-moves dialog, whose coin label is then set to the new
// total, with separators: 1500 is shown as "1,500".
void ShopDialog::refreshOutOfMovesCoins() {
    if (OutofMovesDialog::_instance)
        OutofMovesDialog::_instance->setCoinText(
            pro::Util::getCommaString(GameData::getInstance()->_coin, ","));
}
