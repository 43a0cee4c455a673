// The level editor's actions on files, the test play and the search for moves.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Director.h"
#include "game/editor/EditorDialogs.h"
#include "game/editor/EditorDraft.h"
#include "game/editor/EditorFiles.h"
#include "game/editor/EditorTexts.h"
#include "game/editor/LevelEditorScene.h"
#include "game/level/Level.h"
#include "game/level/LevelManager.h"
#include "game/scenes/GamePlayScene.h"

using namespace engine;

namespace editor {
namespace {

// A path as typed: "~/" is the home folder, a relative path starts from the folder the
// program was started in.
std::string expandPath(const std::string& typed) {
    std::string p = typed;
    // Only "~" alone or "~/" at the start is replaced; "~other/x" stays an ordinary relative path.
    // Dropping just the tilde keeps the slash, so "~/a.json" with home "/home/me" gives
    // "/home/me/a.json". If HOME is unset or empty, the tilde stays in the path.
    if (p == "~" || p.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (home && *home)
            p = std::string(home) + p.substr(1);
    }
    // The error_code form reports failure without throwing, and the path is then used as typed.
    // lexically_normal resolves "." and ".." by text alone, so the file need not exist yet, as
    // when saving to a new name.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(p, ec);
    return ec ? p : full.lexically_normal().string();
}

std::string percentText(double share) {
    // Rounds to the nearest whole percent: 0.456 becomes "46%".
    return std::to_string(int(std::lround(share * 100))) + "%";
}

// The reasons a draft needs a yes before it is written, one a line.
std::string problemLines(const EditorValidation& v) {
    std::string out;
    for (const LevelNote& n : v.notes)
        out += "- " + describe(n) + "\n";
    // Of the issues, only those with severity Ignored are listed, while the loader's notes are all
    // included.
    for (const LevelIssue& i : v.issues)
        if (i.severity() == LevelIssue::Severity::Ignored)
            out += "- " + describe(i) + "\n";
    return out;
}

}  // namespace

// ---- asking first --------------------------------------------------------------------------

void LevelEditorScene::confirmProblems(std::function<void()> then) {
    // Runs `then` at once if the draft needs no confirmation, otherwise only when the designer
    // chooses to save anyway. In that case it runs after this method has returned, so it must not
    // capture the caller's locals by reference.
    const EditorValidation& v = _doc.validation();
    if (!v.needsConfirmation()) {
        then();
        return;
    }
    const std::string text = tr(v.refused ? "editor_confirm_refused" : "editor_confirm_changed") +
                             "\n" + problemLines(v);
    showDialog(EditorQuestionDialog::create(tr("editor_confirm_title"), text,
                                            {{tr("editor_save_anyway"), ButtonLook::Orange, then},
                                             {tr("editor_cancel"), ButtonLook::Grey, {}}}));
}

// Works like confirmProblems, but asks about unsaved changes. Cancelling runs nothing and leaves
// the draft as it is.
void LevelEditorScene::confirmDiscard(std::function<void()> then) {
    if (!_doc.isModified()) {
        then();
        return;
    }
    showDialog(EditorQuestionDialog::create(tr("editor_discard_title"), tr("editor_discard_text"),
                                            {{tr("editor_discard"), ButtonLook::Red, then},
                                             {tr("editor_cancel"), ButtonLook::Grey, {}}}));
}

// ---- files ---------------------------------------------------------------------------------

void LevelEditorScene::newLevel() {
    confirmDiscard([this] {
        _doc.reset(newLevelDraft());
        // An empty path marks a level without a file, which makes save() ask for a name where
        // files have paths.
        _path.clear();
        _number = 1;
        _fileLevels = 1;
        _pendingRectangle = false;
        setStatus("");
    });
}

bool LevelEditorScene::openFile(const std::string& typed, int number) {
    const std::string path = expandPath(typed);
    // The level is read into a separate object first, so a failed read leaves the current draft,
    // path and number untouched. Unsaved changes are not asked about here; askOpen does that
    // beforehand.
    OpenedLevel opened;
    if (LevelFileError e = LevelFile::read(path, number, opened)) {
        setStatus(describe(e, path));
        return false;
    }
    _doc.reset(opened.draft);
    _path = path;
    _number = opened.number;
    _fileLevels = opened.levelCount;
    // Only a file with several levels is remembered as the pack that askAddToPack offers next
    // time.
    if (_fileLevels > 1)
        _packPath = path;
    _pendingRectangle = false;
    setStatus(fill("editor_opened", {fileName()}));
    return true;
}

// Counterpart of openFile for uploaded text. The name takes the place of the path, and writeLevel
// later derives the download's name from it.
bool LevelEditorScene::openText(const std::string& name, const std::string& text, int number) {
    OpenedLevel opened;
    if (LevelFileError e = LevelFile::readText(text, name, number, opened)) {
        setStatus(describe(e, name));
        return false;
    }
    _doc.reset(opened.draft);
    _path = name;
    _number = opened.number;
    _fileLevels = opened.levelCount;
    _pendingRectangle = false;
    setStatus(fill("editor_opened", {fileName()}));
    return true;
}

// Writes the draft as a one-level file, or offers it as a download where files have no paths; the
// path argument is then unused. It asks no questions, so callers confirm problems and overwriting
// first.
bool LevelEditorScene::writeLevel(const std::string& path) {
    EditorFiles& files = EditorFiles::current();
    if (!files.hasPaths()) {
        const size_t slash = _path.find_last_of('/');
        // If the name has no slash, npos + 1 wraps round to 0 and the whole name is kept. A level
        // taken from a pack of several is downloaded as "level.json" and not under the pack's
        // name.
        files.download(_path.empty() || _fileLevels > 1 ? "level.json" : _path.substr(slash + 1),
                       _doc.draft().toFileText());
        _doc.markSaved();
        setStatus(fill("editor_saved", {fileName()}));
        return true;
    }
    // A failed write returns before the path changes or the draft is marked as saved, so the
    // changes still count as unsaved.
    if (LevelFileError e = LevelFile::write(path, _doc.draft())) {
        setStatus(describe(e, path));
        return false;
    }
    // The file now holds just this level, so number and level count go back to 1. Otherwise the
    // next save() would take the pack route. The path is set before keepDraft, which is given the
    // new one.
    _path = path;
    _fileLevels = 1;
    _number = 1;
    _doc.markSaved();
    keepDraft(files, _doc.draft(), _path, _number);
    setStatus(fill("editor_saved", {fileName()}));
    refresh();
    return true;
}

void LevelEditorScene::confirmOverwrite(const std::string& path, std::function<void()> then) {
    // A file of one level (or none yet) is the level's own; a pack, or a file of something
    // else, would lose what it holds: the designer says so first.
    const int levels = LevelFile::countLevels(path);
    // 1 or -1 goes ahead without a question. A count of 3 asks about the pack and names the 3
    // levels; any remaining value, such as 0, asks about a file of something else.
    if (levels == -1 || levels == 1) {
        then();
        return;
    }
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string text = levels > 1 ? fill("editor_overwrite_pack", {name, num(levels)})
                                        : fill("editor_overwrite_other", {name});
    showDialog(EditorQuestionDialog::create(tr("editor_overwrite_title"), text,
                                            {{tr("editor_replace_file"), ButtonLook::Red, then},
                                             {tr("editor_cancel"), ButtonLook::Grey, {}}}));
}

// Picks one of three routes: ask for a name if there is none, replace the level inside its pack,
// or write a one-level file. The pack test has to come before the last route, which would write
// this level alone over the whole pack.
void LevelEditorScene::save() {
    if (_path.empty() && EditorFiles::current().hasPaths()) {
        askSaveAs();
        return;
    }
    if (EditorFiles::current().hasPaths() && _fileLevels > 1) {
        // A level of a pack is saved in its place there; the other levels stay as they are.
        confirmProblems([this] {
            // If the pack can't be written, the draft is not marked as saved and the status shows
            // the reason.
            if (LevelFileError e = LevelFile::addToPack(_path, _doc.draft(), _number,
                                                        LevelFile::PackPlace::Replace)) {
                setStatus(describe(e, _path));
                return;
            }
            _doc.markSaved();
            keepDraft(EditorFiles::current(), _doc.draft(), _path, _number);
            setStatus(fill("editor_saved", {fileName()}));
            refresh();
        });
        return;
    }
    confirmProblems([this] {
        if (!EditorFiles::current().hasPaths()) {
            writeLevel(_path);
            return;
        }
        // Asked after the problems are confirmed, so at most one question is open at a time. The
        // file is counted again at this point, so one that has become a pack since it was opened
        // is noticed.
        confirmOverwrite(_path, [this] { writeLevel(_path); });
    });
}

// Writes without asking; askSaveAs has put its questions before calling this.
bool LevelEditorScene::saveAs(const std::string& path) {
    return writeLevel(expandPath(path));
}

// Leaves the draft's own path and its unsaved state alone: the pack receives a copy, and the level
// still belongs to the file it came from.
bool LevelEditorScene::addToPack(const std::string& typed, int number, LevelFile::PackPlace place) {
    const std::string path = expandPath(typed);
    int count = 0;
    if (LevelFileError e = LevelFile::addToPack(path, _doc.draft(), number, place, &count)) {
        setStatus(describe(e, path));
        return false;
    }
    _packPath = path;
    const size_t slash = path.find_last_of('/');
    setStatus(fill(
        "editor_added",
        {num(number), slash == std::string::npos ? path : path.substr(slash + 1), num(count)}));
    return true;
}

void LevelEditorScene::askOpen() {
    EditorFiles& files = EditorFiles::current();
    if (!files.hasPaths()) {
        // Without paths there is no number to enter, so the upload opens level 1 of the file.
        confirmDiscard([this] {
            EditorFiles::current().upload([this](const std::string& name, const std::string& text) {
                openText(name, text, 1);
            });
        });
        return;
    }
    confirmDiscard([this] {
        showDialog(EditorPathDialog::create(
            tr("editor_path_open"), _path, tr("editor_pack_number"), _number, 9999,
            {{tr("editor_open"), ButtonLook::Green, [this](const std::string& p, int n) {
                  // Returning true lets the dialog close. On failure openFile has put the reason
                  // in the status, and it is repeated in the dialog, which stays open for another
                  // try.
                  if (openFile(p, n))
                      return true;
                  if (auto* d = dynamic_cast<EditorPathDialog*>(dialog()))
                      d->setProblem(_statusText);
                  return false;
              }}}));
    });
}

void LevelEditorScene::askSaveAs() {
    EditorFiles& files = EditorFiles::current();
    if (!files.hasPaths()) {
        // The empty path is harmless because writeLevel downloads in this case and doesn't look at
        // it.
        confirmProblems([this] { writeLevel(""); });
        return;
    }
    showDialog(EditorPathDialog::create(
        tr("editor_path_save"), _path.empty() ? "level.json" : _path, "", 0, 0,
        {{tr("editor_save"), ButtonLook::Green, [this](const std::string& p, int) {
              auto* d = dynamic_cast<EditorPathDialog*>(dialog());
              if (p.empty())
                  return false;
              const std::string full = expandPath(p);
              const int levels = LevelFile::countLevels(full);
              // If anything has to be asked, the dialog closes first and the questions follow from
              // afterClose: problems, then overwriting. With nothing to ask, the file is written
              // while the dialog is still open, so that a write error can be shown in it.
              if (_doc.validation().needsConfirmation() || (levels != -1 && levels != 1)) {
                  // Asked once the path dialog has gone.
                  if (d)
                      d->afterClose = [this, full] {
                          confirmProblems([this, full] {
                              confirmOverwrite(full, [this, full] { saveAs(full); });
                          });
                      };
                  return true;
              }
              if (saveAs(full))
                  return true;
              if (d)
                  d->setProblem(_statusText);
              return false;
          }}}));
}

void LevelEditorScene::askAddToPack() {
    EditorFiles& files = EditorFiles::current();
    // Builds one button of the dialog. Insert and Replace share this code and differ only in the
    // place passed on to addToPack.
    auto choice = [this](LevelFile::PackPlace place, const char* key, ButtonLook look) {
        return EditorPathDialog::Choice{
            tr(key), look, [this, place](const std::string& p, int n) {
                auto* d = dynamic_cast<EditorPathDialog*>(dialog());
                if (p.empty())
                    return false;
                // Only a draft that is not refused gets the question. A refused one goes straight
                // to addToPack, and an error from there appears in the dialog.
                if (_doc.validation().needsConfirmation() && !_doc.validation().refused) {
                    if (d)
                        d->afterClose = [this, p, n, place] {
                            confirmProblems([this, p, n, place] { addToPack(p, n, place); });
                        };
                    return true;
                }
                if (addToPack(p, n, place))
                    return true;
                if (d)
                    d->setProblem(_statusText);
                return false;
            }};
    };
    if (!files.hasPaths()) {
        // A page: the pack comes as an upload and goes back as a download.
        files.upload([this](const std::string& name, const std::string& pack) {
            // Name and pack text are copied into each button, because the buttons are pressed
            // after the upload callback has returned and its arguments are gone.
            auto place = [this, name, pack](LevelFile::PackPlace where, const char* key,
                                            ButtonLook look) {
                return EditorPathDialog::Choice{
                    tr(key), look, [this, name, pack, where](const std::string&, int n) {
                        std::string out;
                        int count = 0;
                        // The new pack is built in `out`, and the download starts only if that
                        // worked. The path field is ignored here, as the uploaded name is used.
                        if (LevelFileError e = LevelFile::addToPackText(pack, name, _doc.draft(), n,
                                                                        where, out, &count)) {
                            if (auto* d = dynamic_cast<EditorPathDialog*>(dialog()))
                                d->setProblem(describe(e, name));
                            return false;
                        }
                        EditorFiles::current().download(name, out);
                        setStatus(fill("editor_added", {num(n), name, num(count)}));
                        return true;
                    }};
            };
            showDialog(EditorPathDialog::create(
                tr("editor_path_pack"), name, tr("editor_pack_number"), _number, 9999,
                {place(LevelFile::PackPlace::Insert, "editor_insert", ButtonLook::Green),
                 place(LevelFile::PackPlace::Replace, "editor_replace", ButtonLook::Orange)}));
        });
        return;
    }
    showDialog(EditorPathDialog::create(
        tr("editor_path_pack"), _packPath.empty() ? "levels.txt" : _packPath,
        tr("editor_pack_number"), _number, 9999,
        {choice(LevelFile::PackPlace::Insert, "editor_insert", ButtonLook::Green),
         choice(LevelFile::PackPlace::Replace, "editor_replace", ButtonLook::Orange)}));
}

// ---- play ----------------------------------------------------------------------------------

bool LevelEditorScene::play() {
    // Refuses to start while a test play is running or a dialog is open.
    if (_playing || dialog())
        return false;
    // An unfinished stroke is cancelled before validation, so the draft that is checked is the
    // same one the level is built from.
    if (_doc.inStroke())
        _doc.cancelStroke();
    _pendingRectangle = false;
    const EditorValidation& v = _doc.validation();
    if (v.refused) {
        setStatus(v.notes.empty() ? "" : describe(v.notes.front()));
        return false;
    }
    std::unique_ptr<Level> level = _doc.buildLevel(_number);
    if (!level)
        return false;
    // The level is handed over and the design size set before createScene, so both are in place
    // while the scene is built.
    pro::LevelManager::getInstance()->setCustomLevel(std::move(level));
    Director* director = Director::getInstance();
    // The in-level screen is laid out for the game's own design size.
    director->setDesignResolutionSize(720.0f, 1280.0f);
    Scene* scene = GamePlayScene::createScene();
    if (!scene || !GamePlayScene::_instance) {
        // The editor stays on screen if the scene can't be made, so its own design size has to be
        // put back.
        director->setDesignResolutionSize(kDesignWidth, kDesignHeight);
        return false;
    }
    // The callback and _playing are set before the push, because playEnded ignores a call that
    // comes while _playing is false. The callback holds a plain pointer to the editor, which must
    // stay alive during the play.
    GamePlayScene::_instance->onLevelEnded = [this] { playEnded(); };
    _playing = true;
    director->pushScene(scene);
    return true;
}

void LevelEditorScene::playEnded() {
    // A second call for the same play stops here; otherwise popScene would run again and take away
    // another scene.
    if (!_playing)
        return;
    _playing = false;
    // The result is read before the scene is popped. A level that is neither won nor failed and
    // has moves remaining, say 5, counts as left early; with 0 moves it counts as lost.
    if (Level* l = pro::LevelManager::getInstance()->getCurrentLevel()) {
        if (l->isSuccess())
            setStatus(
                fill("editor_play_won", {num(l->remainMove), num(l->getStar()), num(l->score)}));
        else if (l->remainMove > 0 && !l->isFailed)
            setStatus(tr("editor_play_left"));
        else
            setStatus(fill("editor_play_lost", {num(l->score)}));
    }
    Director::getInstance()->popScene();
}

// ---- the estimate and the search for moves -------------------------------------------------

void LevelEditorScene::startEstimate() {
    if (_doc.validation().refused) {
        // A running estimate would describe an earlier draft, so it is cancelled once the draft is
        // refused.
        _estimator->cancel();
        return;
    }
    // Numbers each start; findMoves keeps the number that belongs to its own run.
    ++_estimateStarts;
    _estimator->start(_doc.draft(), _number, kEstimateRuns, _options.seed);
}

void LevelEditorScene::findMoves(int percent) {
    if (_doc.validation().refused)
        return;
    const int moves = _doc.draft().moveCount;
    // One measurement with more moves reads the win rate at every count below it.
    _search.active = true;
    // A wish of 0 becomes 1 and 100 becomes 99, so the search never aims at a certain loss or a
    // certain win.
    _search.wanted = std::clamp(percent, 1, 99);
    // Plays with twice the moves but at least ten more, up to Level::kMaxMoves: 6 moves give
    // max(12, 16) = 16, and 20 give 40, if the limit allows it.
    _search.playedWith = std::clamp(std::max(moves * 2, moves + 10), 1, Level::kMaxMoves);
    _search.revision = _doc.revision();
    // The larger move count goes into a copy. The document keeps its own until updateSearch has a
    // result.
    LevelDraft more = _doc.draft();
    more.moveCount = _search.playedWith;
    ++_estimateStarts;
    _search.start = _estimateStarts;
    _estimator->start(more, _number, kEstimateRuns, _options.seed);
    _searchNote = tr("editor_finding");
}

void LevelEditorScene::updateSearch(const DifficultyEstimate& e) {
    if (!_search.active)
        return;
    // Ends the search when no estimate can be had, and shows the estimator's reason or, if that is
    // empty, a general text.
    if (e.state == DifficultyEstimate::State::Unavailable ||
        e.state == DifficultyEstimate::State::Failed) {
        _search.active = false;
        _searchNote = fill("editor_estimate_none",
                           {e.reason.empty() ? tr("editor_estimate_failed") : e.reason});
        return;
    }
    // Waits for a finished estimate made with the search's move count. If the search plays with 40
    // moves, a result for the draft's own 20 is passed over and the search stays active.
    if (e.state != DifficultyEstimate::State::Done || e.moveCount != _search.playedWith)
        return;
    _search.active = false;
    // movesFor takes a share, so a wish of 60 percent is passed as 0.6. A result of 0 or less
    // means there is no count to use, and the draft keeps its moves.
    const int moves = e.mixedTally.movesFor(_search.wanted / 100.0, _search.playedWith);
    if (moves <= 0)
        return;
    // The note gives the rate measured at the count found, which need not equal the one asked for.
    const double rate = e.mixedTally.winRateWith(moves);
    _searchNote = fill("editor_found", {num(moves), percentText(rate)});
    _doc.edit([moves](LevelDraft& d) { d.moveCount = moves; });
}

}  // namespace editor
