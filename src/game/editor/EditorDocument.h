// EditorDocument: the level being edited, its undo history and what the game says of it.
//
// Every change goes through here as one undoable step: a stroke of a brush (pressed, moved
// over cells, released: all of it one step), a rectangle (the brush over every cell from
// the press to the release), a mirror of the board left to right, or an edit of a value
// (moves, targets, stars, colours, size), where edits with the same merge key in a row form
// one step (typing "125" is one change of the moves, not three). Undo and redo walk the
// history; a new change after an undo drops the steps undone. The history lives as long as
// the document, so playing the level and coming back keeps it.
//
// Belts follow the stroke: each cell entered gets the tile that carries a piece from the
// cell before it to the cell after it, a stroke that comes back to its first cell closes the
// ring, and a stroke or tap that starts next to where the last belt ended goes on with that
// belt. A block stroke adds its cells to the block it starts on, or makes a new one; block
// records follow the cells (a new block can be dragged; records of vanished blocks go).
//
// validation() runs the loader (Level::init) and the level checks (checkLevel) on the draft
// once per revision: what the game would refuse, change or find odd. revision() counts every
// change, each step of a stroke too, so views and the difficulty estimate know when to look
// again (the estimate waits for the stroke's end: inStroke()).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/editor/EditorBrush.h"
#include "game/editor/LevelDraft.h"
#include "game/foundation/IntVec2.h"
#include "game/level/LevelCheck.h"
#include "game/level/LevelNote.h"

class Level;

// What the game makes of a draft.
struct EditorValidation {
    std::vector<LevelNote> notes;    // the loader's findings (refused or clamped)
    std::vector<LevelIssue> issues;  // the checks of the loaded level (none when refused)
    bool refused = false;

    // The game would refuse the level or play it changed: saving asks first.
    bool needsConfirmation() const;
    bool clean() const { return notes.empty() && issues.empty(); }
};

class EditorDocument {
public:
    static constexpr int kMaxHistory = 500;

    enum class Shape { Free, Rectangle };

    EditorDocument();
    ~EditorDocument();
    EditorDocument(const EditorDocument&) = delete;
    EditorDocument& operator=(const EditorDocument&) = delete;

    const LevelDraft& draft() const { return _draft; }
    // Starts over with `draft` (a file opened, a new level): the history is emptied and the
    // draft counts as saved.
    void reset(const LevelDraft& draft);
    int revision() const { return _revision; }

    // ---- strokes ----
    // Presses the brush on a cell (a position of the grid in use; others are ignored).
    void beginStroke(const EditorBrush& brush, Shape shape, pro::IntVec2 cell);
    // The stroke reaches another cell: free strokes paint every cell on the way, a rectangle
    // grows or shrinks to it.
    void strokeTo(pro::IntVec2 cell);
    // Ends the stroke: one step of the history when anything changed.
    void endStroke();
    // Puts back what the stroke changed (the back key while drawing).
    void cancelStroke();
    bool inStroke() const { return _stroke != nullptr; }
    // The rectangle's corners while a rectangle stroke is down.
    bool strokeRect(pro::IntVec2& a, pro::IntVec2& b) const;

    // ---- other edits ----
    // Changes the draft through `edit` as one step; a step with the same non-empty `mergeKey`
    // as the last one (and no undo between) joins it.
    void edit(const std::function<void(LevelDraft&)>& edit, const std::string& mergeKey = "");
    // Mirrors the board in use left to right: cells, belts (turned to match) and blocks.
    void mirror();

    bool canUndo() const { return !_undo.empty(); }
    bool canRedo() const { return !_redo.empty(); }
    bool undo();
    bool redo();

    // Changed since reset() or the last markSaved().
    bool isModified() const { return !(_draft == _saved); }
    void markSaved() { _saved = _draft; }
    // What the file in hand holds (a draft kept from before differs from it).
    void setSaved(const LevelDraft& saved) { _saved = saved; }

    // What the game makes of the draft now.
    const EditorValidation& validation() const;
    // The draft as the game would load it, for showing (a draft with too few colours is shown
    // with the lowest missing ones added, so there is always a board to see); null only when
    // even that cannot load.
    std::unique_ptr<Level> buildLevel(int number) const;

    // Mirror of one belt tile (left and right swapped), for the views and tests.
    static ConveyerType mirroredBelt(ConveyerType t);
    // The tile that carries a piece from the neighbour at `from` to the neighbour at `to`
    // (offsets of one step); None when they are not two different sides.
    static ConveyerType beltThrough(pro::IntVec2 from, pro::IntVec2 to);

private:
    struct Stroke;

    void commit(const LevelDraft& before, const std::string& mergeKey);
    void changed();
    void paintCell(pro::IntVec2 cell);
    void extendBelt(pro::IntVec2 cell);
    void layRectangle();
    void syncBlockRecords();

    LevelDraft _draft;
    LevelDraft _saved;
    std::vector<LevelDraft> _undo;  // the drafts before each step, oldest first
    std::vector<LevelDraft> _redo;
    std::string _lastMergeKey;
    int _revision = 0;
    std::unique_ptr<Stroke> _stroke;
    // The cells of the last belt drawn, so the next stroke next to its end goes on with it.
    std::vector<pro::IntVec2> _lastBelt;
    mutable int _validatedRevision = -1;
    mutable EditorValidation _validation;
};
