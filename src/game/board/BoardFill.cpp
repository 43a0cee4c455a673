// The first fill: the level's pieces where it places them, random colours chosen so that
// no match is ready-made (no line of three, no 2 × 2 square, with the pieces already placed
// and those whose colour the level fixes), and blackholes that start resting empty their
// block.
#include <vector>

#include "game/board/Block.h"
#include "game/board/Board.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/foundation/Math.h"
#include "game/level/CellInfo.h"
#include "game/level/Level.h"

namespace {
// The colour shared by the two pieces a and b, or None.
CandyColor sharedColor(const CandySprite* a, const CandySprite* b) {
    return (a && b && a->kind.color == b->kind.color) ? a->kind.color : CandyColor::None;
}

// Whether the fill visits cell (i, j): a playable cell, no pocket, not left empty.
bool fillsCell(const Board& board, int i, int j) {
    const Cell* cell = board.cells[i][j];
    const CellInfo& info = board.level->cells[i][j];
    return cell && !cell->isBlank && info.layerCode != CellInfo::kLayerPocket &&
           info.pieceCode != CellInfo::kPieceNone;
}

// Whether the piece a code places takes its colour from the fill.
bool takesFillColor(int pieceCode) {
    return pieceKindOfCode(pieceCode, CandyColor::None).color == CandyColor::None &&
           pieceKindOfCode(pieceCode, CandyColor::Color1).color != CandyColor::None;
}

// The colours known while the board fills: those of the pieces placed so far and those the
// level fixes for the cells still to come (None elsewhere and off the grid).
class KnownColors {
public:
    explicit KnownColors(const Board& board) : _rows(board.rows), _cols(board.cols) {
        for (int i = 0; i < _rows; ++i)
            for (int j = 0; j < _cols; ++j)
                if (fillsCell(board, i, j))
                    _colors[i][j] =
                        pieceKindOfCode(board.level->cells[i][j].pieceCode, CandyColor::None).color;
    }
    void set(int i, int j, CandyColor c) { _colors[i][j] = c; }
    CandyColor at(int i, int j) const {
        return i >= 0 && i < _rows && j >= 0 && j < _cols ? _colors[i][j] : CandyColor::None;
    }
    // Whether colour c at (i, j) would complete a line of three or a 2 × 2 square.
    bool completesMatch(int i, int j, CandyColor c) const {
        auto is = [&](int di, int dj) { return at(i + di, j + dj) == c; };
        for (int k = -2; k <= 0; ++k) {
            if ((k == 0 || is(0, k)) && (k == -1 || is(0, k + 1)) && (k == -2 || is(0, k + 2)))
                return true;
            if ((k == 0 || is(k, 0)) && (k == -1 || is(k + 1, 0)) && (k == -2 || is(k + 2, 0)))
                return true;
        }
        for (int di : {-1, 1})
            for (int dj : {-1, 1})
                if (is(di, 0) && is(0, dj) && is(di, dj))
                    return true;
        return false;
    }

private:
    int _rows, _cols;
    CandyColor _colors[Board::kMaxRows][Board::kMaxCols] = {};
};

// The first colour when it completes no match; otherwise one more draw among the level's
// colours that complete none (the first colour when every one does).
CandyColor avoidMatch(const Level& level, const KnownColors& known, int i, int j,
                      CandyColor first) {
    if (first == CandyColor::None || !known.completesMatch(i, j, first))
        return first;
    CandyColor allowed[Level::kMaxColors];
    int n = 0;
    for (int k = 0; k < level.colorCount; ++k)
        if (!known.completesMatch(i, j, level.colors[k]))
            allowed[n++] = level.colors[k];
    return n > 0 ? allowed[pro::Math::random(n)] : first;
}
}  // namespace

void Board::initFill() {
    KnownColors known(*this);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            if (!fillsCell(*this, i, j))
                continue;
            const CellInfo& info = level->cells[i][j];
            CandyColor above =
                i > 1 ? sharedColor(pieces[i - 1][j], pieces[i - 2][j]) : CandyColor::None;
            CandyColor left =
                j > 1 ? sharedColor(pieces[i][j - 1], pieces[i][j - 2]) : CandyColor::None;
            // Drawn for every visited cell, whatever its code, so the sequence of draws
            // does not depend on the codes; a second draw only replaces a colour that
            // would complete a match.
            CandyColor color = level->generateNewColor(above, left);
            if (takesFillColor(info.pieceCode))
                color = avoidMatch(*level, known, i, j, color);
            CandyKind kind = pieceKindOfCode(info.pieceCode, color);
            if (kind.type == CandyType::None)
                continue;
            known.set(i, j, kind.color);
            level->onInitCandySpawn(kind);
            addNewCandy(i, j, kind, info.extraValue);
        }
    }

    std::vector<BlackholeCandySprite*> blackholes;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            CandySprite* p = pieces[i][j];
            if (p && !p->isDying && p->kind.type == CandyType::Blackhole)
                blackholes.push_back(static_cast<BlackholeCandySprite*>(p));
        }
    }
    for (BlackholeCandySprite* hole : blackholes) {
        if (hole->counter >= 0 || !hole->cell)
            continue;
        Block* block = getBlock(hole->cell->blockNumber);
        if (!block)
            continue;
        // A resting blackhole starts with its block open: every cell but its own is empty.
        for (int k = 1; k < block->cells.count; ++k) {
            Cell* c = block->cells.items[k];
            c->isBlank = true;
            if (CandySprite* piece = c->getCandy())
                piece->explodeSelf(true, 0, nullptr);
        }
    }
}
