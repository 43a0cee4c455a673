// The level editor's screen: construction, what a change redraws, drawing on the board and
// the keys. Files, play and the move search are in LevelEditorActions.cpp.
#include "game/editor/LevelEditorScene.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "game/editor/EditorDialogs.h"
#include "game/editor/EditorDraft.h"
#include "game/editor/EditorFiles.h"
#include "game/editor/EditorLevelPanel.h"
#include "game/editor/EditorPalette.h"
#include "game/editor/EditorSidePanels.h"
#include "game/editor/EditorTexts.h"
#include "game/editor/EditorUi.h"
#include "game/editor/RulesPlayouts.h"

using namespace engine;
using pro::IntVec2;

namespace editor {
namespace {

constexpr float kColumn = 240;  // the game column's left edge
constexpr float kRight = 960;   // the right column's left edge
// Above the 0 to 2 that build() gives the screen's own children, so a dialog is drawn over all of
// them.
constexpr int kDialogZ = 100;

// Held in a function-local static, so it is constructed on first use and does not depend on the
// order in which other files' globals are set up.
LevelEditorScene::EstimatorFactory& estimatorFactory() {
    static LevelEditorScene::EstimatorFactory factory;
    return factory;
}

}  // namespace

LevelEditorScene* LevelEditorScene::_instance = nullptr;

// Takes effect for editors created afterwards, since init() reads the factory once. Setting an
// empty function brings the rules estimator back.
void LevelEditorScene::setEstimatorFactory(EstimatorFactory factory) {
    estimatorFactory() = std::move(factory);
}

// The layer starts with the one reference that new gives it. A failed init() drops that reference
// here; otherwise autorelease() hands it on and the scene's addChild() keeps the layer alive.
// Returns null on failure, with the design size already changed.
Scene* LevelEditorScene::createScene(const EditorOptions& options) {
    Director::getInstance()->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    auto* layer = new LevelEditorScene();
    if (!layer->init(options)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

LevelEditorScene::~LevelEditorScene() {
    // Another editor may have been initialised since and taken the pointer over, so it is cleared
    // only while it still points here.
    if (_instance == this)
        _instance = nullptr;
    if (_estimator)
        _estimator->cancel();
    // Written once more at the end, because update() keeps the draft only on a frame that sees a
    // new revision outside a stroke; an edit after the last such frame would be lost.
    keepDraft(EditorFiles::current(), _doc.draft(), _path, _number);
}

bool LevelEditorScene::init(const EditorOptions& options) {
    if (!Layer::init())
        return false;
    _instance = this;
    _options = options;
    setContentSize(Size(kDesignWidth, kDesignHeight));
    EstimatorFactory& factory = estimatorFactory();
    _estimator = factory ? factory() : makeRulesEstimator();

    // What to edit: the file asked for, else the draft kept from last time, else a new level.
    _doc.reset(newLevelDraft());
    // A file that was asked for wins over the kept draft even when it cannot be opened: the new
    // level set just above then stays. The strip's label does not exist yet, so setStatus() only
    // stores its text here and build() shows it.
    if (!options.file.empty()) {
        openFile(options.file, options.levelNumber);
    } else if (KeptDraft kept = readKeptDraft(EditorFiles::current()); kept.found) {
        _doc.reset(kept.draft);
        _path = kept.path;
        _number = kept.number;
        if (!_path.empty() && EditorFiles::current().hasPaths()) {
            OpenedLevel onDisk;
            // A false result means the level was read. If the file has gone or cannot be read, the
            // kept draft is still edited, _fileLevels stays 1 and the title shows no level number.
            if (!LevelFile::read(_path, _number, onDisk)) {
                _doc.setSaved(onDisk.draft);  // what differs from the file shows as changed
                _fileLevels = onDisk.levelCount;
            }
        }
        setStatus(tr("editor_draft_restored"));
    }
    // Comes after the document is settled, because build() ends in refresh(), which draws the
    // draft as it stands.
    build();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode k, Event* e) { keyPressed(k, e); };
    keys->onKeyReleased = [this](KeyCode k, Event*) { keyReleased(k); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    scheduleUpdate();
    // Needed by hand for the first level: build() has already recorded the current revision as
    // shown, so update() would see no change and start nothing.
    startEstimate();
    return true;
}

void LevelEditorScene::onEnter() {
    // Back from a test play: the editor's own shape again.
    Director::getInstance()->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    Layer::onEnter();
}

// Makes the whole screen from nothing, at start and again on a change of language. The widget
// pointers are replaced along the way, while the document, the paths, the estimator and the status
// text live outside the widgets and carry over. A dialog that was open goes with the other
// children, and dialog() then reports none.
void LevelEditorScene::build() {
    removeAllChildrenWithCleanup(true);
    _palette = EditorPalette::create();
    _palette->onChanged = [this] {
        // A change of brush in the middle of a drag keeps what was drawn so far. A rectangle that
        // has only its first corner is thrown away instead, by the cancelStroke() below, since its
        // other corner was never chosen.
        if (_doc.inStroke() && !_pendingRectangle)
            _doc.endStroke();
        _pendingRectangle = false;
        if (_doc.inStroke())
            _doc.cancelStroke();
        const EditorPalette::Entry e = _palette->entry();
        _blackholeRow->setVisible(e == EditorPalette::Entry::Blackhole);
        _countdownRow->setVisible(e == EditorPalette::Entry::Countdown);
        _relicRow->setVisible(e == EditorPalette::Entry::Relic ||
                              e == EditorPalette::Entry::RelicExit);
        setFitted(_brushLine, brushName(_palette->brush()), 680);
    };
    _palette->onCommand = [this](EditorPalette::Command c) {
        if (c == EditorPalette::Command::Undo)
            undo();
        else if (c == EditorPalette::Command::Redo)
            redo();
        else
            mirror();
    };
    addChild(_palette, 1);

    _board = EditorBoardView::create(this);
    _board->setPosition(kColumn, 0);
    addChild(_board, 0);

    // The strip under the board: the file, the brush, what happened, and Play.
    _title = label("", 26, Color3B::WHITE, TextHAlignment::Left);
    _title->setPosition(kColumn + 24, 236);
    addChild(_title, 2);
    _brushLine = label("", 22, Color3B(255, 230, 160), TextHAlignment::Left);
    _brushLine->setPosition(kColumn + 24, 198);
    addChild(_brushLine, 2);
    _status = label("", 20, Color3B(220, 220, 235), TextHAlignment::Left, 430, false);
    _status->setAnchorPoint(Vec2(0, 1));
    _status->setPosition(kColumn + 24, 176);
    addChild(_status, 2);
    _playButton = textButton(
        tr("editor_play"), Size(220, 96), ButtonLook::Green, [this] { play(); }, 36);
    _playButton->setPosition(kColumn + 590, 110);
    addChild(_playButton, 2);
    _blackholeRow = Node::create();
    _blackholeRow->setPosition(kColumn + 24, 20);
    addChild(_blackholeRow, 2);
    Label* bh =
        label(tr("editor_blackhole_counters"), 18, Color3B(255, 230, 160), TextHAlignment::Left);
    setFitted(bh, tr("editor_blackhole_counters"), 420);
    bh->setPosition(0, 76);
    _blackholeRow->addChild(bh);
    for (int k = 0; k < 3; ++k) {
        // The value goes in before onChange is assigned, so filling a field cannot run the
        // handler, which reads all three fields while the later ones are not made yet.
        NumberField* f = NumberField::create(138, 0, 9, 1);
        f->setPosition(float(k) * 144, 6);
        f->setValue(k == 0 ? 3 : k == 1 ? 2 : 0);  // 320: the starter levels' blackhole
        f->onChange = [this](int) {
            // The three fields are the hundreds, tens and units of one number: 3, 2 and 0 give 3 *
            // 100 + 2 * 10 + 0 = 320. Each field is limited to 0 to 9, so the digits cannot run
            // into each other.
            const int v = _blackholeFields[0]->value() * 100 + _blackholeFields[1]->value() * 10 +
                          _blackholeFields[2]->value();
            _palette->setBlackholeCounters(v);
            setFitted(_brushLine, brushName(_palette->brush()), 680);
        };
        _blackholeRow->addChild(f);
        _blackholeFields[k] = f;
    }
    _blackholeRow->setVisible(false);
    buildIdeaRows();

    // The right column: files, the level's numbers, the difficulty, the problems.
    const bool paths = EditorFiles::current().hasPaths();
    struct FileAction {
        const char* key;
        std::function<void()> act;
    };
    const FileAction actions[5] = {
        {"editor_new", [this] { newLevel(); }},
        {paths ? "editor_open" : "editor_upload", [this] { askOpen(); }},
        {paths ? "editor_save" : "editor_download", [this] { save(); }},
        {"editor_save_as", [this] { askSaveAs(); }},
        {"editor_add_to_pack", [this] { askAddToPack(); }},
    };
    // A page has no "save as": a download always asks the browser where.
    const int shown = paths ? 5 : 4;
    // The buttons share the 640 wide column less a 16 margin on each side. Five buttons have four
    // gaps, (608 - 32) / 5 = 115.2 each; four have three, (608 - 24) / 4 = 146.
    const float gap = 8, w = (640 - 32 - gap * float(shown - 1)) / float(shown);
    // i is the button's fixed index in _fileButtons and slot its place in the row. Without paths
    // the "save as" button is still made, so the indices hold, but it is hidden and does not use
    // up its slot: button 4 lands in slot 3.
    for (int i = 0, slot = 0; i < 5; ++i) {
        Button* b = textButton(tr(actions[i].key), Size(w, 64),
                               i == 0 ? ButtonLook::Orange : ButtonLook::Blue, actions[i].act, 21);
        b->setPosition(kRight + 16 + w / 2 + float(slot) * (w + gap), 1236);
        addChild(b, 1);
        _fileButtons[i] = b;
        if (i == 3 && !paths)
            b->setVisible(false);
        else
            ++slot;
    }

    _levelPanel = EditorLevelPanel::create(&_doc);
    // The right column is stacked down from y = 1190: the level panel, a gap of 6, then the
    // difficulty view. The problems view is placed from the bottom edge, so changing either height
    // constant moves the upper panels towards it.
    _levelPanel->setPosition(kRight, 1190 - EditorLevelPanel::kHeight);
    addChild(_levelPanel, 1);
    _difficulty = EditorDifficultyView::create();
    _difficulty->setPosition(kRight,
                             1190 - EditorLevelPanel::kHeight - 6 - EditorDifficultyView::kHeight);
    _difficulty->onFind = [this](int percent) { findMoves(percent); };
    addChild(_difficulty, 1);
    _problems = EditorProblemsView::create();
    _problems->setPosition(kRight, 6);
    addChild(_problems, 1);

    setFitted(_brushLine, brushName(_palette->brush()), 680);
    // Puts back the text stored before the label existed, or the one shown before a rebuild. That
    // text is kept as it was worded, so after a change of language it stays in the old one until
    // the next status.
    setStatus(_statusText);
    _shownRevision = -1;
    refresh();
}

// Builds the two option rows. They mix two kinds of setting: the first countdown field changes
// only the palette's brush, while the toggles, the other fields and the column buttons edit the
// level through _doc.edit(), so their effect comes back to the screen through refreshIdeaRows().
void LevelEditorScene::buildIdeaRows() {
    auto caption = [](Node* row, const std::string& text, float x, float y, float width) {
        Label* l = label(text, 18, Color3B(255, 230, 160), TextHAlignment::Left);
        setFitted(l, text, width);
        l->setPosition(x, y);
        row->addChild(l);
        return l;
    };
    // Pressing the box only runs act; the tick is not switched here. refreshIdeaRows() finds it by
    // the name "tick" and sets it from the draft, so it also follows an undo. Renaming the node
    // would leave the tick stuck.
    auto toggle = [](Node* row, float x, float y, std::function<void()> act) {
        Button* b = Button::create("images/ui/common/checkbox_bg.png");
        b->setAnchorPoint(Vec2(0.5f, 0.5f));
        b->setScale(0.7f);
        b->setPosition(x, y);
        b->addClickEventListener([act](Ref*) { act(); });
        Node* tick = spriteNode("images/ui/common/checkbox_tick.png");
        tick->setName("tick");
        tick->setPosition(b->getContentSize().width / 2, b->getContentSize().height / 2);
        b->addChild(tick, 1);
        row->addChild(b);
        return b;
    };
    // The handler outlives this call, so apply and key are captured by value. key is a bare
    // pointer, though: pass a string literal or something that lives as long as the field.
    auto field = [this](Node* row, float x, float y, float width, int low, int high,
                        std::function<void(LevelDraft&, int)> apply, const char* key) {
        NumberField* f = NumberField::create(width, low, high, 1);
        f->setScale(0.8f);
        f->setPosition(x, y);
        f->onChange = [this, apply, key](int v) {
            _doc.edit([&](LevelDraft& d) { apply(d, v); }, key);
        };
        row->addChild(f);
        return f;
    };

    // Countdown gems: this gem's number, and whether and how the level makes new ones.
    _countdownRow = Node::create();
    _countdownRow->setPosition(kColumn + 24, 16);
    addChild(_countdownRow, 2);
    caption(_countdownRow, tr("editor_countdown_this"), 0, 116, 300);
    _countdownFields[0] = NumberField::create(150, 0, 99, 1);
    _countdownFields[0]->setScale(0.8f);
    _countdownFields[0]->setPosition(310, 94);
    _countdownFields[0]->onChange = [this](int v) {
        _palette->setCountdownNumber(v);
        setFitted(_brushLine, brushName(_palette->brush()), 680);
    };
    _countdownRow->addChild(_countdownFields[0]);
    _countdownToggle = toggle(_countdownRow, 14, 60, [this] {
        _doc.edit([](LevelDraft& d) { d.countdown.present = !d.countdown.present; });
    });
    caption(_countdownRow, tr("editor_countdown_new"), 36, 60, 420);
    const char* keys[3] = {"editor_countdown_start", "editor_countdown_per_turn",
                           "editor_countdown_every"};
    // Field 0 is the brush's own number, so the level's three values sit at k + 1. Their ranges
    // are 1 to 99 for the start, 0 to 3 per turn and 1 to 99 for every.
    for (int k = 0; k < 3; ++k) {
        caption(_countdownRow, tr(keys[k]), float(k) * 150, 18, 60);
        _countdownFields[k + 1] = field(
            _countdownRow, 62 + float(k) * 150, -4, 110, k == 1 ? 0 : 1, k == 1 ? 3 : 99,
            [k](LevelDraft& d, int v) {
                // Entering any of the three numbers also switches the level's countdown on,
                // without the toggle. The has flags mark the per-turn and every values as given;
                // the start has no such flag.
                d.countdown.present = true;
                if (k == 0)
                    d.countdown.start = v;
                if (k == 1)
                    d.countdown.perTurn = v, d.countdown.hasPerTurn = true;
                if (k == 2)
                    d.countdown.every = v, d.countdown.hasEvery = true;
            },
            k == 0   ? "countdown.start"
            : k == 1 ? "countdown.perTurn"
                     : "countdown.every");
    }
    _countdownRow->setVisible(false);

    // Relics: whether the level drops them, from which columns, how many at once.
    _relicRow = Node::create();
    _relicRow->setPosition(kColumn + 24, 16);
    addChild(_relicRow, 2);
    _relicToggle = toggle(_relicRow, 14, 110, [this] {
        _doc.edit([](LevelDraft& d) { d.relics.present = !d.relics.present; });
    });
    caption(_relicRow, tr("editor_relics_drop"), 36, 110, 420);
    for (int c = 0; c < 11; ++c) {
        Button* b = textButton(
            std::to_string(c + 1), Size(36, 36), ButtonLook::Blue,
            [this, c] {
                // A press adds the column or takes it out again. Buttons are labelled from 1 but
                // the list counts from 0: with {2, 5}, the button marked 4 appends 3 and sorting
                // gives {2, 3, 5}. Sorting makes the same choice of columns yield the same list
                // whatever the order of the presses.
                _doc.edit([c](LevelDraft& d) {
                    d.relics.present = d.relics.hasColumns = true;
                    auto& cols = d.relics.columns;
                    auto at = std::find(cols.begin(), cols.end(), c);
                    if (at == cols.end())
                        cols.push_back(c);
                    else
                        cols.erase(at);
                    std::sort(cols.begin(), cols.end());
                });
            },
            18);
        b->setPosition(18 + float(c) * 40, 66);
        _relicRow->addChild(b);
        _relicColumns[c] = b;
    }
    caption(_relicRow, tr("editor_relics_at_once"), 0, 18, 200);
    _relicAtOnce = field(
        _relicRow, 210, -4, 140, 1, 4,
        [](LevelDraft& d, int v) {
            d.relics.present = d.relics.hasAtOnce = true;
            d.relics.atOnce = v;
        },
        "relics.atOnce");
    _relicRow->setVisible(false);
}

// Copies the level's values from the draft into the rows, whether or not they are visible.
// _countdownFields[0] is left out on purpose of its role: it belongs to the brush, not to the
// level.
void LevelEditorScene::refreshIdeaRows() {
    const LevelDraft& d = _doc.draft();
    if (Node* t = _countdownToggle->getChildByName("tick"))
        t->setVisible(d.countdown.present);
    _countdownFields[1]->setValue(d.countdown.start);
    _countdownFields[2]->setValue(d.countdown.perTurn);
    _countdownFields[3]->setValue(d.countdown.every);
    if (Node* t = _relicToggle->getChildByName("tick"))
        t->setVisible(d.relics.present);
    for (int c = 0; c < 11; ++c) {
        const bool on = std::find(d.relics.columns.begin(), d.relics.columns.end(), c) !=
                        d.relics.columns.end();
        setChosen(_relicColumns[c], on);
        // Eleven buttons are made once; those beyond the board's width are only hidden, so a
        // change of width needs no rebuild.
        _relicColumns[c]->setVisible(c < d.width);
    }
    _relicAtOnce->setValue(d.relics.atOnce);
}

// Texts are looked up while the widgets are made, so new words need new widgets. The difficulty
// figures return with the next update(), which shows them every frame.
void LevelEditorScene::onLanguageChanged() {
    build();
}

// ---- a change redraws what depends on it ---------------------------------------------------

void LevelEditorScene::refresh() {
    // Marks this revision as drawn, so update() leaves the widgets alone until the document's
    // revision differs again.
    _shownRevision = _doc.revision();
    _board->show(_doc, _number);
    _levelPanel->refresh();
    refreshIdeaRows();
    _problems->show(_doc.validation());
    const std::string name = fileName();
    setFitted(_title, _doc.isModified() ? fill("editor_changed", {name}) : name, 680);
}

void LevelEditorScene::update(float) {
    if (_doc.revision() != _shownRevision) {
        refresh();
        // During a stroke the board is redrawn for each change, but the playouts and the write of
        // the draft wait for a revision seen outside a stroke; otherwise a drag would restart and
        // save again and again.
        if (!_doc.inStroke()) {
            if (_search.active && _search.revision != _doc.revision())
                _search.active = false;  // the level changed under the search
            // While a search for moves is still active the estimator is working for it, so an
            // ordinary estimate must not be started over it.
            if (!_search.active)
                startEstimate();
            if (_keptRevision != _doc.revision()) {
                _keptRevision = _doc.revision();
                keepDraft(EditorFiles::current(), _doc.draft(), _path, _number);
            }
        }
    }
    // A rectangle whose first corner is set follows the keyboard focus to its other corner.
    if (_pendingRectangle && _doc.inStroke())
        if (std::optional<IntVec2> f = _board->focusedCell())
            _doc.strokeTo(*f);
    // Once a frame: in a page without threads this is where the playouts run.
    DifficultyEstimate estimate = _estimator->current();
    // The estimator may still hold the figures of the last level that could be played, so they are
    // replaced for display. The Failed state also keeps them out of the log below.
    if (_doc.validation().refused) {
        estimate = DifficultyEstimate{};  // the last level's figures are not this one's
        estimate.state = DifficultyEstimate::State::Failed;
        estimate.reason = tr("editor_estimate_refused");
    }
    // A finished estimate is returned again on later frames; remembering its generation logs it
    // once.
    if (estimate.state == DifficultyEstimate::State::Done &&
        estimate.generation != _estimateLogged) {
        _estimateLogged = estimate.generation;
        engine::logf(engine::LogLevel::Info, "Editor",
                     "estimate of %d moves: %d + %d playouts, the first after %.3f s, all after "
                     "%.3f s (longest slice of a frame %.1f ms)",
                     estimate.moveCount, estimate.mixed.runs, estimate.novice.runs,
                     estimate.secondsToFirst, estimate.seconds, estimate.longestSlice * 1000);
    }
    // Runs before show(), so a note changed by the search appears in the same frame as the figures
    // that caused it. The estimate is moved away last, once nobody here needs it.
    updateSearch(estimate);
    _difficulty->show(estimate, _searchNote);
    _shownEstimate = std::move(estimate);
}

// The text is stored even without a label, which is how a status set before build() reaches the
// screen.
void LevelEditorScene::setStatus(const std::string& text) {
    _statusText = text;
    if (_status)
        _status->setString(text);
}

// Gives the part after the last slash, plus the level's caption when the file holds several:
// "levels/a.json" with one level reads "a.json", and with three levels and _number 2 it reads
// "a.json: " and the caption for 2.
std::string LevelEditorScene::fileName() const {
    if (_path.empty())
        return tr("editor_untitled");
    const size_t slash = _path.find_last_of('/');
    const std::string name = slash == std::string::npos ? _path : _path.substr(slash + 1);
    return _fileLevels > 1 ? name + ": " + fill("level_caption", {num(_number)}) : name;
}

Node* LevelEditorScene::dialog() const {
    // A dialog counts as open only while it is a child of this layer. Once it has been removed,
    // the reference is dropped here, on the next question, which is why _dialog is mutable.
    if (_dialog && _dialog->getParent() == this)
        return _dialog.get();
    _dialog = nullptr;  // closed: let it go
    return nullptr;
}

// Anything that is not a Popup, null included, is ignored. A number being typed is accepted first,
// so the dialog's action works on a draft that includes it.
void LevelEditorScene::showDialog(Node* dlg) {
    auto* popup = dynamic_cast<pro::Popup*>(dlg);
    if (!popup)
        return;
    if (NumberField* f = NumberField::typingField())
        f->endTyping(true);
    _dialog = RefPtr<Node>(dlg);
    popup->show(this, kDialogZ, nullptr);
}

// ---- drawing -------------------------------------------------------------------------------

void LevelEditorScene::onCellPressed(IntVec2 cell) {
    if (NumberField* f = NumberField::typingField())
        f->endTyping(true);
    // Both halves of the test matter: the flag alone could be left from a stroke that has ended,
    // and then the press must begin a new one.
    if (_pendingRectangle && _doc.inStroke()) {
        // The second click (or Enter) fixes the rectangle's other corner.
        _pendingRectangle = false;
        _doc.strokeTo(cell);
        _doc.endStroke();
        _pressedCell = pro::IntVec2::MINUS_ONE;
        return;
    }
    _doc.beginStroke(_palette->brush(), _palette->shape(), cell);
    _pressedCell = cell;
    // Cells count from 0 but are shown from 1, so row 0, column 4 reads as 1 and 5.
    setFitted(_brushLine,
              brushName(_palette->brush()) + "   " +
                  fill("editor_cell_at", {num(cell.row + 1), num(cell.col + 1)}),
              680);
}

void LevelEditorScene::onCellDragged(IntVec2 cell) {
    // A rectangle waiting for its second corner does not follow the drag; update() moves that
    // corner with the focused cell instead.
    if (_doc.inStroke() && !_pendingRectangle && _pressedCell != pro::IntVec2::MINUS_ONE)
        _doc.strokeTo(cell);
}

void LevelEditorScene::onCellReleased(IntVec2 cell) {
    if (!_doc.inStroke() || _pendingRectangle || _pressedCell == pro::IntVec2::MINUS_ONE)
        return;
    // Only the cell of the release is compared, so a drag that goes out and returns to its first
    // cell also counts as a click and leaves the stroke open for a second corner.
    if (_palette->shape() == EditorDocument::Shape::Rectangle && cell == _pressedCell) {
        _pendingRectangle = true;  // a click: the other corner comes with the next one
        return;
    }
    // The release may come on a cell that no drag reported, so the stroke is taken there before it
    // ends.
    _doc.strokeTo(cell);
    _doc.endStroke();
    _pressedCell = pro::IntVec2::MINUS_ONE;
}

void LevelEditorScene::undo() {
    // A flag left set after its stroke has gone would make onCellDragged() and onCellReleased()
    // ignore the next stroke, which would then stay open. redo() and mirror() clear it for the
    // same reason.
    _pendingRectangle = false;
    _doc.undo();
}

void LevelEditorScene::redo() {
    _pendingRectangle = false;
    _doc.redo();
}

void LevelEditorScene::mirror() {
    _pendingRectangle = false;
    _doc.mirror();
}

// ---- keys ----------------------------------------------------------------------------------

void LevelEditorScene::keyReleased(KeyCode key) {
    if (key == KeyCode::Ctrl)
        _ctrl = false;
    if (key == KeyCode::Shift)
        _shift = false;
}

// Tests go from the most specific to the least: modifiers, then a number field being typed in,
// then Ctrl shortcuts, then plain keys. The order keeps a key from doing two things, such as P
// picking the paint shape during Ctrl+P.
void LevelEditorScene::keyPressed(KeyCode key, Event* event) {
    // Tracked before the typing check, so _ctrl and _shift are right even when the key goes down
    // while a field has the typing.
    if (key == KeyCode::Ctrl || key == KeyCode::Shift) {
        (key == KeyCode::Ctrl ? _ctrl : _shift) = true;
        return;
    }
    const bool digit = key >= KeyCode::Digit0 && key <= KeyCode::Digit9;
    if (NumberField* f = NumberField::typingField()) {
        // A field being typed in takes every other key, even those it has no use for, so a letter
        // cannot change the brush and Backspace removes a digit rather than leaving the editor.
        event->stopPropagation();
        if (digit)
            f->typeDigit(int(key) - int(KeyCode::Digit0));
        else if (key == KeyCode::Backspace)
            f->typeBackspace();
        else if (key == KeyCode::Back)
            f->endTyping(false);
        else if (key == KeyCode::Enter)
            f->endTyping(true);
        return;
    }
    if (_ctrl) {
        switch (key) {
            case KeyCode::Z:
                _shift ? redo() : undo();
                break;
            case KeyCode::Y:
                redo();
                break;
            case KeyCode::S:
                _shift ? askSaveAs() : save();
                break;
            case KeyCode::O:
                askOpen();
                break;
            case KeyCode::N:
                newLevel();
                break;
            case KeyCode::P:
                play();
                break;
            default:
                // An unknown Ctrl combination is passed on to other listeners, and it does not
                // fall through to the plain keys: Ctrl+R does not choose the rectangle.
                return;
        }
        event->stopPropagation();
        return;
    }
    // Relies on the digit codes being consecutive: Digit5 less Digit0 gives colour 5. 8 and 9 are
    // not colours and end in the default case below.
    if (digit && key <= KeyCode::Digit7) {
        _palette->setColour(int(key) - int(KeyCode::Digit0));
        return;
    }
    switch (key) {
        case KeyCode::P:
            _palette->setShape(EditorDocument::Shape::Free);
            break;
        case KeyCode::R:
            _palette->setShape(EditorDocument::Shape::Rectangle);
            break;
        case KeyCode::E:
            _palette->choose(EditorPalette::Entry::Erase);
            break;
        case KeyCode::M:
            mirror();
            break;
        case KeyCode::Tab:
            _palette->step(_shift ? -1 : 1);
            break;
        case KeyCode::Minus:
            // Hits stay within 1 to 5: minus at 1 and plus at 5 change nothing.
            _palette->setHits(std::max(1, _palette->hits() - 1));
            break;
        case KeyCode::Plus:
            _palette->setHits(std::min(5, _palette->hits() + 1));
            break;
        case KeyCode::Delete:
            if (std::optional<IntVec2> f = _board->focusedCell()) {
                // Uses a brush of its own, so the one chosen in the palette stays. A stroke begun
                // and ended on one cell goes through the same path as drawing with the pointer.
                // Without a focused cell nothing is erased.
                EditorBrush erase;
                erase.kind = EditorBrush::Kind::Erase;
                _doc.beginStroke(erase, EditorDocument::Shape::Free, *f);
                _doc.endStroke();
            }
            break;
        case KeyCode::Menu:
            play();
            break;
        case KeyCode::Back:
        case KeyCode::Backspace:
            back();
            break;
        default:
            // Keys with no meaning here return before stopPropagation(), so other listeners still
            // receive them.
            return;
    }
    event->stopPropagation();
}

// Each press undoes one layer only: typing first, then an open stroke, and only with neither does
// it come to leaving.
void LevelEditorScene::back() {
    if (NumberField* f = NumberField::typingField()) {
        f->endTyping(false);
        return;
    }
    if (_doc.inStroke()) {
        _pendingRectangle = false;
        _doc.cancelStroke();
        // The pointer may still be down; with no pressed cell, the drags and the release that
        // follow are ignored.
        _pressedCell = pro::IntVec2::MINUS_ONE;
        return;
    }
    if (!EditorFiles::current().hasPaths())
        return;  // a page has nothing to go back to
    // Captures nothing, so the dialog can hold a copy and run it later. It is called directly when
    // there are no unsaved changes.
    auto leave = [] { Director::getInstance()->end(); };
    if (!_doc.isModified()) {
        leave();
        return;
    }
    showDialog(EditorQuestionDialog::create(tr("editor_leave_title"), tr("editor_discard_text"),
                                            {{tr("editor_leave"), ButtonLook::Red, leave},
                                             {tr("editor_stay"), ButtonLook::Green, {}}}));
}

}  // namespace editor
