// The in-level screen: the booster bar's selection, the back key and the developer keys.
#include <algorithm>
#include <cmath>
#include <vector>
#include "e2e/GameFlowFixture.h"

#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "game/board/CandySprite.h"
#include "game/board/SpawnManager.h"
#include "game/bridge/GGBridge.h"
#include "game/dialogs/LessonDialog.h"
#include "game/dialogs/OutofMovesDialog.h"
#include "game/dialogs/ShopDialog.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/level/Level.h"
#include "game/scenes/SwapTutorial.h"
#include "game/services/Localization.h"

namespace {

// Runs the in-level screen inside a launched game: input goes in as taps, keys and direct scene
// calls, frames are stepped by hand, and results are read from the scene, the board, the player's
// data and the open dialogs. Each test launches its own level, through startLevel or with its own
// GameOptions, before it touches game(). Waiting loops have a frame limit, so a state that never
// arrives fails a check instead of hanging the run.
class InLevel : public GameFlowFixture {
protected:
    // Level 1 started from the command line, settled and waiting for the player.
    void startLevel(bool dev = false) {
        GameOptions options;
        options.startLevel = 1;
        options.developerKeys = dev;
        launch(options);
        for (int i = 0; i < 600; ++i) {
            step();
            // game() is tested first because the level's scene may not exist during the first
            // frames. The state and the idle flag must both hold before a test may act on the
            // board.
            if (game() && game()->getBoard()->turn.state == TurnState::AwaitingSwap &&
                game()->getBoard()->turn.idle)
                return;
        }
        // FAIL returns from this helper only, so the calling test's body still runs on after it.
        FAIL() << "level 1 never waited for a move";
    }
    // Press and release are both sent before the single frame, so the game sees a complete
    // keystroke within one step.
    void key(engine::KeyCode code) {
        input().keyPressed(code);
        input().keyReleased(code);
        step();
    }
    CandySprite* pieceAt(int row, int col) { return game()->getBoard()->getCandy(row, col); }
    int item(BoosterType t) const { return int(t); }
    void clickItem(BoosterType t) { tap(game()->getItemButton(int(t))); }

    // A member rather than a local, because the host callback that fills it captures the fixture.
    std::vector<float> delays;  // of every interstitial the host was asked for
};

TEST_F(InLevel, ABoosterWithNoneLeftOpensTheShopOnItsBoosterTab) {
    startLevel();
    // A new player holds three hammers, so three decrements leave none. No frame is stepped before
    // the checks below: the buy mark and the count must follow the data at once.
    for (int i = 0; i < 3; ++i)
        data().decBoosterCount(BoosterType::Hammer);
    EXPECT_TRUE(game()->getItemBuyMark(item(BoosterType::Hammer))->isVisible());
    // The count is hidden through its parent node, so the label's own visibility would not show
    // it.
    EXPECT_FALSE(game()->getItemLabel(item(BoosterType::Hammer))->getParent()->isVisible());
    clickItem(BoosterType::Hammer);
    ASSERT_TRUE(ShopDialog::_instance) << "the shop opens";
    EXPECT_EQ(ShopDialog::_instance->getTab(), ShopDialog::TAB_BOOSTER);
    EXPECT_EQ(game()->getSelectedItem(), GamePlayScene::kNoItem) << "nothing is selected";
}

TEST_F(InLevel, ASecondBoosterReplacesTheFirstAndTheBackKeyOnlyCancels) {
    startLevel();
    clickItem(BoosterType::Hammer);
    EXPECT_EQ(game()->getSelectedItem(), item(BoosterType::Hammer));
    // The phases as these tests meet them: 2 waits for a piece on the board, 3 waits for the
    // glove's second piece, and 1 means the booster is firing.
    EXPECT_EQ(game()->getItemPhase(), 2) << "the hammer waits for its piece";
    EXPECT_TRUE(game()->getItemSelectedMark(item(BoosterType::Hammer))->isVisible());
    EXPECT_TRUE(game()->getBoard()->boosterMode);

    clickItem(BoosterType::Flame);
    EXPECT_EQ(game()->getSelectedItem(), item(BoosterType::Flame));
    EXPECT_EQ(game()->getItemPhase(), 2);
    EXPECT_FALSE(game()->getItemSelectedMark(item(BoosterType::Hammer))->isVisible());
    EXPECT_TRUE(game()->getItemSelectedMark(item(BoosterType::Flame))->isVisible());
    // A booster is paid for when it fires, not when it is selected, so changing the choice leaves
    // all three hammers.
    EXPECT_EQ(data().getBoosterCount(BoosterType::Hammer), 3) << "nothing was used";

    key(engine::KeyCode::Back);
    EXPECT_EQ(game()->getSelectedItem(), GamePlayScene::kNoItem);
    EXPECT_FALSE(game()->getBoard()->boosterMode);
    EXPECT_FALSE(play().paused) << "the back key only cancelled the selection";
    // The map's scene stays beneath the level's, so two scenes mean the level is still open; a
    // count of one means the player is back on the map.
    EXPECT_EQ(director->getSceneCount(), 2u);
}

TEST_F(InLevel, TheHammerFiresOnceOnThePiecePickedOnTheBoard) {
    startLevel();
    clickItem(BoosterType::Hammer);
    Board* board = game()->getBoard();
    // getCellPos answers in the board's own space, while a tap needs a world position, hence the
    // conversion through rootNode.
    const engine::Vec2 p = board->rootNode->convertToWorldSpace(board->getCellPos({3, 3}));
    tapAt(p);
    EXPECT_EQ(data().getBoosterCount(BoosterType::Hammer), 2) << "one hammer was used";
    EXPECT_EQ(game()->getItemPhase(), 1) << "it is firing";
    tapAt(p);  // a second pick while it fires is ignored
    // Another booster must not take over while the hammer fires. The stock stays at 3 - 1 = 2
    // after both extra taps.
    clickItem(BoosterType::Flame);
    EXPECT_EQ(data().getBoosterCount(BoosterType::Hammer), 2);
    // The selection is cleared only when the board has finished with the booster, so it serves as
    // the end signal.
    for (int i = 0; i < 600 && game()->getSelectedItem() != GamePlayScene::kNoItem; ++i)
        step();
    EXPECT_EQ(game()->getSelectedItem(), GamePlayScene::kNoItem) << "the board finished it";
    EXPECT_EQ(pro::ui::getText(game()->getItemLabel(item(BoosterType::Hammer))), "2");
}

TEST_F(InLevel, TheGlovesSecondPieceMustBeMovable) {
    startLevel();
    clickItem(BoosterType::Glove);
    ASSERT_EQ(game()->getItemPhase(), 2);
    CandySprite* first = pieceAt(2, 2);
    ASSERT_TRUE(first);
    // The piece is handed straight to the scene's handler instead of being tapped, which lets the
    // test offer a rock that was never placed on the board.
    game()->onSelectBoosterCandy(first);
    EXPECT_EQ(game()->getItemPhase(), 3);
    EXPECT_EQ(game()->getFirstCandy(), first);

    // A rock cannot be moved: the glove keeps waiting.
    CandySprite* rock = SpawnManager::createCandySprite(CandyType::Rock1);  // autoreleased
    ASSERT_TRUE(rock);
    ASSERT_FALSE(rock->isMovable());
    game()->onSelectBoosterCandy(rock);
    // A refused second piece must leave the first pick standing: still phase 3, and no second
    // candy stored.
    EXPECT_EQ(game()->getItemPhase(), 3);
    EXPECT_EQ(game()->getSecondCandy(), nullptr);

    CandySprite* second = pieceAt(2, 3);
    ASSERT_TRUE(second && second->isMovable());
    game()->onSelectBoosterCandy(second);
    // The glove is paid for inside the call that accepts the second piece: 3 - 1 = 2 with no frame
    // stepped in between.
    EXPECT_EQ(data().getBoosterCount(BoosterType::Glove), 2) << "the glove fired";
}

TEST_F(InLevel, WithTheIdleHintTurnedOffOnlyTheHKeyShowsAHint) {
    // Set before the level starts, so the whole idle wait runs with the hint off.
    data().setIdleHintOn(false);  // as the settings' switch leaves it
    startLevel();
    Board* board = game()->getBoard();
    bool shown = false;
    // 5 * 60 is 300 frames, five seconds at 60 frames a second, which is longer than the idle
    // delay. The loop stops at the first hint it sees.
    for (int i = 0; i < 5 * 60 && !shown; ++i, step())
        shown = board->hint.shown;
    EXPECT_FALSE(shown) << "no hint by itself after 3 idle seconds";
    key(engine::KeyCode::H);
    EXPECT_TRUE(board->hint.shown) << "the H key still asks for one";
}

TEST_F(InLevel, DeveloperKeysDecideALevelOnlyInADeveloperRun) {
    startLevel(false);
    // With developer keys on, 0 wins and 2 empties the moves, as the next two tests show; here the
    // same presses must leave the level undecided.
    for (engine::KeyCode k :
         {engine::KeyCode::Digit0, engine::KeyCode::Digit1, engine::KeyCode::Digit2})
        key(k);
    Level* level = game()->getLevel();
    EXPECT_FALSE(level->isSuccess()) << "a stray key does not win the level";
    EXPECT_FALSE(level->isFailed);
    EXPECT_GT(level->remainMove, 0);
}

TEST_F(InLevel, WithDeveloperKeysZeroWinsTheLevel) {
    startLevel(true);
    key(engine::KeyCode::Digit0);
    EXPECT_TRUE(game()->getLevel()->isSuccess());
}

TEST_F(InLevel, WithDeveloperKeysTwoEmptiesTheMovesAndTheTopBarShowsIt) {
    startLevel(true);
    // Without this check, a label that already read 0 would let the last expectation pass for the
    // wrong reason.
    ASSERT_NE(textOf(find(game(), "move")), "0");
    key(engine::KeyCode::Digit2);
    EXPECT_EQ(game()->getLevel()->remainMove, 0);
    EXPECT_EQ(textOf(find(game(), "move")), "0");
}

TEST_F(InLevel, BackKeyPausesAndThePauseDialogLeadsOutOfTheLevel) {
    startLevel();
    key(engine::KeyCode::Back);
    EXPECT_TRUE(play().paused);
    step(30);
    // The cast gives null both when no dialog is open and when the top one is of another type, so
    // the assertion below covers both.
    auto* pause = dynamic_cast<GamePauseDialog*>(
        director->getEventDispatcher()->topModal(director->getRunningScene()));
    ASSERT_TRUE(pause) << "Esc pauses, as the controls table says";
    key(engine::KeyCode::Back);
    step(30);
    EXPECT_FALSE(play().paused) << "and back again resumes";
    key(engine::KeyCode::Back);
    step(30);
    tap(find(game(), "btn_quit"));
    step(30);
    // The pause dialog and the confirmation both name their button btn_quit. Searching under the
    // top modal finds the confirmation's.
    engine::Node* quit =
        find(director->getEventDispatcher()->topModal(director->getRunningScene()), "btn_quit");
    ASSERT_TRUE(quit) << "the pause dialog's quit asks to confirm";
    tap(quit);
    // Sent while the level is closing but its scene is still there, the moment when a stray resume
    // could restart play.
    key(engine::KeyCode::Back);
    EXPECT_TRUE(play().paused) << "the back key cannot resume a level that has ended";
    for (int i = 0; i < 120 && director->getSceneCount() > 1; ++i)
        step();
    EXPECT_EQ(director->getSceneCount(), 1u) << "the level ended and the map is back";
    EXPECT_TRUE(find(map(), "btn_retry")) << "an unfinished level counts as lost";
}

}  // namespace

namespace {

TEST_F(InLevel, OnlyTheFirstFourLevelsAskForAnAdvertWhenTheyEnd) {
    HostMethods* host = HostMethods::getInstance();
    // The host always reports an advert as ready, so a missing request can only come from the
    // game's own choice.
    host->addBool(GGBridge::kAdsControllerClass, "hasInterstitial", [] { return true; });
    host->addVoidFloatInt(GGBridge::kAdsControllerClass, "delayShowInterstitial",
                          [this](float delay, int) { delays.push_back(delay); });
    auto sceneRequests = [this] {
        // Only requests with a delay of exactly zero are counted; those from the result dialogs
        // carry a delay and drop out.
        return std::count(delays.begin(), delays.end(), 0.0f);  // the result dialogs wait
    };
    GameOptions options;
    options.startLevel = 4;
    launch(options);
    for (int level : {4, 5}) {
        SCOPED_TRACE(level);
        step(30);
        ASSERT_TRUE(game());
        ASSERT_EQ(game()->getLevel()->number, level);
        game()->endGame();
        for (int i = 0; i < 120 && director->getSceneCount() > 1; ++i)
            step();
        ASSERT_EQ(director->getSceneCount(), 1u);
        // The list is never cleared between the levels, so the same 1 says two things: level 4
        // added one request, and level 5 added none.
        EXPECT_EQ(sceneRequests(), 1) << "level 4 asks once at its end; level 5 leaves it to "
                                         "the result dialog";
        // Level 5 is opened from the map within the same run, and the next pass of the loop then
        // checks its number.
        if (level == 4) {
            ASSERT_TRUE(map()->playLevel(5));
        }
    }
}

}  // namespace

namespace {

TEST_F(InLevel, Level1ShowsTheFirstHintsDragUntilTheFirstSwapAndOnlyOnTheFirstVisit) {
    startLevel();
    step(2);
    engine::Node* hand = find(game(), SwapTutorial::kHandName);
    ASSERT_TRUE(hand) << "the hand shows as soon as the board waits for a move";
    EXPECT_FALSE(play().paused) << "the lesson does not hold play";
    Board* board = game()->getBoard();
    pro::IntVec2 from, to;
    ASSERT_TRUE(SwapTutorial::hintDrag(*board, &from, &to));
    // The distance counts rows plus columns, so a neighbour such as (3,3) to (3,4) gives 1, while
    // a diagonal would give 2.
    EXPECT_EQ(std::abs(from.row - to.row) + std::abs(from.col - to.col), 1);
    // The hand's position is relative to its parent, so a cell goes from board space to world
    // space and then into that parent's space before the two are compared.
    auto at = [&](const pro::IntVec2& cell) {
        return hand->getParent()->convertToNodeSpace(
            board->rootNode->convertToWorldSpace(board->getCellPos(cell)));
    };
    // The hand drags from the hint's moving piece to its neighbour, again and again.
    float nearFrom = 1e9f, nearTo = 1e9f;
    // The closest approach to each end is kept over 150 frames, since the hand is moving and no
    // single frame is known to find it at either cell.
    for (int i = 0; i < 150; ++i) {
        step();
        nearFrom = std::min(nearFrom, hand->getPosition().distance(at(from)));
        nearTo = std::min(nearTo, hand->getPosition().distance(at(to)));
    }
    EXPECT_LT(nearFrom, 2.0f);
    EXPECT_LT(nearTo, 2.0f);
    engine::Node* text = find(game(), SwapTutorial::kTextName);
    ASSERT_TRUE(text);
    EXPECT_EQ(textOf(text), pro::Localization::getInstance()->getString(SwapTutorial::kTextKey));
    // The comparison above would also hold if both strings were empty, so this is checked
    // separately.
    EXPECT_FALSE(textOf(text).empty());

    // The flag must still be off while the hand shows; it is stored when the first swap ends the
    // lesson, not when the lesson opens.
    EXPECT_FALSE(data().isSwapTutorialShown());
    const int moves = game()->getLevel()->remainMove;
    ASSERT_TRUE(playMove());
    // The move count drops some frames after the swap is made, so the wait compares it with the
    // value saved beforehand.
    for (int i = 0; i < 120 && game()->getLevel()->remainMove == moves; ++i)
        step();
    ASSERT_LT(game()->getLevel()->remainMove, moves) << "the swap spent a move";
    step(2);
    EXPECT_FALSE(find(game(), SwapTutorial::kHandName)) << "the first swap ends the lesson";
    EXPECT_TRUE(data().isSwapTutorialShown());

    game()->endGame();
    for (int i = 0; i < 120 && director->getSceneCount() > 1; ++i)
        step();
    // Same run and same player data, so the stored flag is what keeps the hand away this time.
    ASSERT_TRUE(map()->playLevel(1));
    step(60);
    EXPECT_FALSE(find(game(), SwapTutorial::kHandName)) << "the second visit has no hand";
}

TEST_F(InLevel, Level115WaitsForItsTutorialOnTheFirstVisitOnly) {
    // The pack has to reach past level 115 for that level to be launched.
    loadLongPack(120);
    GameOptions options;
    options.startLevel = 115;
    launch(options);
    step(30);
    ASSERT_TRUE(game());
    EXPECT_TRUE(play().paused) << "the level waits for the tutorial";
    EXPECT_TRUE(find(game(), "lbl_text")) << "the tutorial is open";
    for (int i = 0; i < 4; ++i) {
        tapAt(engine::Vec2(360, 640));
        step(20);
    }
    step(30);
    EXPECT_FALSE(play().paused) << "closing the tutorial starts the level";
    EXPECT_TRUE(data().isTutorialShown());

    game()->endGame();
    for (int i = 0; i < 120 && director->getSceneCount() > 1; ++i)
        step();
    ASSERT_TRUE(map()->playLevel(115));
    step(30);
    EXPECT_FALSE(play().paused) << "the second visit starts at once";
    EXPECT_FALSE(find(game(), "lbl_text"));
}

// A lesson holds its level until the player has gone through it, by keys here (a
// controller's A arrives as Enter), and is stored so the next visit starts at once.
TEST_F(InLevel, ALessonHoldsItsLevelOnTheFirstVisitOnly) {
    keepLessons = true;
    GameOptions options;
    options.startLevel = 13;
    launch(options);
    step(30);
    ASSERT_TRUE(game());
    // The lesson is looked up by its level so that the expected text and the stored id come from
    // the game's own table.
    const Lesson* sky = lessonForLevel(13);
    ASSERT_TRUE(sky);
    EXPECT_TRUE(play().paused) << "the level waits for its lesson";
    EXPECT_EQ(pro::ui::getText(find(game(), "lbl_text")),
              pro::Localization::getInstance()->format(sky->textKeys[0]));
    key(engine::KeyCode::Left);  // the board's cursor does not move under the lesson
    EXPECT_TRUE(play().paused);
    key(engine::KeyCode::Enter);
    step(30);
    EXPECT_FALSE(play().paused) << "the last card's Enter starts the level";
    EXPECT_FALSE(find(game(), "lbl_text"));
    EXPECT_TRUE(data().isLessonShown(sky->id));
    // Level 25's lesson has not been seen, so this would fail if one flag served for all lessons.
    EXPECT_FALSE(data().isLessonShown(lessonForLevel(25)->id)) << "each lesson has its own flag";

    game()->endGame();
    for (int i = 0; i < 120 && director->getSceneCount() > 1; ++i)
        step();
    ASSERT_TRUE(map()->playLevel(13));
    step(30);
    EXPECT_FALSE(play().paused) << "the second visit starts at once";
}

}  // namespace

namespace {

TEST_F(InLevel, BuyingFiveMovesPlaysOn) {
    startLevel();
    data().plusCoin(80);
    // Leaves exactly one move: with 20 remaining it takes 19. The playMove below then spends the
    // last one, so the level runs out through real play.
    game()->getBoard()->takeMoves(game()->getLevel()->remainMove - 1);
    ASSERT_TRUE(playMove());
    OutofMovesDialog* offer = nullptr;
    // Allows 1200 frames, because the offer comes only after the last move has played out on the
    // board.
    for (int i = 0; i < 60 * 20 && !offer; ++i) {
        step();
        offer = OutofMovesDialog::_instance;
    }
    ASSERT_TRUE(offer);
    step(30);
    tap(find(offer, "btn_continue_1"));
    // 80 coins less 50 leaves 30, which also shows that the player started with none.
    EXPECT_EQ(data()._coin, 30) << "five moves cost 50 coins";
    EXPECT_FALSE(play().paused) << "play goes on";
    EXPECT_FALSE(play().ended);
    ASSERT_TRUE(waitForMove(game()->getBoard()));
    // Checked only once the board waits again: 0 + 5 = 5, so resuming play must not itself use up
    // a move.
    EXPECT_EQ(game()->getLevel()->remainMove, 5) << "the bought moves are all there to play";
    EXPECT_TRUE(playMove()) << "the board takes the next move";
}

}  // namespace
