// Level start and result dialogs: target slots, stars, the recorded result, interstitials
// and the promotion table.
#include "game/dialogs/LevelDialogs.h"

#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/ui/Button.h"
#include "game/bridge/BlockLink.h"
#include "game/bridge/GGBridge.h"
#include "game/dialogs/DialogFixture.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/foundation/TargetCode.h"
#include "game/level/LevelBuilder.h"
#include "game/scenes/Util.h"

namespace {

// Opens the start, pause, success and retry dialogs on small levels made by LevelBuilder and reads
// the result back from their nodes: target slots, star pictures, labels and the promotion table.
// The tests also check what the dialogs leave outside themselves, namely the saved result and the
// interstitial delays the host was asked for. A dialog gets a raw pointer to its level, so each
// test declares the level first and keeps it until the dialog is released. The promotion entries
// and the button factory are globals, which TearDown puts back after each test.
class LevelDialogsTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // The gem pictures the target slots show, loaded at start-up in the game.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/img_game.plist");
    }
    // Each pair is a target code and the amount asked for, stored in the order given: {22, 10}
    // asks for ten of code 22. The caller owns the level.
    std::unique_ptr<Level> makeLevel(int number, std::vector<std::pair<int, int>> targets) {
        LevelBuilder b;
        for (size_t i = 0; i < targets.size(); ++i)
            b.targets[i] = targets[i];
        return b.build(number);
    }
    void TearDown() override {
        // The promotion test installs a factory that refers to a counter on its own stack, so the
        // factory must not stay in place after that test. The entries are cleared for the same
        // reason: the next test would see them.
        GGBridge::BlockLinker.clear();
        pro::gPromotionButtonFactory = pro::makePromotionButton;
        DialogFixture::TearDown();
    }
    template <class T>
    engine::RefPtr<T> open(T* dialog) {
        // Takes a reference before anything else, so a test can still ask a dialog whether it is
        // open after it has closed. A null dialog fails the check and comes back as null.
        engine::RefPtr<T> held = dialog;
        EXPECT_TRUE(dialog);
        if (dialog) {
            dialog->show(scene, 3, nullptr);
            settle();
        }
        return held;
    }
};

TEST_F(LevelDialogsTest, OneTargetTakesTheCentreSlotAndTwoTakeTheSides) {
    auto one = makeLevel(3, {{22, 10}});  // star gems
    auto dialog = open(LevelStartDialog::createWithLevel(one.get()));
    EXPECT_TRUE(find(dialog, "target0")->isVisible());
    EXPECT_FALSE(find(dialog, "target1")->isVisible());
    EXPECT_FALSE(find(dialog, "target2")->isVisible());
    // The code is also the index of the picture: code 22 shows entry 22 of
    // gInGameTargetSpriteFrameNames.
    engine::Node* icon = find(dialog, "target0/img_icon");
    EXPECT_TRUE(showsFrame(icon, gInGameTargetSpriteFrameNames[22]));
    EXPECT_EQ(textOf(dialog, "target0/lbl_count"), "10") << "what the level asks for";
    const engine::Size box = pro::Util::getSize(icon);
    EXPECT_FLOAT_EQ(box.width, 96.0f) << "the icon fills the layout's box";
    EXPECT_EQ(textOf(dialog, "lbl_level"), "Level 3");

    // With two targets the slots shift by one: the first, {1, 10}, goes to target1 and the second,
    // {20, 2}, to target2, while target0 is hidden.
    auto two = makeLevel(4, {{1, 10}, {20, 2}});
    auto both = open(LevelStartDialog::createWithLevel(two.get()));
    EXPECT_FALSE(find(both, "target0")->isVisible()) << "slot 0 keeps its layout look";
    EXPECT_TRUE(showsFrame(find(both, "target1/img_icon"), gInGameTargetSpriteFrameNames[1]));
    EXPECT_TRUE(showsFrame(find(both, "target2/img_icon"), gInGameTargetSpriteFrameNames[20]));
    EXPECT_EQ(textOf(both, "target2/lbl_count"), "2");
}

TEST_F(LevelDialogsTest, TwoColourTargetsShowTheirOwnGemsAndCountsBeforeAndDuringTheLevel) {
    auto level = makeLevel(2, {{3, 20}, {5, 6}});
    // Only the first target has progress. The start dialog ignores it and shows the 20 asked for;
    // the pause dialog puts what remains in front, giving 7/20, and 6/6 for the untouched second
    // target.
    level->workTargets[0].remaining = 7;
    auto start = open(LevelStartDialog::createWithLevel(level.get()));
    auto pause = open(GamePauseDialog::createWithLevel(level.get()));
    struct Case {
        pro::Popup* dialog;
        const char *first, *second;
    };
    // Both dialogs are checked by the same code, so a gem picture that is right in one and wrong
    // in the other shows up with the same expectation.
    for (const Case& c : {Case{start.get(), "20", "6"}, Case{pause.get(), "7/20", "6/6"}}) {
        engine::Node* a = find(c.dialog, "target1/img_icon");
        engine::Node* b = find(c.dialog, "target2/img_icon");
        EXPECT_TRUE(showsFrame(a, "images/game/PrimaryGems_3.png")) << "colour 3's own gem";
        EXPECT_TRUE(showsFrame(b, "images/game/PrimaryGems_5.png")) << "colour 5's own gem";
        EXPECT_EQ(textOf(c.dialog, "target1/lbl_count"), c.first);
        EXPECT_EQ(textOf(c.dialog, "target2/lbl_count"), c.second);
    }
}

TEST_F(LevelDialogsTest, StartShowsTheStarsEarnedAndPlayClosesThenCallsTheListener) {
    auto level = makeLevel(2, {{1, 10}});
    // Recorded before the dialog is created, which then has two stars to show: the first two
    // filled, the third empty.
    data().onLevelPass(2, 5000, 2);
    auto dialog = open(LevelStartDialog::createWithLevel(level.get()));
    EXPECT_TRUE(showsFrame(find(dialog, "star1"), "images/ui/dlg/starFilled.png"));
    EXPECT_TRUE(showsFrame(find(dialog, "star2"), "images/ui/dlg/starFilled.png"));
    EXPECT_TRUE(showsFrame(find(dialog, "star3"), "images/ui/dlg/starEmpty.png"));
    int plays = 0;
    dialog->setOnPlayListener([&] { ++plays; });
    click(find(dialog, "btn_play"));
    EXPECT_EQ(plays, 1);
    EXPECT_FALSE(isOpen(dialog));
}

TEST_F(LevelDialogsTest, SuccessRecordsTheResultPlaysItsStarsAndAsksForAnAdvertLater) {
    auto level = makeLevel(5, {{1, 10}});
    // The score of 2,345,678 stays below this last threshold, which keeps the third star out of
    // reach.
    level->scores[2] = 3000000;
    level->score = 2345678;  // two stars
    // Levels 1 to 4 are passed first, so level 5 is the newest one. Recording it then puts
    // _topLevel at 6, one past the level just won.
    data().onLevelPass(1, 1, 1), data().onLevelPass(2, 1, 1), data().onLevelPass(3, 1, 1),
        data().onLevelPass(4, 1, 1);
    auto dialog = open(LevelSuccessDialog::createWithLevel(level.get()));
    EXPECT_EQ(textOf(dialog, "lbl_score"), "2,345,678");
    EXPECT_EQ(data()._topLevel, 6) << "the result is saved while the dialog is built";
    EXPECT_EQ(data().getLevelStar(5), 2);
    // ASSERT, because the next lines read element 0. The delay is checked as a range of half a
    // second, one second later than the range the retry dialog has to keep.
    ASSERT_EQ(host.interstitialDelays.size(), 1u);
    EXPECT_GE(host.interstitialDelays[0], 1.3f);
    EXPECT_LE(host.interstitialDelays[0], 1.8f);
    // Lets the star animation run before the scales are read: 1 means the star is shown, 0 that it
    // never appeared.
    step(120);
    EXPECT_FLOAT_EQ(find(dialog, "star2")->getScaleX(), 1.0f) << "animation star2 shows two";
    EXPECT_FLOAT_EQ(find(dialog, "star3")->getScaleX(), 0.0f);

    int continues = 0;
    dialog->setOnContinueListener([&] { ++continues; });
    click(find(dialog, "btn_continue"));
    EXPECT_EQ(continues, 1);
}

TEST_F(LevelDialogsTest, OnlyLevelsFromFiveOnAskForAnInterstitial) {
    // The two sides of the limit: level 4 must ask for nothing, level 5 exactly once.
    for (int number : {4, 5}) {
        // The host's record lasts through the loop, so it is emptied to count only the requests of
        // this dialog.
        host.interstitialDelays.clear();
        auto level = makeLevel(number, {{1, 10}});
        auto dialog = open(LevelRetryDialog::createWithLevel(level.get()));
        if (number == 4) {
            EXPECT_TRUE(host.interstitialDelays.empty());
        } else {
            ASSERT_EQ(host.interstitialDelays.size(), 1u);
            EXPECT_GE(host.interstitialDelays[0], 0.3f);
            EXPECT_LE(host.interstitialDelays[0], 0.8f);
        }
        int retries = 0;
        dialog->setOnRetryListener([&] { ++retries; });
        key(engine::KeyCode::Back);
        settle();
        EXPECT_FALSE(isOpen(dialog)) << "the back key closes the retry dialog";
        EXPECT_EQ(retries, 0) << "closing is not retrying";
    }
}

TEST_F(LevelDialogsTest, ThePromotionTableShowsFromTopLevelThirtyWithUpToFourButtons) {
    int built = 0;
    // Replaces the real builder with one that returns a bare node and counts it, so the table can
    // be filled without packages on disk.
    pro::gPromotionButtonFactory = [&](const std::string& name, const engine::Size&,
                                       std::function<void()>) -> engine::Node* {
        if (name == "broken")
            return nullptr;
        ++built;
        return engine::Node::create();
    };
    // Five entries marked ready, one more than the table has frames for.
    for (int i = 0; i < 5; ++i)
        GGBridge::BlockLinker.push_back(
            {"link" + std::to_string(i), "", "app" + std::to_string(i), true});
    auto level = makeLevel(3, {{1, 10}});

    // Just below the limit the table is hidden and the factory isn't called at all, so the count
    // of 4 further down comes from the second dialog alone.
    data()._topLevel = 29;
    auto low = open(LevelRetryDialog::createWithLevel(level.get()));
    EXPECT_FALSE(find(low, "image_bp_table")->isVisible());
    EXPECT_EQ(built, 0);

    data()._topLevel = 30;
    auto high = open(LevelRetryDialog::createWithLevel(level.get()));
    EXPECT_TRUE(find(high, "image_bp_table")->isVisible());
    EXPECT_EQ(built, 4) << "five ready entries still give four buttons";

    // The counter still holds 4 from the dialog before. The list is replaced, not extended, so a
    // single entry has to fill frame0 and leave the other three frames hidden.
    built = 0;
    GGBridge::BlockLinker = {{"x", "", "app0", true}};
    auto single = open(LevelRetryDialog::createWithLevel(level.get()));
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(find(single, "image_bp_table/frame0")->isVisible());
    for (const char* frame : {"frame1", "frame2", "frame3"})
        EXPECT_FALSE(find(single, std::string("image_bp_table/") + frame)->isVisible()) << frame;

    // Two ways for an entry to give no button: one is marked ready but can't be built, the other
    // isn't ready.
    GGBridge::BlockLinker = {{"a", "", "broken", true}, {"b", "", "app", false}};
    pro::gPromotionButtonFactory = pro::makePromotionButton;  // no package is on disk
    auto none = open(LevelRetryDialog::createWithLevel(level.get()));
    EXPECT_FALSE(find(none, "image_bp_table")->isVisible())
        << "no button could be built, so the table is hidden";
}

TEST_F(LevelDialogsTest, AMissingLayoutMakesTheFactoryReturnNull) {
    // Points the search at a directory without the layouts. The cache is purged as well, since a
    // layout that an earlier test loaded could still be served from it.
    engine::FileUtils::getInstance()->setSearchPaths({_dir.path()});
    engine::LayoutLoader::purgeCache();
    auto level = makeLevel(3, {{1, 10}});
    EXPECT_EQ(LevelStartDialog::createWithLevel(level.get()), nullptr);
}

}  // namespace
