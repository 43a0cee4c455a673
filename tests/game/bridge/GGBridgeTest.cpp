/*
 * Checks both directions between the game and its host: calls going out through HostMethods and
 * rewarded videos coming back through AdsController. RecordingHost registers callbacks that turn
 * each outgoing call into one line of text, which a table compares with the expected line. Two
 * further tests run with no host, or with only a few methods, to show that a missing or
 * differently signed method is logged and answered with a default. The last tests use a temporary
 * store, because rewards and the top level work on GameData.
 */
#include "game/bridge/GGBridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "game/bridge/AdsControl.h"
#include "game/bridge/AdsController.h"
#include "game/bridge/HostCalls.h"
#include "game/bridge/HostMethods.h"
#include "game/services/GameData.h"
#include "support/TempDir.h"

namespace {

// A host that offers every method of the contract and writes down each call it gets as
// "Class.method signature args".
class RecordingHost {
public:
    // The callbacks keep a pointer to this object, so it must stay in place for as long as they
    // are registered.
    RecordingHost() {
        HostMethods* m = HostMethods::getInstance();
        const std::string app = GGBridge::kAppActivityClass, cp = GGBridge::kCPControllerClass,
                          ads = GGBridge::kAdsControllerClass;
        // Each of these helpers builds a callback around its label. The label is copied into the
        // callback because the parameter is gone by the time the host method is called.
        auto none = [this](std::string what) { return [this, what] { calls.push_back(what); }; };
        // The quotes make an empty argument visible: it is recorded as '' and not as nothing.
        auto text = [this](std::string what) {
            return [this, what](const std::string& s) { calls.push_back(what + " '" + s + "'"); };
        };
        auto oneInt = [this](std::string what) {
            return [this, what](int a) { calls.push_back(what + " " + std::to_string(a)); };
        };
        // Arguments are written in call order, so swapped ones would show: 12 and 1 give "12,1".
        auto twoInts = [this](std::string what) {
            return [this, what](int a, int b) {
                calls.push_back(what + " " + std::to_string(a) + "," + std::to_string(b));
            };
        };
        // The add function chosen fixes the real signature, while the one in the label is plain
        // text typed beside it. The two must be kept in step, or the table would compare against a
        // wrong description.
        m->addVoidIntInt(app, "sendLevelLog", twoInts("AppActivity.sendLevelLog (II)V"));
        m->addVoid(app, "restartApp", none("AppActivity.restartApp ()V"));
        // Answers true because false is also what a missing method gives; only true proves that
        // the answer came from here.
        m->addBool(app, "isSignedIn", [this] {
            calls.push_back("AppActivity.isSignedIn ()Z");
            return true;
        });
        m->addVoidIntInt(app, "submitScore", twoInts("AppActivity.submitScore (II)V"));
        m->addVoidInt(app, "showLeaderboard", oneInt("AppActivity.showLeaderboard (I)V"));
        m->addVoid(app, "startSignInIntent", none("AppActivity.startSignInIntent ()V"));
        m->addVoidString(app, "showMessage", text("AppActivity.showMessage (String)V"));
        m->addVoidString(cp, "openGooglePlayApp", text("CPController.openGooglePlayApp (String)V"));
        m->addVoid(cp, "rateApp", none("CPController.rateApp ()V"));
        m->addVoidString(cp, "shareThisApp", text("CPController.shareThisApp (String)V"));
        m->addVoid(cp, "exitAlert", none("CPController.exitAlert ()V"));
        m->addVoid(cp, "showPopWindow", none("CPController.showPopWindow ()V"));
        m->addString(cp, "ApkVersion", [this] {
            calls.push_back("CPController.ApkVersion ()String");
            return std::string("7.1");
        });
        m->addBool(ads, "hasInterstitial", [this] {
            calls.push_back("AdsController.hasInterstitial ()Z");
            return true;
        });
        m->addBool(ads, "hasRewardVideoAds", [this] {
            calls.push_back("AdsController.hasRewardVideoAds ()Z");
            return true;
        });
        // The same name is registered twice, once for a number and once for a text and a number.
        // Only the signature keeps the two apart, so their labels differ in it.
        m->addVoidInt(ads, "showRewardVideoAds", oneInt("AdsController.showRewardVideoAds (I)V"));
        m->addVoidStringInt(ads, "showRewardVideoAds", [this](const std::string& s, int t) {
            calls.push_back("AdsController.showRewardVideoAds (String,I)V '" + s + "' " +
                            std::to_string(t));
        });
        // The delay is written in tenths as a whole number, which avoids the digits of a printed
        // float: 0.5 becomes 5 and 1.5 becomes 15. Both values are exact in binary, so the cast
        // loses nothing.
        m->addVoidFloatInt(ads, "delayShowInterstitial", [this](float d, int k) {
            calls.push_back("AdsController.delayShowInterstitial (FI)V " +
                            std::to_string(int(d * 10)) + "," + std::to_string(k));
        });
        m->addVoidFloat(ads, "delayShowInterstitial", [this](float d) {
            calls.push_back("AdsController.delayShowInterstitial (F)V " +
                            std::to_string(int(d * 10)));
        });
        m->addVoid(ads, "loadRewardedVideoAd", none("AdsController.loadRewardedVideoAd ()V"));
        m->addVoid(ads, "showInterstitial", none("AdsController.showInterstitial ()V"));
        m->addVoid(ads, "showBanner", none("AdsController.showBanner ()V"));
        m->addVoid(ads, "hideBanner", none("AdsController.hideBanner ()V"));
    }
    // Drops the whole table, and with it the callbacks pointing into this object, so that a later
    // test cannot call into a host that is gone.
    ~RecordingHost() { HostMethods::destroyInstance(); }

    // In order of arrival; the table test empties it before each case.
    std::vector<std::string> calls;
};

}  // namespace

TEST(GGBridge, EveryOperationCallsItsHostMethodWithItsSignatureAndArguments) {
    RecordingHost host;
    struct Case {
        std::function<void()> call;
        std::string expected;
    };
    // Query cases check their result inside the lambda, since the loop compares only the recorded
    // line. Sharing is tried with an empty and a null text, and both must reach the host as ''.
    // The two delay cases look alike but differ in signature: 0.5 with a number goes to (FI)V, 1.5
    // alone to (F)V.
    std::vector<Case> cases = {
        {[] { GGBridge::sendUMEvent(12, 1); }, "AppActivity.sendLevelLog (II)V 12,1"},
        {[] { GGBridge::openGooglePlayApp("https://store.test/app?id=1"); },
         "CPController.openGooglePlayApp (String)V 'https://store.test/app?id=1'"},
        {[] { EXPECT_TRUE(GGBridge::hasInterstitialAd()); }, "AdsController.hasInterstitial ()Z"},
        {[] { EXPECT_TRUE(GGBridge::hasRewardVideoAds()); }, "AdsController.hasRewardVideoAds ()Z"},
        {[] { GGBridge::showRewardVideoAds(2); }, "AdsController.showRewardVideoAds (I)V 2"},
        {[] { AdsControl::delayFullAds(0.5f, 0); },
         "AdsController.delayShowInterstitial (FI)V 5,0"},
        {[] { GGBridge::rateApp(); }, "CPController.rateApp ()V"},
        {[] { GGBridge::shareThisApp(""); }, "CPController.shareThisApp (String)V ''"},
        {[] { GGBridge::shareThisApp(nullptr); }, "CPController.shareThisApp (String)V ''"},
        {[] { GGBridge::exitCP(); }, "CPController.exitAlert ()V"},
        {[] { GGBridge::showPopWindow(); }, "CPController.showPopWindow ()V"},
        {[] { GGBridge::restartApp(); }, "AppActivity.restartApp ()V"},
        {[] { EXPECT_TRUE(GGBridge::isSignUser()); }, "AppActivity.isSignedIn ()Z"},
        {[] { GGBridge::submitScore(900, 3); }, "AppActivity.submitScore (II)V 900,3"},
        {[] { GGBridge::showLeaderBoard(4); }, "AppActivity.showLeaderboard (I)V 4"},
        {[] { GGBridge::signUser(); }, "AppActivity.startSignInIntent ()V"},
        {[] { GGBridge::showMessage("hi"); }, "AppActivity.showMessage (String)V 'hi'"},
        {[] { GGBridge::loadRewardVideoAds(); }, "AdsController.loadRewardedVideoAd ()V"},
        {[] { GGBridge::showInterstitialAd(); }, "AdsController.showInterstitial ()V"},
        {[] { GGBridge::showRewardVideoAds("shop", 1); },
         "AdsController.showRewardVideoAds (String,I)V 'shop' 1"},
        {[] { GGBridge::delayShowInterstitialAd(1.5f); },
         "AdsController.delayShowInterstitial (F)V 15"},
        {[] { GGBridge::showBanner(); }, "AdsController.showBanner ()V"},
        {[] { GGBridge::hideBanner(); }, "AdsController.hideBanner ()V"},
        {[] { EXPECT_EQ(GGBridge::getVersion(), "7.1"); }, "CPController.ApkVersion ()String"},
    };
    for (const Case& c : cases) {
        // Emptied so that the size check counts the calls of this case alone.
        host.calls.clear();
        c.call();
        // Fatal because the next line reads the first entry. It also catches an operation that
        // calls the host twice.
        ASSERT_EQ(host.calls.size(), 1u) << "one host call expected for " << c.expected;
        EXPECT_EQ(host.calls[0], c.expected);
    }
}

TEST(GGBridge, WithoutAHostQueriesAnswerFalseZeroOrEmptyAndEachMissingMethodIsLogged) {
    // Clears whatever an earlier test may have registered, so that each lookup below has to miss.
    HostMethods::destroyInstance();
    engine::LogCapture log;
    EXPECT_FALSE(GGBridge::hasInterstitialAd());
    EXPECT_FALSE(GGBridge::hasRewardVideoAds());
    EXPECT_FALSE(GGBridge::isSignUser());
    EXPECT_EQ(GGBridge::getVersion(), "");
    // None of the bridge queries above returns an int, so the zero default is asked for directly,
    // under a name that is not registered.
    EXPECT_EQ(callStaticIntMethod(GGBridge::kCPControllerClass, "anything"), 0);
    GGBridge::showRewardVideoAds(1);
    GGBridge::exitCP();
    GGBridge::openGooglePlayApp("https://store.test/x");
    // Five queries and three calls without a result make 8, so a miss is reported even where the
    // caller gets no answer to look at.
    EXPECT_EQ(log.count("not found"), 8) << "each skipped call leaves one log line";
    EXPECT_TRUE(
        log.contains(std::string(GGBridge::kAdsControllerClass) + ".hasInterstitial()Z not found"));
}

TEST(GGBridge, AMethodIsFoundOnlyUnderItsOwnSignatureAndAFalseAnswerStaysFalse) {
    HostMethods* m = HostMethods::getInstance();
    int floatOnly = 0;
    m->addVoidFloat(GGBridge::kAdsControllerClass, "delayShowInterstitial",
                    [&](float) { ++floatOnly; });
    // Answers false, unlike the recording host, so a query that returned true merely because the
    // method exists would fail here.
    m->addBool(GGBridge::kAdsControllerClass, "hasInterstitial", [] { return false; });
    engine::LogCapture log;
    AdsControl::delayFullAds(0, 0);  // "(FI)V" is another method than "(F)V"
    EXPECT_EQ(floatOnly, 0);
    EXPECT_EQ(log.count("delayShowInterstitial(FI)V not found"), 1);
    EXPECT_FALSE(GGBridge::hasInterstitialAd());
    // The callback refers to the local counter, so it has to leave the table before this test
    // returns.
    HostMethods::destroyInstance();
}

namespace {
// Player data on a fresh store of its own.
class PlayerDataFixture : public ::testing::Test {
protected:
    // Set before a test first touches GameData, so that the player data starts from an empty
    // folder.
    void SetUp() override { engine::FileUtils::getInstance()->setWritablePath(_dir.path()); }
    // Routing callbacks refer to locals of the finished test and must not outlive it. The
    // singletons go too, so the next test loads its data from its own folder.
    void TearDown() override {
        RewardRouting::reset();
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
    }
    TempDir _dir;
};
using AdsControllerRewards = PlayerDataFixture;
}  // namespace

TEST_F(AdsControllerRewards, RewardedVideosAreRoutedByTagToTheOpenDialogOrThePlayerData) {
    struct Case {
        int tag;
        bool shopOpen, outOfMovesOpen;
        int shopRewards, outOfMovesRewards, coinsAdded;
    };
    // A closed dialog is treated differently by tag: for tag 1 the 50 coins go to the player data
    // instead, while for tag 2 the reward is dropped.
    const Case cases[] = {
        {1, true, false, 1, 0, 0},    // the open shop pays its own 50 coins
        {1, true, true, 1, 0, 0},     // ... also with an out-of-moves dialog under it
        {1, false, false, 0, 0, 50},  // no shop open: 50 coins to the player data anyway
        {1, false, true, 0, 0, 50},
        {2, false, true, 0, 1, 0},  // the open out-of-moves dialog grants its moves
        {2, true, true, 0, 1, 0},
        {2, true, false, 0, 0, 0},  // that dialog has closed: nothing
        {2, false, false, 0, 0, 0},
        {0, true, true, 0, 0, 0},  // other tags: nothing
        {3, true, true, 0, 0, 0},
        {-1, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int shop = 0, outOfMoves = 0;
        // Callbacks from the previous round refer to counters that no longer exist, so they are
        // removed before this round sets its own.
        RewardRouting::reset();
        if (c.shopOpen)
            RewardRouting::shop = [&] { ++shop; };
        if (c.outOfMovesOpen)
            RewardRouting::outOfMoves = [&] { ++outOfMoves; };
        // The player data lives on through all rounds and its coins add up, so only the difference
        // counts.
        int coinsBefore = GameData::getInstance()->_coin;
        // The first argument is 999 in every round, so the expected results depend on the tag and
        // the open dialogs alone; the 50 coins are not taken from it.
        AdsController::rewardedVideoOnRedward(999, c.tag);
        int coins = GameData::getInstance()->_coin - coinsBefore;
        // Names the round in failure messages, since the counters alone would not tell which row
        // went wrong.
        SCOPED_TRACE("tag " + std::to_string(c.tag) + (c.shopOpen ? ", shop open" : "") +
                     (c.outOfMovesOpen ? ", out-of-moves open" : ""));
        EXPECT_EQ(shop, c.shopRewards);
        EXPECT_EQ(outOfMoves, c.outOfMovesRewards);
        EXPECT_EQ(coins, c.coinsAdded);
    }
    // Two rows pay 50 coins each, so this should be the starting amount plus 100.
    int coins = GameData::getInstance()->_coin;
    // Both the player data and the store go, so the new GameData has to load the coins from what
    // was saved.
    GameData::destroyInstance();
    engine::UserDefault::destroyInstance();  // a restart without any further flush
    EXPECT_EQ(GameData::getInstance()->_coin, coins)
        << "the coins of a video with no shop open are stored at once";
}

TEST_F(AdsControllerRewards, TopLevelComesFromThePlayerData) {
    EXPECT_EQ(AdsController::getTopLevel(), 1) << "a new player";
    // Changed in memory only, with no save, so the next call must read the live player data.
    GameData::getInstance()->_topLevel = 57;
    EXPECT_EQ(AdsController::getTopLevel(), 57);
}
