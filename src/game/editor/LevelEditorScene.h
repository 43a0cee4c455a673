// LevelEditorScene: the level editor's screen.
//
// A 1600 x 1280 design of three columns: the palette (EditorPalette) on the left, the level
// as it will look in play (EditorBoardView: the in-level screen's column, at its own scale)
// in the middle with a strip under the board for the file's name, the brush, what just
// happened and the Play button, and on the right the file buttons, the level's numbers
// (EditorLevelPanel), the live difficulty estimate (EditorDifficultyView) and what the game
// makes of the level (EditorProblemsView). The screen owns the EditorDocument (the draft and
// its undo history) and the estimator; every change of the draft redraws what depends on it,
// keeps the draft (EditorFiles) and starts the estimate again.
//
// Drawing: a press on a cell starts a stroke of the palette's brush, the drag carries it over
// the cells it crosses, the release ends it; with the rectangle a drag spans the rectangle,
// and a click fixes its first corner for a second click (or Enter) to fix the other, so the
// keyboard focus and a controller draw rectangles too. Keys: Ctrl+Z undo, Ctrl+Y or
// Ctrl+Shift+Z redo, Ctrl+S save, Ctrl+Shift+S save as, Ctrl+O open, Ctrl+N new, Ctrl+P or a
// controller's Start play; P paint, R rectangle, E erase, M mirror, Tab and Shift+Tab the
// next and previous brush, 0 to 7 the colour, minus and plus the hits, Delete erases the
// focused cell, Escape cancels what is being drawn or typed (otherwise it asks to leave).
//
// Play puts the draft into the level manager as a level of its own and pushes the real
// in-level screen (GamePlayScene) at the game's design size; when the level ends the screen
// pops back here with the draft and its history as they were, and the strip says how it went.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/event/Event.h"
#include "game/editor/DifficultyEstimator.h"
#include "game/editor/EditorBoardView.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/LevelFile.h"
#include "game/services/Localization.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace editor {

class EditorDifficultyView;
class EditorLevelPanel;
class EditorPalette;
class EditorProblemsView;
class NumberField;

struct EditorOptions {
    std::string file;        // opened at start; "" opens the kept draft, or a new level
    int levelNumber = 1;     // the level of a pack file to open
    std::uint32_t seed = 0;  // the estimate's playouts (as --autoplay --seed)
};

class LevelEditorScene : public engine::Layer,
                         public EditorBoardView::Listener,
                         public pro::ILocalized {
public:
    static constexpr float kDesignWidth = 1600.0f;
    static constexpr float kDesignHeight = 1280.0f;
    static constexpr int kEstimateRuns = 200;  // playouts per policy

    using EstimatorFactory = std::function<std::unique_ptr<DifficultyEstimator>()>;
    // How the editor's estimator is made (tests set their own). The default one plays the
    // level on the rules (makeRulesEstimator).
    static void setEstimatorFactory(EstimatorFactory factory);

    // A new scene holding the editor (it sets the design size it needs).
    static engine::Scene* createScene(const EditorOptions& options);
    static LevelEditorScene* _instance;

    LevelEditorScene() = default;
    ~LevelEditorScene() override;
    bool init(const EditorOptions& options);
    void onEnter() override;
    void update(float dt) override;
    void onLanguageChanged() override;

    // ---- what the buttons and keys do (tests call them too) ----
    void newLevel();
    // Opens level `number` of the file at `path`; false (and the reason in the strip, the
    // draft kept) when it cannot.
    bool openFile(const std::string& path, int number);
    // Opens a file's text that came without a path (a page's upload).
    bool openText(const std::string& name, const std::string& text, int number);
    // Saves to the file in hand (asking for one first when there is none): a level of a pack
    // in its place there, a level file whole; a level the game would refuse or change, or a
    // file that would lose other levels, asks before it is written.
    void save();
    bool saveAs(const std::string& path);
    bool addToPack(const std::string& path, int number, LevelFile::PackPlace place);
    void askOpen();
    void askSaveAs();
    void askAddToPack();
    // Plays the draft in the real in-level screen; false when the game refuses it.
    bool play();
    void undo();
    void redo();
    void mirror();
    // Looks for the moves that give the main player `percent` % wins.
    void findMoves(int percent);
    // The back key: cancels a rectangle or typing, otherwise asks to leave.
    void back();

    // ---- what is on screen ----
    EditorDocument& document() { return _doc; }
    EditorBoardView* boardView() const { return _board; }
    EditorPalette* palette() const { return _palette; }
    EditorLevelPanel* levelPanel() const { return _levelPanel; }
    EditorProblemsView* problemsView() const { return _problems; }
    EditorDifficultyView* difficultyView() const { return _difficulty; }
    engine::Button* fileButton(int i) const { return i >= 0 && i < 5 ? _fileButtons[i] : nullptr; }
    engine::Button* playButton() const { return _playButton; }
    // The options under the board for countdown gems and relics, for tests.
    NumberField* countdownField(int i) const { return _countdownFields[i]; }
    engine::Button* countdownToggle() const { return _countdownToggle; }
    engine::Button* relicToggle() const { return _relicToggle; }
    engine::Button* relicColumn(int c) const {
        return c >= 0 && c < 11 ? _relicColumns[c] : nullptr;
    }
    NumberField* relicAtOnceField() const { return _relicAtOnce; }
    const std::string& path() const { return _path; }
    const std::string& status() const { return _statusText; }
    // The dialog open over the editor, if any.
    engine::Node* dialog() const;
    DifficultyEstimator* estimator() const { return _estimator.get(); }
    // The figures the panel shows now (asking the estimator would play in a page).
    const DifficultyEstimate& shownEstimate() const { return _shownEstimate; }
    // The number the level plays as (its number in the pack it came from, or 1).
    int levelNumber() const { return _number; }

    // ---- EditorBoardView::Listener ----
    void onCellPressed(pro::IntVec2 cell) override;
    void onCellDragged(pro::IntVec2 cell) override;
    void onCellReleased(pro::IntVec2 cell) override;

private:
    void build();
    void buildIdeaRows();
    void refresh();
    void refreshIdeaRows();
    void setStatus(const std::string& text);
    void keyPressed(engine::KeyCode key, engine::Event* event);
    void keyReleased(engine::KeyCode key);
    bool writeLevel(const std::string& path);
    // Runs `then` at once for a level the game takes as it is, or after the designer said
    // yes to what the game would refuse or change.
    void confirmProblems(std::function<void()> then);
    // Runs `then` at once when nothing is unsaved, or after the designer chose to drop it.
    void confirmDiscard(std::function<void()> then);
    // Runs `then` at once when `path` holds no file or a one-level file, or after the
    // designer agreed to write the level over a pack or a file of something else.
    void confirmOverwrite(const std::string& path, std::function<void()> then);
    void showDialog(engine::Node* dialog);
    void startEstimate();
    // Reads the figures the search waits for (the frame's one look at the estimate).
    void updateSearch(const DifficultyEstimate& estimate);
    void playEnded();
    std::string fileName() const;

    EditorDocument _doc;
    EditorOptions _options;
    std::unique_ptr<DifficultyEstimator> _estimator;
    std::string _path;  // the file the draft came from or was saved to; "" for none
    std::string _packPath;
    int _number = 1;
    int _fileLevels = 1;  // levels in the file in hand (a pack has many)
    int _shownRevision = -1;
    int _keptRevision = -1;
    bool _pendingRectangle = false;  // a rectangle's first corner is set by a click
    pro::IntVec2 _pressedCell;
    bool _ctrl = false;
    bool _shift = false;
    bool _playing = false;
    std::uint64_t _estimateStarts = 0;
    std::uint64_t _estimateLogged = 0;  // the last estimate whose times went to the log
    struct Search {
        bool active = false;
        int wanted = 0;      // percent
        int playedWith = 0;  // the moves the search's playouts have
        int revision = 0;    // of the draft it searches for
        std::uint64_t start = 0;
    } _search;
    std::string _searchNote;
    DifficultyEstimate _shownEstimate;

    EditorPalette* _palette = nullptr;
    EditorBoardView* _board = nullptr;
    EditorLevelPanel* _levelPanel = nullptr;
    EditorProblemsView* _problems = nullptr;
    EditorDifficultyView* _difficulty = nullptr;
    engine::Button* _fileButtons[5] = {};
    engine::Button* _playButton = nullptr;
    engine::Label* _title = nullptr;
    engine::Label* _brushLine = nullptr;
    engine::Label* _status = nullptr;
    std::string _statusText;
    engine::Node* _blackholeRow = nullptr;
    NumberField* _blackholeFields[3] = {};
    // The brush's options under the board for countdown gems and relics (the level's own
    // "countdown" and "relics" with them).
    engine::Node* _countdownRow = nullptr;
    NumberField* _countdownFields[4] = {};  // this gem, the level's start, per turn, every
    engine::Button* _countdownToggle = nullptr;
    engine::Node* _relicRow = nullptr;
    engine::Button* _relicToggle = nullptr;
    engine::Button* _relicColumns[11] = {};
    NumberField* _relicAtOnce = nullptr;
    // The dialog last opened, kept alive here so that asking whether it is still open never
    // reads a dialog that has gone.
    mutable engine::RefPtr<engine::Node> _dialog;
};

}  // namespace editor
