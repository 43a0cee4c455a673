/*
 * Edits a level draft in place and keeps whole copies of it for undo. A stroke copies the draft at
 * the press, paints straight into the live one, and on release hands the copy to commit(), which
 * files it if anything differs; edit() and mirror() end in commit() too. The revision goes up as
 * the draft changes, which lets validation() reuse its last result. paintCell(), extendBelt() and
 * layRectangle() read the stroke unchecked, so one must be in progress.
 */
#include "game/editor/EditorDocument.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <bit>
#include <set>

#include "game/foundation/Conveyer.h"
#include "game/level/Level.h"

using pro::IntVec2;

namespace {

constexpr const char* kSource = "editor";

void makePlayable(LevelDraft& d, int r, int c) {
    if (d.isHole(r, c))
        d.setKind(r, c, 0);
}

bool neighbours(IntVec2 a, IntVec2 b) {
    return std::abs(a.row - b.row) + std::abs(a.col - b.col) == 1;
}

}  // namespace

// ---- brushes -------------------------------------------------------------------------------

void EditorBrush::paint(LevelDraft& d, int r, int c) const {
    if (!d.inUse(r, c))
        return;
    switch (kind) {
        case Kind::Cell:
            if (d.kind(r, c) != 0)
                d.setKind(r, c, 0);
            break;
        case Kind::OpenHole:
        case Kind::ClosedHole:
            // Nothing lies on a hole; its block stays (a block of holes is a parking place).
            d.setKind(r, c, kind == Kind::OpenHole ? 1 : 2);
            d.setLayer(r, c, 0);
            d.setPiece(r, c, 0);
            d.setExtra(r, c, 0);
            d.setBelt(r, c, ConveyerType::None);
            break;
        case Kind::ButterflySpawn:
            d.setKind(r, c, 3);
            break;
        case Kind::ButterflyExit:
            d.setKind(r, c, 4);
            break;
        case Kind::RelicExit:
            d.setKind(r, c, CellInfo::kKindRelicExit);
            break;
        case Kind::Piece:
            makePlayable(d, r, c);
            d.setPiece(r, c, value);
            d.setExtra(r, c, takesExtra(value) ? extra : 0);
            break;
        case Kind::Layer:
            makePlayable(d, r, c);
            d.setLayer(r, c, value);
            break;
        case Kind::Belt:
            makePlayable(d, r, c);
            d.setBelt(r, c, ConveyerType(value));
            break;
        case Kind::NoBelt:
            d.setBelt(r, c, ConveyerType::None);
            break;
        case Kind::Block:
            d.setBlock(r, c, value);
            break;
        case Kind::NoBlock:
            d.setBlock(r, c, 0);
            break;
        case Kind::Erase:
            // The cell's block number is held in the map value and goes with it, which is why
            // endStroke() matches the block records after an erase.
            d.cells[r][c] = 0;
            d.map[r][c] = 0;
            break;
    }
}

// ---- validation ----------------------------------------------------------------------------

bool EditorValidation::needsConfirmation() const {
    if (refused || !notes.empty())
        return true;
    return std::any_of(issues.begin(), issues.end(), [](const LevelIssue& i) {
        return i.severity() == LevelIssue::Severity::Ignored;
    });
}

// ---- the document --------------------------------------------------------------------------

struct EditorDocument::Stroke {
    EditorBrush brush;
    Shape shape = Shape::Free;
    IntVec2 start;
    IntVec2 last;
    // The draft at the press: it becomes the undo step, and is what cancelStroke() puts back, the
    // base for each new rectangle and the source for a belt tile taken back.
    LevelDraft before;
    std::vector<IntVec2> belt;  // the belt's cells in travel order
    bool ringClosed = false;
    int block = 0;  // the number a block stroke paints
};

// Constructor and destructor are defined here because the unique_ptr member needs Stroke complete
// to destroy it.
EditorDocument::EditorDocument() = default;
EditorDocument::~EditorDocument() = default;

void EditorDocument::reset(const LevelDraft& draft) {
    _draft = _saved = draft;
    _undo.clear();
    _redo.clear();
    _lastMergeKey.clear();
    _lastBelt.clear();
    _stroke.reset();
    changed();
}

void EditorDocument::changed() {
    ++_revision;
}

// `before` is the draft ahead of a change already made in _draft. A merge pushes nothing: typing
// 125 under one key files the draft before the 1, and the next two edits leave that entry, so one
// undo takes back all three. With no difference, redo and the merge key stay as they were.
void EditorDocument::commit(const LevelDraft& before, const std::string& mergeKey) {
    if (before == _draft)
        return;
    const bool merge = !mergeKey.empty() && mergeKey == _lastMergeKey && !_undo.empty();
    if (!merge) {
        _undo.push_back(before);
        if (_undo.size() > size_t(kMaxHistory))
            _undo.erase(_undo.begin());
    }
    _redo.clear();
    _lastMergeKey = mergeKey;
    changed();
}

void EditorDocument::edit(const std::function<void(LevelDraft&)>& fn, const std::string& mergeKey) {
    if (_stroke)
        endStroke();
    const LevelDraft before = _draft;
    fn(_draft);
    commit(before, mergeKey);
}

// A stroke in progress is cancelled, and then a finished step is undone as well. Clearing the
// merge key keeps the next edit with that key from joining a step that has been undone.
bool EditorDocument::undo() {
    if (_stroke)
        cancelStroke();
    if (_undo.empty())
        return false;
    _redo.push_back(_draft);
    _draft = _undo.back();
    _undo.pop_back();
    _lastMergeKey.clear();
    _lastBelt.clear();
    changed();
    return true;
}

bool EditorDocument::redo() {
    if (_stroke)
        cancelStroke();
    if (_redo.empty())
        return false;
    _undo.push_back(_draft);
    _draft = _redo.back();
    _redo.pop_back();
    _lastMergeKey.clear();
    _lastBelt.clear();
    changed();
    return true;
}

// ---- strokes -------------------------------------------------------------------------------

void EditorDocument::beginStroke(const EditorBrush& brush, Shape shape, IntVec2 cell) {
    if (_stroke)
        endStroke();
    if (!_draft.inUse(cell.row, cell.col))
        return;
    _stroke = std::make_unique<Stroke>();
    Stroke& s = *_stroke;
    s.brush = brush;
    s.shape = shape;
    s.start = s.last = cell;
    s.before = _draft;
    if (brush.kind == EditorBrush::Kind::Block) {
        // A number on the brush wins, then the block under the press; 0 from both asks for a new
        // one.
        s.block = brush.value > 0 ? brush.value : _draft.block(cell.row, cell.col);
        if (s.block == 0) {
            // A new block: the lowest number neither the map nor a record uses.
            std::set<int> used;
            for (const auto& row : _draft.map)
                for (int v : row)
                    used.insert(std::max(v, 0) / 100);
            for (const BlockInfo& b : _draft.blocks)
                used.insert(b.number);
            // Cells without a block add 0 to the set, which a search from 1 passes by. With map
            // values 105 and 312 and a record numbered 2, the new block is 4.
            s.block = 1;
            while (used.count(s.block))
                ++s.block;
        }
    }
    // The last tile must still be there, as it may have been erased since. The snapshot already
    // holds the old belt, so undo takes back only what this stroke adds.
    if (brush.kind == EditorBrush::Kind::Belt && shape == Shape::Free && !_lastBelt.empty() &&
        neighbours(_lastBelt.back(), cell) &&
        _draft.belt(_lastBelt.back().row, _lastBelt.back().col) != ConveyerType::None) {
        // Next to where the last belt ended: the same belt goes on.
        s.belt = _lastBelt;
        extendBelt(cell);
        changed();
        return;
    }
    if (shape == Shape::Rectangle)
        layRectangle();
    else
        paintCell(cell);
    changed();  // the board shows the stroke as it goes
}

void EditorDocument::strokeTo(IntVec2 cell) {
    if (!_stroke || !_draft.inUse(cell.row, cell.col) || cell == _stroke->last)
        return;
    Stroke& s = *_stroke;
    if (s.shape == Shape::Rectangle) {
        s.last = cell;
        layRectangle();
        changed();
        return;
    }
    // Every cell on the way, columns first, so a quick drag leaves no gaps.
    while (s.last != cell) {
        IntVec2 step = s.last;
        if (step.col != cell.col)
            step.col += cell.col > step.col ? 1 : -1;
        else
            step.row += cell.row > step.row ? 1 : -1;
        s.last = step;
        paintCell(step);
    }
    changed();
}

void EditorDocument::paintCell(IntVec2 cell) {
    Stroke& s = *_stroke;
    if (s.brush.kind == EditorBrush::Kind::Belt) {
        extendBelt(cell);
        return;
    }
    EditorBrush brush = s.brush;
    if (brush.kind == EditorBrush::Kind::Block)
        brush.value = s.block;
    brush.paint(_draft, cell.row, cell.col);
}

ConveyerType EditorDocument::beltThrough(IntVec2 from, IntVec2 to) {
    for (int t = 1; t < kConveyerTypeCount; ++t)
        if (gConveyerSteps[t].prev == from && gConveyerSteps[t].next == to)
            return ConveyerType(t);
    return ConveyerType::None;
}

// Negates the column of both offsets and looks up the result: a tile from (0,-1) to (1,0) becomes
// the one from (0,1) to (1,0).
ConveyerType EditorDocument::mirroredBelt(ConveyerType t) {
    if (!isConveyerTile(t))
        return t;
    const ConveyerSteps& s = gConveyerSteps[int(t)];
    return beltThrough(IntVec2(s.prev.row, -s.prev.col), IntVec2(s.next.row, -s.next.col));
}

// A new cell settles the way out of the tile before it, and its own tile runs straight on for now.
// With (2,2) and (2,3) laid, entering (3,3) bends (2,3) from its left side to the one below, and
// (3,3) runs from (2,3) towards (4,3).
void EditorDocument::extendBelt(IntVec2 cell) {
    Stroke& s = *_stroke;
    auto lay = [this](IntVec2 at, IntVec2 from, IntVec2 to) {
        makePlayable(_draft, at.row, at.col);
        _draft.setBelt(at.row, at.col, beltThrough(from - at, to - at));
    };
    if (s.ringClosed)
        return;
    if (s.belt.empty()) {
        s.belt.push_back(cell);
        // A tile on its own points right until the belt goes on from it.
        lay(cell, cell + IntVec2(0, -1), cell + IntVec2(0, 1));
        _lastBelt = s.belt;
        return;
    }
    const IntVec2 last = s.belt.back();
    // strokeTo() moves one cell at a time, but a cell refused below leaves the belt's end behind,
    // so the stroke must come back beside that end to go on.
    if (!neighbours(last, cell))
        return;
    const size_t n = s.belt.size();
    if (n >= 2 && cell == s.belt[n - 2]) {
        // Back over the belt's last tile: it goes, and the tile before ends the belt again.
        _draft.map[last.row][last.col] = s.before.map[last.row][last.col];
        _draft.cells[last.row][last.col] = s.before.cells[last.row][last.col];
        s.belt.pop_back();
        // `n` is the length before the pop, so belt[n - 3] is the cell ahead of `cell`. When one
        // tile is left, the side opposite the removed cell stands in and the tile keeps its
        // direction.
        const IntVec2 prev = n >= 3 ? s.belt[n - 3] : cell + (cell - last);
        lay(cell, prev, cell + (cell - prev));
        _lastBelt = s.belt;
        return;
    }
    // Must come before the search for repeated cells, which would refuse the first cell. Moving by
    // single steps, a belt can be back beside its start with four cells at the earliest, a 2 by 2
    // ring.
    if (cell == s.belt.front() && n >= 3) {
        // Back at the start: the ring closes.
        lay(last, n >= 2 ? s.belt[n - 2] : last + (last - cell), cell);
        lay(cell, last, s.belt[1]);
        s.ringClosed = true;
        _lastBelt.clear();
        return;
    }
    if (std::find(s.belt.begin(), s.belt.end(), cell) != s.belt.end())
        return;  // a cell carries one tile: a belt does not cross itself
    const IntVec2 before = n >= 2 ? s.belt[n - 2] : last + (last - cell);
    lay(last, before, cell);
    s.belt.push_back(cell);
    lay(cell, last, cell + (cell - last));
    _lastBelt = s.belt;
}

void EditorDocument::layRectangle() {
    Stroke& s = *_stroke;
    // Laying from the snapshot each time gives back the cells that a shrinking rectangle no longer
    // covers.
    _draft = s.before;
    const int r0 = std::min(s.start.row, s.last.row), r1 = std::max(s.start.row, s.last.row);
    const int c0 = std::min(s.start.col, s.last.col), c1 = std::max(s.start.col, s.last.col);
    if (s.brush.kind != EditorBrush::Kind::Belt) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                paintCell(IntVec2(r, c));
        return;
    }
    // Belts: a line along the drag, or a clockwise ring round the rectangle's edge.
    std::vector<IntVec2> path;
    bool ring = r1 > r0 && c1 > c0;
    if (!ring) {
        // The line follows the drag, not the sorted corners: from (4,5) to (4,2) the step is
        // (0,-1) and the belt carries left. With both ends equal the step is zero and the path is
        // one cell.
        const IntVec2 step(s.last.row > s.start.row   ? 1
                           : s.last.row < s.start.row ? -1
                                                      : 0,
                           s.last.col > s.start.col   ? 1
                           : s.last.col < s.start.col ? -1
                                                      : 0);
        for (IntVec2 p = s.start;; p = p + step) {
            path.push_back(p);
            if (p == s.last)
                break;
        }
    } else {
        // Each side starts past the corner where the one before ended, so no cell comes twice:
        // corners (0,0) and (2,2) give 3, 2, 2 and 1 cells, 8 in all.
        for (int c = c0; c <= c1; ++c)
            path.emplace_back(r0, c);
        for (int r = r0 + 1; r <= r1; ++r)
            path.emplace_back(r, c1);
        for (int c = c1 - 1; c >= c0; --c)
            path.emplace_back(r1, c);
        for (int r = r1 - 1; r > r0; --r)
            path.emplace_back(r, c0);
    }
    const size_t n = path.size();
    for (size_t k = 0; k < n; ++k) {
        const IntVec2 at = path[k];
        IntVec2 from, to;
        if (ring) {
            from = path[(k + n - 1) % n];
            to = path[(k + 1) % n];
        } else if (n == 1) {
            from = at + IntVec2(0, -1);
            to = at + IntVec2(0, 1);
        } else {
            // An end of the line has one neighbour; the opposite side stands in for the missing
            // one, so the end tile lies straight.
            from = k > 0 ? path[k - 1] : at + (at - path[1]);
            to = k + 1 < n ? path[k + 1] : at + (at - path[k - 1]);
        }
        makePlayable(_draft, at.row, at.col);
        _draft.setBelt(at.row, at.col, beltThrough(from - at, to - at));
    }
    // A ring has no end to go on from, so the next stroke gets no belt to continue.
    s.belt = ring ? std::vector<IntVec2>{} : path;
}

bool EditorDocument::strokeRect(IntVec2& a, IntVec2& b) const {
    if (!_stroke || _stroke->shape != Shape::Rectangle)
        return false;
    a = _stroke->start;
    b = _stroke->last;
    return true;
}

void EditorDocument::endStroke() {
    if (!_stroke)
        return;
    std::unique_ptr<Stroke> s = std::move(_stroke);
    const EditorBrush::Kind k = s->brush.kind;
    // Done before the commit, so that one undo brings back the cells and their records together.
    if (k == EditorBrush::Kind::Block || k == EditorBrush::Kind::NoBlock ||
        k == EditorBrush::Kind::Erase)
        syncBlockRecords();
    if (k == EditorBrush::Kind::Belt && s->shape == Shape::Rectangle)
        _lastBelt = s->belt;
    commit(s->before, "");
}

void EditorDocument::cancelStroke() {
    if (!_stroke)
        return;
    _draft = _stroke->before;
    _stroke.reset();
    _lastBelt.clear();
    changed();
}

// The cells decide: 305 in the map counts for block 3, and values under 100 for none. Records of
// blocks that still have cells are kept as they are.
void EditorDocument::syncBlockRecords() {
    std::set<int> present;
    for (const auto& row : _draft.map)
        for (int v : row)
            if (v >= 100)
                present.insert(v / 100);
    std::vector<BlockInfo>& blocks = _draft.blocks;
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                [&](const BlockInfo& b) { return !present.count(b.number); }),
                 blocks.end());
    for (int number : present)
        if (!_draft.blockRecord(number))
            blocks.push_back(BlockInfo{number, 0});
}

// ---- mirror --------------------------------------------------------------------------------

void EditorDocument::mirror() {
    edit([](LevelDraft& d) {
        // Reads from a copy, since the left half is overwritten before the right half needs it. At
        // width 9 column 4 maps to itself, yet its belts still turn.
        const LevelDraft was = d;
        for (int r = 0; r < d.height && r < LevelDraft::kRows; ++r) {
            for (int c = 0; c < d.width && c < LevelDraft::kCols; ++c) {
                const int from = d.width - 1 - c;
                d.cells[r][c] = was.cells[r][from];
                d.map[r][c] = was.map[r][from];
                d.setBelt(r, c, mirroredBelt(was.belt(r, from)));
            }
        }
    });
}

// ---- what the game makes of it -------------------------------------------------------------

const EditorValidation& EditorDocument::validation() const {
    // Starts at -1 against a revision of 0, so the first call does the work. A refusal is
    // remembered like any other result.
    if (_validatedRevision == _revision)
        return _validation;
    _validatedRevision = _revision;
    _validation = EditorValidation{};
    rapidjson::Document doc;
    _draft.toJson(doc, doc.GetAllocator());
    Level level;
    if (!level.init(1, doc, kSource, &_validation.notes)) {
        _validation.refused = true;
        return _validation;
    }
    const RawTarget raw[2] = {{_draft.targets[0].code, _draft.targets[0].count},
                              {_draft.targets[1].code, _draft.targets[1].count}};
    _validation.issues = checkLevel(level, raw);
    return _validation;
}

std::unique_ptr<Level> EditorDocument::buildLevel(int number) const {
    LevelDraft shown = _draft;
    // Drops bits beyond kMaxColors, then sets the lowest missing ones until there are enough: if
    // the minimum were 3, 0b1000 would become 0b1011. Only the copy changes.
    int mask = shown.colorMask & ((1 << Level::kMaxColors) - 1);
    for (int k = 0; k < Level::kMaxColors && std::popcount(unsigned(mask)) < Level::kMinColors; ++k)
        mask |= 1 << k;
    shown.colorMask = mask;
    rapidjson::Document doc;
    shown.toJson(doc, doc.GetAllocator());
    auto level = std::make_unique<Level>();
    std::vector<LevelNote> quiet;
    if (!level->init(number, doc, kSource, &quiet))
        return nullptr;
    return level;
}
