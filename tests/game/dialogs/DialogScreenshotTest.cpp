// Dialogs drawn for real (GLES2 under SDL's offscreen driver), filled the way the game
// fills them: the panel must show over the dimmed scene. With GEMLORE_DIALOG_SHOTS set to a
// folder, every frame is also written there as a PNG to look at, in the language that
// GEMLORE_DIALOG_LANG names (a table's code; English without it).
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/render/LayerColor.h"
#include "engine/render/OffscreenTarget.h"
#include "game/bridge/GDPRDialog.h"
#include "game/dialogs/DailyBonusDialog.h"
#include "game/dialogs/DialogFixture.h"
#include "game/dialogs/LessonDialog.h"
#include "game/dialogs/LevelDialogs.h"
#include "game/dialogs/MapDialog.h"
#include "game/dialogs/OutofMovesDialog.h"
#include "game/dialogs/ShopDialog.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/level/LevelBuilder.h"
#include "game/level/LevelManager.h"
#include "game/services/Localization.h"
#include "support/PixelMean.h"

namespace {

// Adds an offscreen GL target to the dialog fixture. Tests step the scene, capture its pixels and
// compare average colours over areas, so they tolerate small drawing differences but notice a
// missing panel or mask.
class DialogScreenshot : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        const char* dir = std::getenv("GEMLORE_DIALOG_SHOTS");
        if (dir)
            shots = dir;
        // The language is chosen before a test builds its dialogs, so their text is created in it.
        if (const char* lang = std::getenv("GEMLORE_DIALOG_LANG"))
            pro::Localization::getInstance()->selectLanguageByName(lang);
        // Without a folder for pictures the target is half size each way, a quarter of the pixels
        // to draw and read back.
        target =
            engine::OffscreenTarget::create(shots.empty() ? 360 : 720, shots.empty() ? 640 : 1280);
        // Skipping here keeps the test body from running, but TearDown still runs, so it has to
        // cope with an empty target.
        if (!target)
            GTEST_SKIP() << "no GL ES 2 context under SDL's offscreen driver";
        // A bright scene for the mask to dim.
        scene->addChild(engine::LayerColor::create(engine::Color4B(90, 170, 240, 255)), -1);
    }
    void TearDown() override {
        // The target goes first, while the Director and the other singletons that the base class
        // destroys still exist.
        target.reset();
        pro::LevelManager::destroyInstance();
        DialogFixture::TearDown();
    }
    // Shows `dialog`, lets it settle, draws it; true when the panel (cream) covers `panel`
    // and the dimmed scene shows at `outside`.
    void expectDrawn(pro::Popup* dialog, const std::string& name, engine::Rect panel,
                     engine::Rect outside, int frames = 30) {
        // A failed ASSERT leaves this helper, not the calling test, so the dialogs after it are
        // still tried.
        ASSERT_TRUE(dialog) << name;
        // close() takes the dialog off the scene; this reference keeps it alive until the helper
        // returns.
        engine::RefPtr<pro::Popup> held = dialog;
        // A caller may have shown the dialog already to bring it into some state; it must not be
        // shown twice.
        if (!dialog->getParent())
            dialog->show(scene, 3, nullptr);
        step(frames);
        const std::vector<uint8_t> px = target->capture();
        const Mean in = meanOf(px, target->width(), target->height(), panel);
        const Mean out = meanOf(px, target->width(), target->height(), outside);
        // The limits tell the panel from the scene, whose colour is (90, 170, 240): undimmed scene
        // in the panel's place fails on red and green, and an undimmed scene outside it fails on
        // blue, 240 against a limit of 150.
        EXPECT_GT(in.r, 200) << name << ": the panel is drawn";
        EXPECT_GT(in.g, 170) << name;
        EXPECT_LT(out.b, 150) << name << ": the scene under the dialog is dimmed";
        if (!shots.empty())
            target->savePNG(shots + "/" + name + ".png");
        // Closed and settled, so this dialog and its mask are gone before the next one is drawn.
        dialog->close(nullptr);
        settle();
    }
    std::unique_ptr<engine::OffscreenTarget> target;
    std::string shots;
};

TEST_F(DialogScreenshot, EveryDialogDrawsItsPanelOverTheDimmedScene) {
    host.video = true;
    data().plusCoin(1234);
    LevelBuilder b;
    b.targets[0] = {3, 20};
    b.targets[1] = {15, 6};
    // The level dialogs are given a bare pointer, so the level is owned here and outlives them
    // all.
    std::unique_ptr<Level> level = b.build(12);
    level->score = 2500;

    // A strip at the left edge that the panels leave free. Areas are given in the 720 by 1280
    // scene, whatever the size of the target.
    const engine::Rect side(5, 5, 10, 40);
    expectDrawn(LevelStartDialog::createWithLevel(level.get()), "LevelStartDlg",
                engine::Rect(100, 320, 80, 60), side);
    expectDrawn(LevelRetryDialog::createWithLevel(level.get()), "LevelRetryDlg",
                engine::Rect(100, 320, 80, 60), side);
    // 150 frames, 2.5 s, instead of the usual half second before the picture is taken.
    expectDrawn(LevelSuccessDialog::createWithLevel(level.get()), "LevelSuccessDlg",
                engine::Rect(100, 320, 60, 60), side, 150);
    for (int tab = 0; tab < 3; ++tab) {
        ShopDialog* shop = ShopDialog::create();
        ASSERT_TRUE(shop);
        shop->setTab(static_cast<ShopDialog::TAB>(tab));
        expectDrawn(shop, "ShopDlg_tab" + std::to_string(tab), engine::Rect(40, 250, 15, 200),
                    side);
    }
    DailyBonusDialog* daily = DailyBonusDialog::create();
    ASSERT_TRUE(daily);
    // Shown here first so that the claim is made on a dialog already on screen. expectDrawn() then
    // skips show(), and its 30 frames, 0.5 s, outlast the 0.4 s until the tiles redraw.
    daily->show(scene, 3, nullptr);
    settle();
    daily->onCollectBtnClicked();
    expectDrawn(daily, "DailyBonusDlg", engine::Rect(60, 300, 40, 60), side);
    expectDrawn(SettingsDialog::create(), "SettingsDlg", engine::Rect(80, 400, 40, 60), side);
    expectDrawn(GDPRDialog::create(), "GdprDlg", engine::Rect(80, 400, 40, 60), side);
    expectDrawn(RateDialog::create(), "RateDlg", engine::Rect(80, 400, 40, 60), side, 60);
    expectDrawn(ShareAppDialog::create(), "ShareAppDlg", engine::Rect(80, 400, 40, 60), side, 60);
    expectDrawn(GamePauseDialog::createWithLevel(level.get()), "GamePauseDlg",
                engine::Rect(80, 300, 40, 60), side);
    expectDrawn(LevelQuitDialog::create(), "LevelQuitDlg", engine::Rect(80, 420, 40, 60), side);
    expectDrawn(OutofMovesDialog::createWithLevel(level.get(), true), "outofmoves",
                engine::Rect(80, 350, 40, 60), side);
    // The two flags pick the variant of the dialog: isFailed alone for no swap left, both together
    // for the countdown.
    level->isFailed = true;  // no swap left
    expectDrawn(OutofMovesDialog::createWithLevel(level.get(), false), "outofmoves_noswap",
                engine::Rect(80, 350, 40, 60), side);
    level->countdownRanOut = true;
    expectDrawn(OutofMovesDialog::createWithLevel(level.get(), false), "outofmoves_countdown",
                engine::Rect(80, 350, 40, 60), side);
    level->countdownRanOut = false;
    level->isFailed = false;
    // A host without adverts, a purchase short of coins: the coin tab and its notice.
    host.video = false;
    ShopDialog* noAds = ShopDialog::create();
    ASSERT_TRUE(noAds);
    noAds->setTab(ShopDialog::TAB_COIN);
    // The notice is asked for after the tab is chosen, and both come before the dialog is shown.
    noAds->showNotEnoughCoins();
    expectDrawn(noAds, "ShopDlg_noads", engine::Rect(40, 250, 15, 200), side);
    host.video = true;
    expectDrawn(TutorialDialog::createWithType(1), "TutorialDlg", engine::Rect(80, 280, 40, 60),
                side);
    expectDrawn(TutorialDialog::createWithType(2), "TutorialDlg1", engine::Rect(80, 280, 40, 60),
                side, 100);

    // The pack is one default level repeated 100 times. It is loaded before the map dialog is
    // created, so the dialog has levels to list.
    ASSERT_TRUE(pro::LevelManager::getInstance()->loadFromText(
        LevelBuilder::pack(std::vector<std::string>(100, LevelBuilder().json())), "test pack"));
    // Levels 1 to 19 are passed, and the last argument cycles through 2, 3, 1, so the map shows a
    // mix of results.
    for (int l = 1; l < 20; ++l)
        data().onLevelPass(l, 100, l % 3 + 1);
    MapDialog* map = MapDialog::create();
    ASSERT_TRUE(map);
    // The map is drawn by hand because expectDrawn() looks for a cream panel, while here a dark
    // strip is the sign that the list was drawn.
    map->show(scene, 3, nullptr);
    step(30);
    const std::vector<uint8_t> px = target->capture();
    const Mean strip =
        meanOf(px, target->width(), target->height(), engine::Rect(120, 600, 10, 80));
    EXPECT_LT(strip.r, 120) << "the map list's dark strip is drawn";
    if (!shots.empty())
        target->savePNG(shots + "/MapDlgNew.png");
}

// Every card of every lesson: the bubble at the bottom and, above it, the picture of its
// idea, drawn part way through its animation.
TEST_F(DialogScreenshot, EveryLessonCardDrawsItsPictureAboveTheBubble) {
    // The picture's area starts at y = 760, well above the bubble's at 280: y grows upwards in the
    // scene.
    const engine::Rect bubble(80, 280, 40, 60), picture(330, 760, 60, 80), side(5, 5, 10, 40);
    for (const Lesson& lesson : allLessons()) {
        for (size_t k = 1; k <= lesson.textKeys.size(); ++k) {
            const std::string name = std::string("Lesson_") + lesson.id + "_" + std::to_string(k);
            // A new dialog for each card, so a picture's animation is not affected by the cards
            // looked at before.
            engine::RefPtr<LessonDialog> dialog = LessonDialog::createFor(lesson);
            ASSERT_TRUE(dialog) << name;
            dialog->show(scene, 3, nullptr);
            // A lesson opens on card 1, so card k takes k - 1 steps: two for card 3.
            for (size_t i = 1; i < k; ++i)
                dialog->nextStep();
            step(70);  // the hand has made its swap
            const std::vector<uint8_t> px = target->capture();
            const int w = target->width(), h = target->height();
            const Mean in = meanOf(px, w, h, bubble), pic = meanOf(px, w, h, picture),
                       out = meanOf(px, w, h, side);
            EXPECT_GT(in.r, 200) << name << ": the bubble is drawn";
            // The differences in red, green and blue are added up, so a picture may stand out in
            // one channel or a little in each: 20 + 15 + 10 = 45 is enough.
            EXPECT_GT(std::abs(pic.r - out.r) + std::abs(pic.g - out.g) + std::abs(pic.b - out.b),
                      40)
                << name << ": the picture stands out from the dimmed scene";
            if (!shots.empty())
                target->savePNG(shots + "/" + name + ".png");
            dialog->close(nullptr);
            settle();
        }
    }
}

// However its pieces move, drop in, fly off or burst, a lesson's picture stays on its card:
// through a whole loop of every card, the frame outside the card is the frame drawn with the
// picture hidden.
TEST_F(DialogScreenshot, EveryLessonPictureStaysOnItsCard) {
    const int w = target->width(), h = target->height();
    // Factors from scene units to pixels: 1 at full size, 0.5 on the half-size target.
    const float sx = w / 720.0f, sy = h / 1280.0f;
    for (const Lesson& lesson : allLessons()) {
        for (size_t k = 1; k <= lesson.textKeys.size(); ++k) {
            const std::string name = std::string(lesson.id) + " card " + std::to_string(k);
            engine::RefPtr<LessonDialog> dialog = LessonDialog::createFor(lesson);
            ASSERT_TRUE(dialog) << name;
            dialog->show(scene, 3, nullptr);
            for (size_t i = 1; i < k; ++i)
                dialog->nextStep();
            engine::Node* picture = find(dialog.get(), "step" + std::to_string(k));
            ASSERT_TRUE(picture) << name;
            engine::Node* frame = picture->getChildByName("board");
            ASSERT_TRUE(frame) << name;
            // The board's bounding box is in its parent's coordinates, so the picture's transform,
            // not the board's own, takes it to the scene.
            const engine::Rect card =
                picture->getNodeToWorldTransform().applyToRect(frame->getBoundingBox());
            // The card in pixels (first row at the top), a pixel wider for the frame's
            // smoothed edge.
            const int x0 = static_cast<int>(std::floor(card.origin.x * sx)) - 1;
            // Rounded outwards, and one past the last column allowed: at half size a right edge at
            // 661 is 330.5, rounded up to 331, plus 1 gives 332.
            const int x1 = static_cast<int>(std::ceil((card.origin.x + card.size.width) * sx)) + 1;
            // Scene y grows upwards but pixel rows go down, so the card's top edge gives the first
            // row: at half size a top at 1000 is 500 pixels up, and 640 - 500 - 1 = 139.
            const int y0 =
                h - static_cast<int>(std::ceil((card.origin.y + card.size.height) * sy)) - 1;
            const int y1 = h - static_cast<int>(std::floor(card.origin.y * sy)) + 1;
            picture->setVisible(false);
            step(1);
            // The reference frame, with the picture hidden: whatever else the dialog and scene
            // draw is in it and cancels out in the comparison.
            const std::vector<uint8_t> bare = target->capture();
            picture->setVisible(true);
            int outside = 0, firstX = 0, firstY = 0, firstFrame = 0;
            // Looks at each fifth frame, up to 52 captures over about 4.3 s, and stops after the
            // first capture with a stray pixel.
            for (int f = 0; f < 260 && outside == 0; f += 5) {
                step(5);
                const std::vector<uint8_t> px = target->capture();
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        if (x >= x0 && x < x1 && y >= y0 && y < y1)
                            continue;
                        // Four bytes to a pixel, rows one after another: at width 360, pixel (10,
                        // 2) starts at 4 * (2 * 360 + 10) = 2920. The fourth byte is not compared.
                        const size_t i = 4 * (static_cast<size_t>(y) * w + x);
                        // A total difference of up to 12 over the three colours, such as 4 in
                        // each, is taken as rounding. The bytes widen to int before the
                        // subtraction, so a darker pixel gives a negative number and does not
                        // wrap.
                        if (std::abs(px[i] - bare[i]) + std::abs(px[i + 1] - bare[i + 1]) +
                                std::abs(px[i + 2] - bare[i + 2]) >
                            12) {
                            // Counts each stray pixel of this capture but records the place of the
                            // first alone, the topmost one since rows are scanned from the top.
                            if (outside++ == 0) {
                                firstX = x;
                                firstY = y;
                                // The five frames were stepped before the capture, so the frame
                                // drawn is f + 5.
                                firstFrame = f + 5;
                            }
                        }
                    }
            }
            EXPECT_EQ(outside, 0) << name << ": drawn outside its card, first at pixel (" << firstX
                                  << ", " << firstY << ") on frame " << firstFrame;
            dialog->close(nullptr);
            settle();
        }
    }
}

}  // namespace
