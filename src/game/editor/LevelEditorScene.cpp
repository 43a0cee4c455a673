// The level editor's screen: construction, what a change redraws, drawing on the board and
// the keys. Files, play and the move search are in LevelEditorActions.cpp.
#include "game/editor/LevelEditorScene.h"

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/ui/Button.h"
#include "game/editor/EditorDialogs.h"
#include "game/editor/EditorDraft.h"
#include "game/editor/EditorFiles.h"
#include "game/editor/EditorLevelPanel.h"
#include "game/editor/EditorPalette.h"
#include "game/editor/EditorSidePanels.h"
#include "game/editor/EditorTexts.h"
#include "game/editor/EditorUi.h"

using namespace engine;
using pro::IntVec2;

namespace editor {
namespace {

constexpr float kColumn = 240;  // the game column's left edge
constexpr float kRight = 960;   // the right column's left edge
constexpr int kDialogZ = 100;

LevelEditorScene::EstimatorFactory& estimatorFactory() {
    static LevelEditorScene::EstimatorFactory factory;
    return factory;
}

}  // namespace

LevelEditorScene* LevelEditorScene::_instance = nullptr;

void LevelEditorScene::setEstimatorFactory(EstimatorFactory factory) {
    estimatorFactory() = std::move(factory);
}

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
    if (_instance == this)
        _instance = nullptr;
    if (_estimator)
        _estimator->cancel();
    keepDraft(EditorFiles::current(), _doc.draft(), _path, _number);
}

bool LevelEditorScene::init(const EditorOptions& options) {
    if (!Layer::init())
        return false;
    _instance = this;
    _options = options;
    setContentSize(Size(kDesignWidth, kDesignHeight));
    EstimatorFactory& factory = estimatorFactory();
    _estimator = factory ? factory() : nullptr;
    if (!_estimator)
        _estimator = std::make_unique<NoDifficultyEstimator>(tr("editor_estimate_no_rules"));

    // What to edit: the file asked for, else the draft kept from last time, else a new level.
    _doc.reset(newLevelDraft());
    if (!options.file.empty()) {
        openFile(options.file, options.levelNumber);
    } else if (KeptDraft kept = readKeptDraft(EditorFiles::current()); kept.found) {
        _doc.reset(kept.draft);
        _path = kept.path;
        _number = kept.number;
        if (!_path.empty() && EditorFiles::current().hasPaths()) {
            OpenedLevel onDisk;
            if (!LevelFile::read(_path, _number, onDisk)) {
                _doc.setSaved(onDisk.draft);  // what differs from the file shows as changed
                _fileLevels = onDisk.levelCount;
            }
        }
        setStatus(tr("editor_draft_restored"));
    }
    build();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode k, Event* e) { keyPressed(k, e); };
    keys->onKeyReleased = [this](KeyCode k, Event*) { keyReleased(k); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    scheduleUpdate();
    startEstimate();
    return true;
}

void LevelEditorScene::onEnter() {
    // Back from a test play: the editor's own shape again.
    Director::getInstance()->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    Layer::onEnter();
}

void LevelEditorScene::build() {
    removeAllChildrenWithCleanup(true);
    _palette = EditorPalette::create();
    _palette->onChanged = [this] {
        if (_doc.inStroke() && !_pendingRectangle)
            _doc.endStroke();
        _pendingRectangle = false;
        if (_doc.inStroke())
            _doc.cancelStroke();
        _blackholeRow->setVisible(_palette->entry() == EditorPalette::Entry::Blackhole);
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
        NumberField* f = NumberField::create(138, 0, 9, 1);
        f->setPosition(float(k) * 144, 6);
        f->setValue(k == 0 ? 3 : k == 1 ? 2 : 0);  // 320: the starter levels' blackhole
        f->onChange = [this](int) {
            const int v = _blackholeFields[0]->value() * 100 + _blackholeFields[1]->value() * 10 +
                          _blackholeFields[2]->value();
            _palette->setBlackholeCounters(v);
            setFitted(_brushLine, brushName(_palette->brush()), 680);
        };
        _blackholeRow->addChild(f);
        _blackholeFields[k] = f;
    }
    _blackholeRow->setVisible(false);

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
    const float gap = 8, w = (640 - 32 - gap * float(shown - 1)) / float(shown);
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
    setStatus(_statusText);
    _shownRevision = -1;
    refresh();
}

void LevelEditorScene::onLanguageChanged() {
    build();
}

// ---- a change redraws what depends on it ---------------------------------------------------

void LevelEditorScene::refresh() {
    _shownRevision = _doc.revision();
    _board->show(_doc, _number);
    _levelPanel->refresh();
    _problems->show(_doc.validation());
    const std::string name = fileName();
    setFitted(_title, _doc.isModified() ? fill("editor_changed", {name}) : name, 680);
}

void LevelEditorScene::update(float) {
    if (_doc.revision() != _shownRevision) {
        refresh();
        if (!_doc.inStroke()) {
            if (_search.active && _search.revision != _doc.revision())
                _search.active = false;  // the level changed under the search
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
    updateSearch();
    _difficulty->show(_estimator->current(), _searchNote);
}

void LevelEditorScene::setStatus(const std::string& text) {
    _statusText = text;
    if (_status)
        _status->setString(text);
}

std::string LevelEditorScene::fileName() const {
    if (_path.empty())
        return tr("editor_untitled");
    const size_t slash = _path.find_last_of('/');
    const std::string name = slash == std::string::npos ? _path : _path.substr(slash + 1);
    return _fileLevels > 1 ? name + ": " + fill("level_caption", {num(_number)}) : name;
}

Node* LevelEditorScene::dialog() const {
    if (_dialog && _dialog->getParent() == this)
        return _dialog.get();
    _dialog = nullptr;  // closed: let it go
    return nullptr;
}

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
    setFitted(_brushLine,
              brushName(_palette->brush()) + "   " +
                  fill("editor_cell_at", {num(cell.row + 1), num(cell.col + 1)}),
              680);
}

void LevelEditorScene::onCellDragged(IntVec2 cell) {
    if (_doc.inStroke() && !_pendingRectangle && _pressedCell != pro::IntVec2::MINUS_ONE)
        _doc.strokeTo(cell);
}

void LevelEditorScene::onCellReleased(IntVec2 cell) {
    if (!_doc.inStroke() || _pendingRectangle || _pressedCell == pro::IntVec2::MINUS_ONE)
        return;
    if (_palette->shape() == EditorDocument::Shape::Rectangle && cell == _pressedCell) {
        _pendingRectangle = true;  // a click: the other corner comes with the next one
        return;
    }
    _doc.strokeTo(cell);
    _doc.endStroke();
    _pressedCell = pro::IntVec2::MINUS_ONE;
}

void LevelEditorScene::undo() {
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

void LevelEditorScene::keyPressed(KeyCode key, Event* event) {
    if (key == KeyCode::Ctrl || key == KeyCode::Shift) {
        (key == KeyCode::Ctrl ? _ctrl : _shift) = true;
        return;
    }
    const bool digit = key >= KeyCode::Digit0 && key <= KeyCode::Digit9;
    if (NumberField* f = NumberField::typingField()) {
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
                return;
        }
        event->stopPropagation();
        return;
    }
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
            _palette->setHits(std::max(1, _palette->hits() - 1));
            break;
        case KeyCode::Plus:
            _palette->setHits(std::min(5, _palette->hits() + 1));
            break;
        case KeyCode::Delete:
            if (std::optional<IntVec2> f = _board->focusedCell()) {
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
            return;
    }
    event->stopPropagation();
}

void LevelEditorScene::back() {
    if (NumberField* f = NumberField::typingField()) {
        f->endTyping(false);
        return;
    }
    if (_doc.inStroke()) {
        _pendingRectangle = false;
        _doc.cancelStroke();
        _pressedCell = pro::IntVec2::MINUS_ONE;
        return;
    }
    if (!EditorFiles::current().hasPaths())
        return;  // a page has nothing to go back to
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
