// The level editor on the real Director, driven as a designer would: taps and drags through
// the input queue, typed numbers and paths, the real in-level screen for the test play.
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <thread>

#include "e2e/GameFlowFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/DesktopControls.h"
#include "engine/ui/FocusNavigator.h"
#include "game/bot/AutoplayPool.h"
#include "game/bot/RulesPlayoutDriver.h"
#include "game/editor/DifficultyEstimator.h"
#include "game/editor/EditorBoardView.h"
#include "game/editor/EditorDialogs.h"
#include "game/editor/EditorDraft.h"
#include "game/editor/EditorLevelPanel.h"
#include "game/editor/EditorPalette.h"
#include "game/editor/EditorSidePanels.h"
#include "game/editor/EditorUi.h"
#include "game/editor/LevelEditorScene.h"
#include "game/editor/LevelFile.h"
#include "game/editor/RulesPlayouts.h"

namespace {

using editor::EditorPalette;
using editor::LevelEditorScene;
using pro::IntVec2;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LevelEditor : public GameFlowFixture {
protected:
    // The editor's own estimator, on one worker: many test processes run at once.
    void SetUp() override {
        GameFlowFixture::SetUp();
        LevelEditorScene::setEstimatorFactory([] { return makeRulesEstimator(1); });
    }
    void TearDown() override {
        LevelEditorScene::setEstimatorFactory(nullptr);
        GameFlowFixture::TearDown();
    }
    void openEditor(const std::string& file = "", int level = 1) {
        GameOptions options;
        options.editor = true;
        options.editorFile = file;
        options.editorLevel = level;
        launch(options);
        step(5);
        ASSERT_TRUE(editor()) << "the editor is on screen";
    }
    LevelEditorScene* editor() { return LevelEditorScene::_instance; }
    // Steps the editor's frames until an estimate newer than `after` has every playout in
    // (the workers play in real time); each count of playouts on the way goes into `seen`.
    DifficultyEstimate settle(std::set<int>* seen, std::uint64_t after) {
        DifficultyEstimate e;
        for (int i = 0; i < 60000; ++i) {
            step();
            e = editor()->estimator()->current();
            if (e.generation > after && seen)
                seen->insert(e.mixed.runs);
            if (e.generation > after && e.state == DifficultyEstimate::State::Done)
                return e;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the estimate never settled";
        return e;
    }
    const LevelDraft& draft() { return editor()->document().draft(); }
    editor::EditorBoardView* board() { return editor()->boardView(); }

    void tapCell(IntVec2 cell) {
        tapAt(board()->cellCentre(cell));
        step();
    }
    void dragCells(IntVec2 from, IntVec2 to) {
        swipe(board()->cellCentre(from), board()->cellCentre(to));
        step();
    }
    void choose(EditorPalette::Entry e) { tap(editor()->palette()->entryButton(e)); }
    // Types a number into a field: a tap on its value, the digits, Enter.
    void typeInto(editor::NumberField* field, int value) {
        ASSERT_TRUE(field);
        tap(field->valueButton());
        for (char c : std::to_string(value))
            input().keyTyped(engine::KeyCode(int(engine::KeyCode::Digit0) + (c - '0')));
        input().keyTyped(engine::KeyCode::Enter);
        step(2);
    }
    editor::EditorPathDialog* pathDialog() {
        return dynamic_cast<editor::EditorPathDialog*>(editor()->dialog());
    }
    // Types a path into the open path dialog and takes its first choice.
    void answerPath(const std::string& path) {
        step(20);  // the dialog slides in
        ASSERT_TRUE(pathDialog()) << "a path dialog is open";
        while (!pathDialog()->path().empty())
            pathDialog()->backspace();
        input().textInput(path);
        step();
        ASSERT_EQ(pathDialog()->path(), path);
        tap(pathDialog()->choiceButton(0));
        step(20);
    }
};

}  // namespace

TEST_F(LevelEditor, ADesignerDrawsSavesReopensAndPlaysALevel) {
    openEditor();
    EXPECT_TRUE(draft() == editor::newLevelDraft()) << "no file and no draft: a new level";

    // The board's size, then cells, an obstacle, a target and the moves.
    typeInto(editor()->levelPanel()->widthField(), 7);
    typeInto(editor()->levelPanel()->heightField(), 8);
    EXPECT_EQ(draft().width, 7);
    EXPECT_EQ(draft().height, 8);
    ASSERT_TRUE(board()->board());
    EXPECT_EQ(board()->board()->cols, 7) << "the board shown has the new size";

    choose(EditorPalette::Entry::ClosedHole);
    // The board follows the stroke while it is drawn, before the release.
    input().touchBegan(board()->cellCentre({0, 0}));
    step();
    input().touchMoved(board()->cellCentre({0, 2}));
    step(2);
    ASSERT_TRUE(board()->level());
    EXPECT_TRUE(board()->level()->cells[0][1].isBlank) << "the hole shows mid-stroke";
    input().touchEnded(board()->cellCentre({0, 2}));
    step(2);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(draft().isHole(0, c)) << "column " << c;
    choose(EditorPalette::Entry::Crystal);
    tap(editor()->palette()->hitsButton(2));
    dragCells({4, 1}, {4, 4});
    EXPECT_EQ(draft().layer(4, 1), 2);
    EXPECT_EQ(draft().layer(4, 4), 2);
    for (int i = 0; i < 17; ++i)
        tap(editor()->levelPanel()->targetStep(1, +1));
    EXPECT_EQ(draft().targets[1].code, 17) << "crystals";
    typeInto(editor()->levelPanel()->countField(1), 4);
    typeInto(editor()->levelPanel()->movesField(), 15);
    EXPECT_EQ(draft().moveCount, 15);
    EXPECT_TRUE(editor()->document().validation().clean())
        << (editor()->problemsView()->lines().empty() ? "" : editor()->problemsView()->lines()[0]);
    const LevelDraft drawn = draft();

    // Saved, opened again: the same level, and the same bytes when saved once more.
    const std::string path = _dir.path() + "drawn.json";
    tap(editor()->fileButton(2));  // Save: there is no file yet, so it asks for one
    answerPath(path);
    EXPECT_EQ(editor()->path(), path);
    const std::string saved = readFile(path);
    ASSERT_FALSE(saved.empty()) << editor()->status();
    EXPECT_EQ(saved, drawn.toFileText());
    EXPECT_FALSE(editor()->document().isModified());

    tap(editor()->fileButton(0));  // New
    EXPECT_TRUE(draft() == editor::newLevelDraft());
    tap(editor()->fileButton(1));  // Open
    answerPath(path);
    EXPECT_TRUE(draft() == drawn) << editor()->status();
    tap(editor()->fileButton(2));
    step(20);
    EXPECT_EQ(readFile(path), saved) << "opened and saved again, byte for byte";

    // Played in the real in-level screen, then back with the level and its history.
    choose(EditorPalette::Entry::Rock);
    tapCell({6, 6});
    EXPECT_TRUE(editor()->document().canUndo());
    const LevelDraft beforePlay = draft();
    tap(editor()->playButton());
    step(60);
    ASSERT_TRUE(game()) << "the level runs in the in-level screen";
    EXPECT_EQ(game()->getLevel()->moveCount, 15);
    EXPECT_EQ(game()->getBoard()->rows, 8);
    EXPECT_EQ(engine::Director::getInstance()->getWinSize().width, 720.0f)
        << "at the game's own design size";
    ASSERT_TRUE(playMove()) << "the level takes a move";
    step(120);
    // The back key pauses; quitting asks once more; then the level ends.
    input().keyTyped(engine::KeyCode::Back);
    step(30);
    for (int i = 0;
         i < 3 && engine::Director::getInstance()->getRunningScene() != editor()->getParent();
         ++i) {
        engine::Node* quit = find(engine::Director::getInstance()->getRunningScene(), "btn_quit");
        ASSERT_TRUE(quit) << "a dialog offers to quit";
        tap(quit);
        step(90);
    }
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), editor()->getParent())
        << "back in the editor";
    EXPECT_EQ(engine::Director::getInstance()->getWinSize().width, LevelEditorScene::kDesignWidth);
    EXPECT_TRUE(draft() == beforePlay);
    ASSERT_TRUE(editor()->document().canUndo()) << "the history is kept";
    editor()->undo();
    step();
    EXPECT_TRUE(draft() == drawn) << "undo still reaches the strokes before the play";
    EXPECT_FALSE(editor()->status().empty()) << "the strip says how the play went";
}

TEST_F(LevelEditor, ALevelOfAPackIsSavedInItsPlaceAndNoPackIsLostToOneLevel) {
    const std::string pack = _dir.path() + "levels.txt";
    const std::string shipped = readFile(std::string(GEMLORE_SOURCE_DIR) + "/assets/levels.txt");
    std::ofstream(pack, std::ios::binary) << shipped;
    openEditor(pack, 5);
    EXPECT_EQ(editor()->levelNumber(), 5);
    typeInto(editor()->levelPanel()->movesField(), 44);
    tap(editor()->fileButton(2));  // Save
    step(20);
    EXPECT_FALSE(editor()->dialog()) << "a pack's own level is saved in its place at once";
    OpenedLevel fifth, sixth, sixthBefore;
    ASSERT_FALSE(LevelFile::read(pack, 5, fifth));
    EXPECT_EQ(fifth.levelCount, 450) << "every level is still there";
    EXPECT_EQ(fifth.draft.moveCount, 44);
    ASSERT_FALSE(LevelFile::read(pack, 6, sixth));
    ASSERT_FALSE(LevelFile::readText(shipped, "levels.txt", 6, sixthBefore));
    EXPECT_TRUE(sixth.draft == sixthBefore.draft);

    // Saving another level over the pack asks, and Cancel keeps the pack.
    const std::string before = readFile(pack);
    editor()->saveAs(_dir.path() + "other.json");
    step(2);
    tap(editor()->fileButton(3));  // Save as
    answerPath(pack);
    ASSERT_TRUE(editor()->dialog()) << "writing one level over a pack of 450 asks first";
    tap(static_cast<editor::EditorQuestionDialog*>(editor()->dialog())->button(1));
    step(20);
    EXPECT_EQ(readFile(pack), before);
}

TEST_F(LevelEditor, RelicsCountdownGemsAndMossAreDrawnWithTheirLevelsSettings) {
    openEditor();
    choose(EditorPalette::Entry::Relic);
    tap(editor()->relicToggle());
    tap(editor()->relicColumn(3));
    tapCell({2, 2});
    choose(EditorPalette::Entry::RelicExit);
    tapCell({8, 4});
    EXPECT_TRUE(draft().relics.present);
    EXPECT_EQ(draft().relics.columns, (std::vector<int>{3}));
    EXPECT_EQ(draft().piece(2, 2), 60);
    EXPECT_EQ(draft().kind(8, 4), 5);

    choose(EditorPalette::Entry::Countdown);
    tap(editor()->palette()->colourButton(2));
    typeInto(editor()->countdownField(0), 12);  // this gem's number
    tapCell({4, 4});
    EXPECT_EQ(draft().piece(4, 4), 61 + 2);
    EXPECT_EQ(draft().extra(4, 4), 12);
    typeInto(editor()->countdownField(1), 15);  // the level's new gems start at 15
    EXPECT_TRUE(draft().countdown.present);
    EXPECT_EQ(draft().countdown.start, 15);
    tap(editor()->countdownToggle());
    EXPECT_FALSE(draft().countdown.present) << "the toggle takes the level's countdown away";

    choose(EditorPalette::Entry::Moss);
    dragCells({6, 0}, {6, 2});
    EXPECT_EQ(draft().layer(6, 1), 8);
    ASSERT_TRUE(board()->level());
    EXPECT_TRUE(board()->level()->relics.active) << "the board shows a level with relics";
    EXPECT_TRUE(board()->level()->cells[8][4].isRelicExit);
}

TEST_F(LevelEditor, TheDraftComesBackWhenTheEditorOpensAgain) {
    openEditor();
    choose(EditorPalette::Entry::OpenHole);
    tapCell({3, 3});
    step(2);
    const LevelDraft drawn = draft();
    app.reset();  // the window closes
    engine::Director::destroyInstance();
    openEditor();
    EXPECT_TRUE(draft() == drawn);
    EXPECT_FALSE(editor()->status().empty()) << "the strip says the draft is back";
}

TEST_F(LevelEditor, WhatTheLoaderRefusesOrChangesShowsItsReason) {
    // Files the loader cannot read open nothing and say why; values it refuses or changes
    // open, to be mended, with the reason among the problems; and saving such a level asks
    // first.
    const std::string base = editor::newLevelDraft().toText();
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string e = base;
        const size_t at = e.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return "{\"levels\": [" + e.replace(at, from.size(), to) + "]}";
    };
    struct Case {
        const char* what;
        std::string text;
        bool opens;
        const char* says;  // in the strip (refused) or among the problems (changed)
    };
    const Case cases[] = {
        {"not JSON", "{\"levels\": [", false, "not valid JSON"},
        {"not a level", "{\"levels\": [7]}", false, "not a JSON object"},
        {"no moves", edited("\"movecount\": 20,", ""), false, "has no Moves"},
        {"moves not a number", edited("\"movecount\": 20", "\"movecount\": \"many\""), false,
         "Moves is not a whole number"},
        {"a short grid", edited("      [0,0,0,0,0,0,0,0,0,0,0],\n", ""), false, "not 9 rows"},
        {"bad targets", edited("{\"target\": 0, \"count\": 0}", "{\"target\": 0}"), false,
         "form the game reads"},
        {"two scores", edited("[1000, 2000, 3000]", "[1000, 2000]"), false, "form the game reads"},
        {"two colours", edited("\"color\": 15", "\"color\": 3"), true, "Only 2 colours"},
        {"more moves than the box shows", edited("\"movecount\": 20", "\"movecount\": 10000"), true,
         "more than the 9999"},
        {"butterflies not on or off",
         edited("\"color\": 15", "\"color\": 15, \"generateButterflies\": 1"), false,
         "neither on nor off"},
        {"too tall", edited("\"Height\": 9", "\"Height\": 12"), true, "outside 1 to 9"},
        {"negative cells", edited("[0,0,0,0,0,0,0,0,0,0,0]", "[-1,0,0,0,0,0,0,0,0,0,0]"), true,
         "negative"},
        {"a score below zero", edited("[1000, 2000, 3000]", "[-5, 2000, 3000]"), true,
         "outside 0 to"},
    };
    openEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = _dir.path() + "case.json";
        std::ofstream(path, std::ios::binary) << c.text;
        editor()->document().reset(editor::newLevelDraft());
        EXPECT_EQ(editor()->openFile(path, 1), c.opens);
        step(2);
        std::string shown = editor()->status();
        for (const std::string& line : editor()->problemsView()->lines())
            shown += "\n" + line;
        EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
        if (c.opens) {
            // A refused level shows no figures, not those of the level before it.
            const bool refused = editor()->document().validation().refused;
            EXPECT_EQ(editor()->difficultyView()->text().find("the game refuses the level") !=
                          std::string::npos,
                      refused)
                << editor()->difficultyView()->text();
            EXPECT_TRUE(editor()->document().validation().needsConfirmation());
            editor()->save();
            step(20);
            EXPECT_TRUE(editor()->dialog()) << "saving asks first";
            EXPECT_EQ(readFile(path), c.text) << "nothing written before the answer";
            tap(static_cast<editor::EditorQuestionDialog*>(editor()->dialog())->button(1));
            step(20);
        } else {
            EXPECT_TRUE(draft() == editor::newLevelDraft()) << "the draft in hand stays";
        }
    }
    // What the checks find in a level that loads is said too: one case per kind is in
    // tests/game/level/LevelCheckTest.cpp; here that the words reach the screen.
    LevelDraft noTarget = editor::newLevelDraft();
    noTarget.targets[0] = {0, 0};
    editor()->document().reset(noTarget);
    step(2);
    ASSERT_EQ(editor()->problemsView()->lines().size(), 1u);
    EXPECT_NE(editor()->problemsView()->lines()[0].find("won at once"), std::string::npos);
}

namespace {

// A stand-in for the rules layer's estimator: it answers at once with playouts the test
// writes, and remembers what it was asked.
class FakeEstimator : public DifficultyEstimator {
public:
    struct Shared {
        std::vector<LevelDraft> started;
        std::vector<EstimatePlayout> mixed;  // what the main player's playouts give
        int cancels = 0;
    };
    explicit FakeEstimator(std::shared_ptr<Shared> s) : _s(std::move(s)) {}
    void start(const LevelDraft& draft, int, int runs, std::uint32_t) override {
        _s->started.push_back(draft);
        _runs = runs;
        _moves = draft.moveCount;
        ++_generation;
    }
    void cancel() override { ++_s->cancels; }
    DifficultyEstimate current() override {
        DifficultyEstimate e;
        if (_s->started.empty())
            return e;
        e.state = DifficultyEstimate::State::Done;
        e.runsWanted = _runs;
        e.moveCount = _moves;
        e.generation = _generation;
        // Playouts won with k moves to spare at the moves asked are won with k fewer.
        for (EstimatePlayout p : _s->mixed)
            e.mixedTally.add(p);
        e.mixed = e.mixedTally.summary();
        return e;
    }

private:
    std::shared_ptr<Shared> _s;
    int _runs = 0;
    int _moves = 0;
    std::uint64_t _generation = 0;
};

class LevelEditorEstimate : public LevelEditor {
protected:
    void SetUp() override {
        LevelEditor::SetUp();
        shared = std::make_shared<FakeEstimator::Shared>();
        LevelEditorScene::setEstimatorFactory(
            [s = shared] { return std::make_unique<FakeEstimator>(s); });
    }
    std::shared_ptr<FakeEstimator::Shared> shared;
};

}  // namespace

TEST_F(LevelEditorEstimate, TheEstimateStartsAgainAfterEveryChangeAndShowsItsFigures) {
    // 10 playouts: 6 won with 4, 2, 2, 1, 0, 0 moves to spare; the losses leave target 2.
    // (Played with 20 moves: each win needs 20 less its spare moves.)
    for (int spare : {4, 2, 2, 1, 0, 0})
        shared->mixed.push_back({true, spare, 0, 20 - spare});
    for (int k = 0; k < 4; ++k)
        shared->mixed.push_back({false, 0, 0b10});
    openEditor();
    step(2);
    ASSERT_EQ(shared->started.size(), 1u) << "the level is estimated as soon as it shows";
    const std::string shown = editor()->difficultyView()->text();
    EXPECT_NE(shown.find("60% won"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1.5 moves left"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Fails on target 2 in 100% of losses"), std::string::npos) << shown;

    // A stroke is one change: the estimate starts again when it ends, not on every cell.
    choose(EditorPalette::Entry::Rock);
    dragCells({2, 0}, {2, 5});
    EXPECT_EQ(shared->started.size(), 2u);
    EXPECT_EQ(shared->started.back().piece(2, 3), 52) << "the new level is estimated";
    editor()->undo();
    step(2);
    EXPECT_EQ(shared->started.size(), 3u);

    // The moves for a wanted rate: one measurement with more moves, then the moves set.
    editor()->document().edit([](LevelDraft& d) { d.moveCount = 10; });
    step(2);
    const size_t before = shared->started.size();
    editor()->findMoves(40);
    step(2);
    ASSERT_GT(shared->started.size(), before);
    EXPECT_EQ(shared->started[before].moveCount, 20) << "twice the moves, at least ten more";
    // At 20 moves 60% win; with k fewer, those with k to spare: 18 moves keep 3 of 10 wins
    // (spare >= 2), 19 keep 4 (spare >= 1): 40% is 19 moves.
    EXPECT_EQ(draft().moveCount, 19);
    EXPECT_NE(editor()->difficultyView()->text().find("19 moves give 40%"), std::string::npos);
    EXPECT_TRUE(editor()->document().canUndo()) << "the found moves are an undoable change";
}

TEST_F(LevelEditor, TheLiveEstimateIsTheAutoplayReportAndFindsTheMovesForAWinRate) {
    LevelEditorScene::setEstimatorFactory([] { return makeRulesEstimator(2); });
    openEditor(std::string(GEMLORE_SOURCE_DIR) + "/assets/levels.txt", 12);
    std::set<int> seen;
    const DifficultyEstimate e = settle(&seen, 0);
    ASSERT_EQ(e.state, DifficultyEstimate::State::Done) << e.reason;
    // The last playout may land between the panel's frame and the look above: one more
    // frame shows what the estimator has.
    step();
    EXPECT_GT(seen.size(), 2u) << "the figures refine as playouts arrive";
    // `gemlore --autoplay --levels 12 --runs 200 --seed 7`, for both players.
    for (auto [policy, estimate] :
         {std::pair{AutoplayPolicy::Mixed, e.mixed}, std::pair{AutoplayPolicy::Novice, e.novice}}) {
        AutoplayOptions options;
        options.firstLevel = options.lastLevel = 12;
        options.runs = LevelEditorScene::kEstimateRuns;
        options.seed = 7;
        options.policy = policy;
        const AutoplayOutcome out =
            runAutoplay(options, [] { return std::make_unique<RulesPlayoutDriver>(); });
        ASSERT_TRUE(out.levels[0].error.empty()) << out.levels[0].error;
        EXPECT_EQ(estimate.runs, out.levels[0].runs);
        EXPECT_EQ(estimate.wins, out.levels[0].wins) << autoplayPolicyName(policy);
        EXPECT_EQ(estimate.interval, out.levels[0].winRateCi);
    }
    const std::string shown = editor()->difficultyView()->text();
    EXPECT_NE(shown.find("200 of 200 playouts"), std::string::npos) << shown;
    EXPECT_NE(shown.find(std::to_string(int(std::lround(e.mixed.winRate * 100))) + "% won ("),
              std::string::npos)
        << shown;

    // Find: one measurement with more moves, the level's moves set, and the estimate at
    // those moves gives the rate the search promised.
    editor()->findMoves(50);
    const DifficultyEstimate searched = settle(nullptr, e.generation);
    step(3);
    const std::string found = editor()->difficultyView()->text();
    ASSERT_NE(found.find(" moves give "), std::string::npos) << found;
    const int moves = draft().moveCount;
    EXPECT_NE(found.find(std::to_string(moves) + " moves give "), std::string::npos) << found;
    const DifficultyEstimate after = settle(nullptr, searched.generation);
    step();
    EXPECT_EQ(after.moveCount, moves);
    const std::string rate = std::to_string(int(std::lround(after.mixed.winRate * 100))) + "%";
    EXPECT_NE(found.find("give " + rate + "."), std::string::npos) << found << " / " << rate;
    EXPECT_NE(editor()->difficultyView()->text().find(rate + " won ("), std::string::npos);
}

TEST_F(LevelEditor, EveryToolWorksFromTheKeyboard) {
    engine::DesktopControls controls;  // as the desktop window has them
    openEditor();
    auto key = [&](engine::KeyCode k) {
        controls.keyPressed(k);
        controls.keyReleased(k);
        step(2);
    };
    auto chord = [&](engine::KeyCode modifier, engine::KeyCode k) {
        controls.keyPressed(modifier);
        key(k);
        controls.keyReleased(modifier);
        step();
    };
    // To the board with the arrows: down the palette to the pieces, then right.
    key(engine::KeyCode::Down);
    for (int i = 0; i < 12 && controls.focusedWidget() &&
                    controls.focusedWidget()->convertToWorldSpace(engine::Vec2::ZERO).y > 900;
         ++i)
        key(engine::KeyCode::Down);
    for (int i = 0; i < 6 && !board()->focusedCell(); ++i)
        key(engine::KeyCode::Right);
    ASSERT_TRUE(board()->focusedCell()) << "the arrows reach the board's cells";
    const IntVec2 first = *board()->focusedCell();

    key(engine::KeyCode::Tab);  // the next brush after the gem: a sky gem
    EXPECT_EQ(editor()->palette()->entry(), EditorPalette::Entry::SkyGem);
    key(engine::KeyCode::Digit3);
    key(engine::KeyCode::Enter);
    EXPECT_EQ(draft().piece(first.row, first.col), 8 + 3) << "a sky gem of colour 3";

    // A rectangle: R, Enter on one corner, the arrows, Enter on the other.
    key(engine::KeyCode::R);
    editor()->palette()->choose(EditorPalette::Entry::Wall);
    key(engine::KeyCode::Plus);
    key(engine::KeyCode::Enter);
    key(engine::KeyCode::Right);
    key(engine::KeyCode::Down);
    key(engine::KeyCode::Enter);
    const IntVec2 corner = *board()->focusedCell();
    EXPECT_EQ(corner, IntVec2(first.row + 1, first.col + 1));
    for (IntVec2 p : {first, corner, IntVec2(first.row, corner.col)})
        EXPECT_EQ(draft().layer(p.row, p.col), 5) << "two-hit walls: " << p.row << "," << p.col;

    chord(engine::KeyCode::Ctrl, engine::KeyCode::Z);
    EXPECT_EQ(draft().layer(first.row, first.col), 0) << "Ctrl+Z takes the rectangle back";
    chord(engine::KeyCode::Ctrl, engine::KeyCode::Y);
    EXPECT_EQ(draft().layer(first.row, first.col), 5) << "Ctrl+Y puts it again";
    key(engine::KeyCode::M);
    EXPECT_EQ(draft().layer(first.row, draft().width - 1 - first.col), 5) << "M mirrors";
    key(engine::KeyCode::Delete);
    EXPECT_EQ(draft().cells[corner.row][corner.col], 0) << "Delete erases the focused cell";

    // Typing: a number ends with Enter, a path takes a space and Enter saves to it.
    tap(editor()->levelPanel()->movesField()->valueButton());
    key(engine::KeyCode::Digit3);
    key(engine::KeyCode::Digit1);
    key(engine::KeyCode::Enter);
    EXPECT_EQ(draft().moveCount, 31);
    EXPECT_FALSE(editor::NumberField::typingField()) << "Enter ended the typing";
    controls.keyPressed(engine::KeyCode::Ctrl);
    controls.keyPressed(engine::KeyCode::Shift);
    key(engine::KeyCode::S);
    controls.keyReleased(engine::KeyCode::Shift);
    controls.keyReleased(engine::KeyCode::Ctrl);
    step(20);
    ASSERT_TRUE(pathDialog()) << "Ctrl+Shift+S asks where to save";
    while (!pathDialog()->path().empty())
        pathDialog()->backspace();
    const std::string path = _dir.path() + "my level.json";
    for (char c : path) {
        if (c == ' ')
            controls.keyPressed(engine::KeyCode::Space);  // the key comes with its text
        input().textInput(std::string(1, c));
        if (c == ' ')
            controls.keyReleased(engine::KeyCode::Space);
        step();
    }
    EXPECT_EQ(pathDialog()->path(), path) << "the space is part of the path";
    key(engine::KeyCode::Enter);
    step(20);
    EXPECT_FALSE(editor()->dialog()) << "Enter took the dialog's first choice";
    EXPECT_EQ(editor()->path(), path);
    EXPECT_EQ(readFile(path), draft().toFileText());
}
