// The first fill: the level's pieces where it places them, random colours chosen so that
// no line of three forms, and blackholes that start resting empty their block.
#include <vector>

#include "game/board/Block.h"
#include "game/board/Board.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/level/CellInfo.h"
#include "game/level/Level.h"

namespace {
// The colour shared by the two pieces a and b, or None.
CandyColor sharedColor(const CandySprite* a, const CandySprite* b) {
    return (a && b && a->kind.color == b->kind.color) ? a->kind.color : CandyColor::None;
}
}  // namespace

void Board::initFill() {
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const Cell* cell = cells[i][j];
            const CellInfo& info = level->cells[i][j];
            if (!cell || cell->isBlank || info.layerCode == CellInfo::kLayerPocket ||
                info.pieceCode == CellInfo::kPieceNone)
                continue;
            CandyColor above =
                i > 1 ? sharedColor(pieces[i - 1][j], pieces[i - 2][j]) : CandyColor::None;
            CandyColor left =
                j > 1 ? sharedColor(pieces[i][j - 1], pieces[i][j - 2]) : CandyColor::None;
            // Drawn for every visited cell, whatever its code, so the sequence of draws
            // does not depend on the codes.
            CandyColor color = level->generateNewColor(above, left);
            CandyKind kind = pieceKindOfCode(info.pieceCode, color);
            if (kind.type == CandyType::None)
                continue;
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
