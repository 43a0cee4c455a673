// ShopDialog: purchases with exact and short coins, hearts while infinite, tabs, and the
// advertisement items' cool-downs and availability.
#include "game/dialogs/ShopDialog.h"

#include "engine/platform/UserDefault.h"
#include "game/bridge/AdsController.h"
#include "game/dialogs/DialogFixture.h"
#include "game/services/Localization.h"

namespace {

// Buys things in the shop by clicking its buttons, addressed by view and item, and checks the
// coins, hearts, boosters and tab that result. open() chooses the tab before showing the shop and
// lets it settle. The tests set the clock themselves, counting from kNoon, and the shop looks at
// its adverts again as frames pass, so a change of time or of the host's adverts shows only after
// stepping. Click times are kept in UserDefault, which is how a cool-down outlives the shop it
// began in.
class ShopTest : public DialogFixture {
protected:
    engine::RefPtr<ShopDialog> open(ShopDialog::TAB tab = ShopDialog::TAB_ENERGY) {
        engine::RefPtr<ShopDialog> shop = ShopDialog::create();
        EXPECT_TRUE(shop) << "the shop's layout loads";
        if (!shop)
            return shop;
        shop->setTab(tab);
        shop->show(scene, 3, nullptr);
        settle();
        return shop;
    }
    // plusCoin adds, so this passes the difference and works from whatever balance is loaded.
    void setCoins(int coins) { data().plusCoin(coins - data()._coin); }
};

TEST_F(ShopTest, HeartsAreBoughtWithExactCoinsAndAShortBalanceSwitchesToTheCoinTab) {
    struct Case {
        int item;
        int coins;
        bool bought;
    };
    // Items 1 and 3 cost 350 and 450; each is tried with exactly the price and with one coin less.
    for (const Case& c :
         {Case{1, 350, true}, Case{1, 349, false}, Case{3, 450, true}, Case{3, 449, false}}) {
        // Hearts bought in one case would still be infinite in the next, and the shop sells none
        // then. Dropping the instance alone isn't enough, as its values may be stored: the two
        // keys are deleted before setCoins() creates the next one.
        GameData::destroyInstance();
        engine::UserDefault::getInstance()->deleteValueForKey("energy");
        engine::UserDefault::getInstance()->deleteValueForKey("lasttime");
        setCoins(c.coins);
        auto shop = open();
        click(find(shop, "view1/item" + std::to_string(c.item) + "/button"));
        if (c.bought) {
            EXPECT_EQ(data()._coin, 0) << "item " << c.item;
            EXPECT_TRUE(data().isEnergyInfinite());
            // The item number is the number of hours, and the field holds the end of the period:
            // item 1 gives noon + 3600 s, item 3 noon + 10800 s.
            EXPECT_EQ(data()._lastEnergyTime, kNoon + c.item * 3600);
            EXPECT_FALSE(isOpen(shop)) << "buying hearts closes the shop";
        } else {
            EXPECT_EQ(data()._coin, c.coins) << "nothing is taken from a short balance";
            EXPECT_FALSE(data().isEnergyInfinite());
            EXPECT_TRUE(find(shop, "lbl_notice")->isVisible()) << "the player is told why";
            EXPECT_EQ(textOf(shop, "lbl_notice"), "Not enough coins!");
            step(120);
            EXPECT_FALSE(find(shop, "lbl_notice")->isVisible()) << "only for a moment";
            EXPECT_EQ(shop->getTab(), ShopDialog::TAB_COIN);
            EXPECT_TRUE(find(shop, "view2")->isVisible());
            EXPECT_FALSE(find(shop, "view1")->isVisible());
            EXPECT_TRUE(isOpen(shop));
            // A refused purchase leaves the shop open, so it is closed here before the next case
            // opens its own.
            shop->close(nullptr);
            settle();
        }
    }
}

TEST_F(ShopTest, HeartsWhileInfiniteDoNothingWhateverTheCoins) {
    // Far more than any hearts item costs here, so a refusal can only come from the hearts being
    // infinite already.
    setCoins(10000);
    // The running period ends 600 s after noon. A purchase let through would move that end, and a
    // refusal for lack of coins would switch to the coin tab; neither may happen.
    data().setLastEnergyTime(kNoon + 600);
    data().plusEnergy(GameData::kInfiniteEnergy);
    auto shop = open();
    click(find(shop, "view1/item1/button"));
    EXPECT_EQ(data()._coin, 10000);
    EXPECT_EQ(data()._lastEnergyTime, kNoon + 600) << "the running period is not changed";
    EXPECT_TRUE(isOpen(shop));
    EXPECT_EQ(shop->getTab(), ShopDialog::TAB_ENERGY);
}

TEST_F(ShopTest, BoostersComeInThreesAndTheShopStaysOpen) {
    // The 600 coins are used up in order: 450 for hyper leaves 150, 150 for hammer leaves 0, and
    // the scrambler is refused.
    setCoins(450 + 150);
    auto shop = open(ShopDialog::TAB_BOOSTER);
    EXPECT_EQ(textOf(shop, "view3/item4/button/cost"), "450");
    click(find(shop, "view3/item4/button"));  // hyper, 450
    // Three at the start and three bought make 6. The scrambler, never bought, still shows the
    // starting 3 below.
    EXPECT_EQ(data().getBoosterCount(BoosterType::Hyper), 6);
    EXPECT_EQ(data()._coin, 150);
    click(find(shop, "view3/item1/button"));  // hammer, 150: exactly the rest
    EXPECT_EQ(data().getBoosterCount(BoosterType::Hammer), 6);
    EXPECT_EQ(data()._coin, 0);
    EXPECT_TRUE(isOpen(shop));
    click(find(shop, "view3/item2/button"));  // scrambler, 240: short
    EXPECT_EQ(data().getBoosterCount(BoosterType::Scrambler), 3);
    EXPECT_EQ(shop->getTab(), ShopDialog::TAB_COIN);
}

TEST_F(ShopTest, TabsShowTheirOwnViewAndComeToTheFront) {
    auto shop = open();
    EXPECT_EQ(textOf(shop, "view1/item2/label"), "Infinite Hearts\nfor 2 hours");
    EXPECT_EQ(textOf(shop, "view1/item2/button/cost"), "400");
    click(find(shop, "tab3/button"));
    EXPECT_EQ(shop->getTab(), ShopDialog::TAB_BOOSTER);
    for (int i = 1; i <= 3; ++i) {
        // The loop checks all three tabs, so a view left visible from the tab before fails. The
        // chosen tab gets order 1 and the others -1, which draws it over them.
        EXPECT_EQ(find(shop, "view" + std::to_string(i))->isVisible(), i == 3);
        EXPECT_EQ(find(shop, "tab" + std::to_string(i))->getLocalZOrder(), i == 3 ? 1 : -1);
    }
}

TEST_F(ShopTest, AnAdvertIsCoolingDownForFifteenMinutesAfterAClickEvenAcrossShops) {
    // Both adverts are available throughout, so a button here is held back only by its cool-down.
    host.video = true;
    host.interstitial = true;
    setCoins(0);
    {
        auto shop = open(ShopDialog::TAB_COIN);
        EXPECT_EQ(textOf(shop, "view2/item1/button/cost"), "Get");
        EXPECT_EQ(textOf(shop, "view2/item1/label"), "50");
        click(find(shop, "view2/item1/button"));
        EXPECT_EQ(host.videoTags, std::vector<int>{1}) << "the shop's video is tag 1";
        EXPECT_EQ(data()._coin, 0) << "the video pays only when the host reports the reward";
        // The click time is stored at once, without waiting for the reward. Keys count from 0, so
        // item1 is Ad0.
        EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("Ad0"), kNoon);
        EXPECT_EQ(textOf(shop, "view2/item1/button/cost"), "15:00");
        EXPECT_FALSE(enabled(shop, "view2/item1/button"));
        EXPECT_EQ(textOf(shop, "view2/item2/button/cost"), "Get") << "items cool down apart";

        // This item is clicked 100 s later, so its 900 s end at noon + 1000.
        engine::Clock::setNow(kNoon + 100);
        click(find(shop, "view2/item2/button"));
        EXPECT_EQ(data()._coin, 10) << "the interstitial pays at once";
        EXPECT_EQ(host.interstitialDelays, std::vector<float>{0.0f});

        // 900 - 899 leaves one second, hence 00:01; at exactly 900 the button is free again.
        engine::Clock::setNow(kNoon + 899);
        // Setting the clock alone doesn't change the label; the shop has to run its check first,
        // and 61 steps take it past a full second.
        step(61);  // the once-a-second check
        EXPECT_EQ(textOf(shop, "view2/item1/button/cost"), "00:01");
        engine::Clock::setNow(kNoon + 900);
        step(61);
        EXPECT_EQ(textOf(shop, "view2/item1/button/cost"), "Get");
        EXPECT_TRUE(enabled(shop, "view2/item1/button"));
        shop->close(nullptr);
        settle();
    }
    // Drops the values held in memory, so the shop opened next has to work from what was stored.
    engine::UserDefault::destroyInstance();  // a restart of the game
    engine::Clock::setNow(kNoon + 950);
    auto shop = open(ShopDialog::TAB_COIN);
    EXPECT_EQ(textOf(shop, "view2/item1/button/cost"), "Get");
    // 1000 - 950 = 50 seconds left, while the video's 900 s have already passed.
    EXPECT_EQ(textOf(shop, "view2/item2/button/cost"), "00:50")
        << "the interstitial clicked 100 s after the video still cools down";
    EXPECT_FALSE(enabled(shop, "view2/item2/button"));
}

TEST_F(ShopTest, WithoutAdvertsTheCoinTabPointsToTheDailyBonusUntilOneArrives) {
    // Neither advert has been switched on in the host, so both items are hidden and only the hint
    // remains.
    auto shop = open(ShopDialog::TAB_COIN);
    for (const char* item : {"view2/item1", "view2/item2"})
        EXPECT_FALSE(find(shop, item)->isVisible()) << item << ": no advert to offer";
    EXPECT_EQ(textOf(shop, "view2/hint"),
              "Collect coins with the daily bonus: come back every day!");
    // Set after opening: unlike the out-of-moves dialog, the shop asks again while it is open.
    // With one advert there, the other item reads No Ads and is disabled.
    host.video = true;
    step(61);
    EXPECT_TRUE(find(shop, "view2/item1")->isVisible()) << "a video that arrives shows";
    EXPECT_EQ(textOf(shop, "view2/item1/button/cost"), "Get");
    EXPECT_EQ(textOf(shop, "view2/item2/button/cost"), "No Ads");
    EXPECT_FALSE(enabled(shop, "view2/item2/button"));
    EXPECT_EQ(textOf(shop, "view2/hint"), "Watch an advert for free coins!");
}

TEST_F(ShopTest, AShopVideoRewardPaysFiftyCoinsThroughTheOpenShop) {
    auto shop = open(ShopDialog::TAB_COIN);
    EXPECT_EQ(ShopDialog::_instance, shop.get());
    // The second argument is the shop's video tag, 1. Coming through the host's call, the reward
    // needs no click in the shop.
    AdsController::rewardedVideoOnRedward(0, 1);
    EXPECT_EQ(data()._coin, 50);
    shop->close(nullptr);
    settle();
    // The test's own reference would keep the closed shop alive, so it is dropped before _instance
    // is checked.
    shop = nullptr;
    step();
    EXPECT_EQ(ShopDialog::_instance, nullptr) << "a shop that is gone is not reachable";
}

}  // namespace

TEST_F(ShopTest, FilledInTextsComeFromTheTablesInBothLanguages) {
    struct Case {
        const char* language;
        const char *oneHour, *twoHours, *noAds, *level;
    } cases[] = {
        {"en", "Infinite Hearts\nfor 1 hour", "Infinite Hearts\nfor 2 hours", "No Ads", "Level 12"},
        {"zh", "无限体力\n1小时", "无限体力\n2小时", "暂无广告", "第12关"},
    };
    for (const Case& c : cases) {
        // Changed before open(), so each shop is built in the language it is checked in.
        pro::Localization::getInstance()->changeLanguage(c.language);
        auto shop = open();
        EXPECT_EQ(textOf(shop, "view1/item1/label"), c.oneHour);
        EXPECT_EQ(textOf(shop, "view1/item2/label"), c.twoHours);
        // The host has no advert in this test, so the coin tab's button shows the No Ads text,
        // filled in even while another tab is on show.
        EXPECT_EQ(textOf(shop, "view2/item1/button/cost"), c.noAds);
        EXPECT_EQ(pro::ui::levelCaption(12), c.level);
        shop->close(nullptr);
        settle();
    }
    // The other tests compare English texts, so the language is set back. The checks above are all
    // EXPECT, which don't return early, so a failed one still reaches this line.
    pro::Localization::getInstance()->changeLanguage("en");
}
