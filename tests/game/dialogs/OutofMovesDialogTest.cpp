// OutofMovesDialog: buying moves with 50 and 49 coins, the video button, the back key, the
// host's reward, the coin label and the panels of the butterfly and the countdown.
#include "game/dialogs/OutofMovesDialog.h"

#include "game/bridge/AdsController.h"
#include "game/dialogs/DialogFixture.h"
#include "game/dialogs/ShopDialog.h"
#include "game/level/LevelBuilder.h"

namespace {

// Opens the out-of-moves dialog on a level with two targets and records what comes out of it:
// moves granted, quits and coins spent. open() sets the balance, attaches both listeners and shows
// the dialog; the listeners write to the fixture, so their results stay readable after it closes.
// The level belongs to the fixture too, and the flags a test sets on it before open() decide which
// panel and title appear. Several tests also follow _instance, which is the dialog while it is
// open and null once it has closed.
class OutofMovesTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        LevelBuilder b;
        // The first target asks for 12 and has 5 left, so it reads 5/12; the second is untouched
        // and reads 4/4.
        b.targets[0] = {1, 12};
        b.targets[1] = {15, 4};
        level = b.build(7);
        ASSERT_TRUE(level);
        level->workTargets[0].remaining = 5;
    }
    engine::RefPtr<OutofMovesDialog> open(int coins) {
        // plusCoin adds, so the difference is passed: going from 50 to 0 adds -50. The balance is
        // set before the dialog is created, so its label starts from it.
        data().plusCoin(coins - data()._coin);
        engine::RefPtr<OutofMovesDialog> dialog =
            OutofMovesDialog::createWithLevel(level.get(), true);
        EXPECT_TRUE(dialog);
        dialog->setOnContinueListener([this](int moves) { granted.push_back(moves); });
        dialog->setOnQuitListener([this] { ++quits; });
        dialog->show(scene, 5, nullptr);
        settle();
        return dialog;
    }
    std::unique_ptr<Level> level;
    // One entry for each continue, holding its number of moves. Comparing with {5} checks both the
    // amount and that it was granted once; nothing empties the list between two dialogs of one
    // test.
    std::vector<int> granted;
    int quits = 0;
};

TEST_F(OutofMovesTest, FiftyCoinsBuyFiveMovesAndCloseTheDialog) {
    // Exactly the price, so the purchase must go through and leave 0.
    auto dialog = open(50);
    EXPECT_EQ(OutofMovesDialog::_instance, dialog.get());
    EXPECT_EQ(textOf(dialog, "btn_continue_1/lbl_coin"), "50");
    click(find(dialog, "btn_continue_1"));
    EXPECT_EQ(data()._coin, 0);
    EXPECT_EQ(granted, std::vector<int>{5});
    EXPECT_FALSE(isOpen(dialog));
    EXPECT_EQ(OutofMovesDialog::_instance, nullptr);
    // The test still holds the dialog, so the object exists although it is closed. Even so the
    // late reward must not add a second 5.
    AdsController::rewardedVideoOnRedward(0, 2);
    EXPECT_EQ(granted.size(), 1u) << "a reward after the dialog has gone grants nothing";
}

TEST_F(OutofMovesTest, FortyNineCoinsOpenTheShopOnItsCoinTabOverTheDialog) {
    // One coin short of the price: the same click must take nothing and grant nothing.
    auto dialog = open(49);
    click(find(dialog, "btn_continue_1"));
    EXPECT_EQ(data()._coin, 49) << "no coins are taken";
    EXPECT_TRUE(granted.empty());
    ASSERT_NE(ShopDialog::_instance, nullptr);
    // The shop is a child of the dialog, which stays open underneath and can be used again
    // afterwards.
    EXPECT_EQ(ShopDialog::_instance->getParent(), dialog.get());
    EXPECT_EQ(ShopDialog::_instance->getTab(), ShopDialog::TAB_COIN);
    EXPECT_TRUE(find(ShopDialog::_instance, "lbl_notice")->isVisible())
        << "the shop says why it opened";
    EXPECT_TRUE(isOpen(dialog));

    // A shop interstitial pays 10 coins; the dialog's label follows with its groups.
    host.interstitial = true;
    // 49 + 10 = 59, now enough for the price of 50; the continue below then leaves 9.
    ShopDialog::_instance->onBuy(1);
    EXPECT_EQ(textOf(dialog, "top_bar/lbl_coin"), "59");
    // The shop lies over the dialog, so it has to be gone before the button underneath is clicked
    // again.
    ShopDialog::_instance->close(nullptr);
    settle();
    click(find(dialog, "btn_continue_1"));
    EXPECT_EQ(data()._coin, 9);
    EXPECT_EQ(granted, std::vector<int>{5});
}

TEST_F(OutofMovesTest, TheVideoButtonShowsOnlyWhenTheHostHasAVideoAtOpening) {
    {
        // Set before open(), because the dialog asks for a video only while opening.
        host.video = true;
        auto dialog = open(0);
        engine::Node* video = find(dialog, "btn_continue_2");
        EXPECT_TRUE(video->isVisible());
        // With two buttons the first one moves off the centre; alone, further down, it stands at x
        // = 360.
        EXPECT_NE(find(dialog, "btn_continue_1")->getPositionX(), 360.0f);
        click(video);
        EXPECT_EQ(host.videoTags, std::vector<int>{2}) << "the out-of-moves video is tag 2";
        EXPECT_TRUE(isOpen(dialog)) << "the dialog waits for the reward";
        // The second argument is the tag the button asked with. The moves come with this call and
        // not with the click.
        AdsController::rewardedVideoOnRedward(0, 2);
        settle();
        EXPECT_EQ(granted, std::vector<int>{5});
        EXPECT_FALSE(isOpen(dialog));
        EXPECT_EQ(OutofMovesDialog::_instance, nullptr);
    }
    host.video = false;
    auto dialog = open(0);
    EXPECT_FALSE(find(dialog, "btn_continue_2")->isVisible());
    EXPECT_EQ(find(dialog, "btn_continue_1")->getPositionX(), 360.0f);
    // A video that turns up while the dialog is open changes nothing, even after 60 more steps.
    host.video = true;
    step(60);
    EXPECT_FALSE(find(dialog, "btn_continue_2")->isVisible()) << "availability is not asked again";
}

TEST_F(OutofMovesTest, CloseAndTheBackKeyGiveUpOnce) {
    for (bool byKey : {false, true}) {
        // Both rounds share the fixture, so the count starts again for each way of closing.
        quits = 0;
        auto dialog = open(1234);
        EXPECT_EQ(textOf(dialog, "top_bar/lbl_coin"), "1,234");
        if (byKey) {
            key(engine::KeyCode::Back);
            key(engine::KeyCode::Back);  // a second press while it closes counts for nothing
            settle();
        } else {
            click(find(dialog, "btn_close"));
        }
        EXPECT_FALSE(isOpen(dialog));
        EXPECT_EQ(quits, 1) << (byKey ? "back" : "close");
        EXPECT_EQ(OutofMovesDialog::_instance, nullptr);
        // Giving up costs nothing.
        EXPECT_EQ(data()._coin, 1234);
    }
}

TEST_F(OutofMovesTest, TheCoinListenerFollowsCoinsWhileOpenAndIsHandedBackOnClose) {
    // A value no balance in this test takes, so it can't be mistaken for a coin count.
    int mapSaw = -1;
    // Must be in place before open(): the dialog takes the listener over and has to give this one
    // back on closing.
    data()._coinListener = [&](int coins) { mapSaw = coins; };
    auto dialog = open(2000);
    data().plusCoin(500);
    EXPECT_EQ(textOf(dialog, "top_bar/lbl_coin"), "2500") << "changes show without groups";
    click(find(dialog, "btn_close"));
    // 2000 + 500 + 1 = 2501, a total reached only after the close, so the earlier listener must
    // have been called again.
    data().plusCoin(1);
    EXPECT_EQ(mapSaw, 2501) << "the listener in place before the dialog gets the coins again";
}

TEST_F(OutofMovesTest, EachLossSaysWhyAndTargetsShowTheirCountsUnlessAPanelSaysWhy) {
    {
        auto dialog = open(0);
        EXPECT_TRUE(find(dialog, "no_move")->isVisible());
        EXPECT_FALSE(find(dialog, "butterfly_escaped")->isVisible());
        EXPECT_TRUE(find(dialog, "no_move/target1")->isVisible());
        EXPECT_EQ(textOf(dialog, "no_move/target1/lbl_count"), "5/12");
        EXPECT_EQ(textOf(dialog, "no_move/target2/lbl_count"), "4/4");
        // Two targets use the side slots here, so the centre one is hidden.
        EXPECT_FALSE(find(dialog, "no_move/target0")->isVisible());
        EXPECT_EQ(textOf(dialog, "lbl_title"), "Out of moves!");
        EXPECT_EQ(textOf(dialog, "no_move/lbl_content"), "Play on with 5 more moves!");
        click(find(dialog, "btn_close"));
    }
    {
        // Nothing sets this back, so it is still true in the two cases below.
        level->isFailed = true;  // lost with moves left, no butterfly: no swap was left
        auto dialog = open(0);
        EXPECT_TRUE(find(dialog, "no_move")->isVisible());
        EXPECT_FALSE(find(dialog, "butterfly_escaped")->isVisible()) << "no butterfly escaped";
        EXPECT_EQ(textOf(dialog, "lbl_title"), "No swaps left!");
        EXPECT_EQ(textOf(dialog, "no_move/lbl_content"), "No gem on the board can be swapped.");
        EXPECT_EQ(textOf(dialog, "no_move/target2/lbl_count"), "4/4");
        click(find(dialog, "btn_close"));
    }
    {
        // isFailed is still set, so this also checks that the countdown's panel and title win over
        // the ones for no swaps left.
        level->countdownRanOut = true;  // a countdown gem reached zero: its own panel
        auto dialog = open(50);
        EXPECT_TRUE(find(dialog, "countdown_ran_out")->isVisible());
        EXPECT_FALSE(find(dialog, "no_move")->isVisible());
        EXPECT_FALSE(find(dialog, "butterfly_escaped")->isVisible());
        EXPECT_EQ(textOf(dialog, "lbl_title"), "The countdown ran out!");
        EXPECT_EQ(textOf(dialog, "countdown_ran_out/lbl_content"),
                  "A countdown gem reached zero! Play on with 5 more moves?");
        click(find(dialog, "btn_continue_1"));  // the same continue as out of moves
        // The two dialogs before were closed without continuing, so this grant is the only entry.
        EXPECT_EQ(granted, std::vector<int>{5});
        // Cleared so that the butterfly case below doesn't get the countdown panel.
        level->countdownRanOut = false;
    }
    // Here isFailed is still set as well, yet the title must not become the one for no swaps left.
    level->butterflyEscaped = true;
    auto dialog = open(0);
    EXPECT_TRUE(find(dialog, "butterfly_escaped")->isVisible());
    EXPECT_FALSE(find(dialog, "no_move")->isVisible());
    EXPECT_FALSE(find(dialog, "countdown_ran_out")->isVisible());
    EXPECT_EQ(textOf(dialog, "lbl_title"), "Out of moves!");
}

}  // namespace
