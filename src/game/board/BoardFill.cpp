// The first fill: the level's pieces where it places them, random colours chosen so that
// no match is ready-made (no line of three, no 2 × 2 square, with the pieces already placed
// and those whose colour the level fixes: the rules' ColourGrid and avoidReadyMatch), and
// blackholes that start resting empty their block.
#include <vector>

#include "game/board/Block.h"
#include "game/board/Board.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/foundation/Math.h"
#include "game/level/CellInfo.h"
#include "game/level/Level.h"
#include "game/rules/Colours.h"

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

// The colours known before the fill: those the level fixes (rules::ColourGrid).
rules::ColourGrid fixedColours(const Board& board) {
    rules::ColourGrid known(board.rows, board.cols);
    for (int i = 0; i < board.rows; ++i)
        for (int j = 0; j < board.cols; ++j)
            if (fillsCell(board, i, j))
                known.set(
                    i, j,
                    pieceKindOfCode(board.level->cells[i][j].pieceCode, CandyColor::None).color);
    return known;
}
}  // namespace

void Board::initFill() {
    rules::ColourGrid known = fixedColours(*this);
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
                color = rules::avoidReadyMatch({level->colors, level->colorCount}, known, i, j,
                                               color, pro::Math::sequence());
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
            if (CandySprite* piece = c->getCandy()) {
                // The rules let these go without an event.
                forgetPiece(piece->pieceId);
                piece->explodeSelf(true, 0, nullptr);
            }
        }
    }
}
