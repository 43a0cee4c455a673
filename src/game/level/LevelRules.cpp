// The level's definition copied into the rules' Setup.
#include "game/level/LevelRules.h"

#include "game/level/Level.h"

rules::Setup rulesSetupOf(const Level& level) {
    rules::Setup s;
    s.number = level.number;
    s.rows = level.rows;
    s.cols = level.cols;
    // Covers the whole kMaxRows by kMaxCols array, not just the rows by cols in use.
    for (int i = 0; i < Level::kMaxRows; ++i) {
        for (int j = 0; j < Level::kMaxCols; ++j) {
            const CellInfo& info = level.cells[i][j];
            rules::CellSetup& cell = s.cells[i][j];
            cell.blank = info.isBlank;
            cell.open = info.isOpen;
            cell.butterflySpawn = info.isButterflySpawn;
            cell.butterflyExit = info.isButterflyExit;
            cell.source = info.isSource;
            cell.block = info.blockNumber;
            // A pocket is recorded by its layer code. It never counts as filled below, whatever
            // its piece code says.
            cell.pocketCell = info.layerCode == CellInfo::kLayerPocket;
            cell.layer = layerTypeOfCode(info.layerCode);
            cell.filled =
                info.layerCode != CellInfo::kLayerPocket && info.pieceCode != CellInfo::kPieceNone;
            // The code is decoded twice, with None and then Color1 as the colour to fall back on.
            // If the results are None and a real colour, the code fixes no colour and the cell is
            // marked randomColour. A fixed colour fails the first test, a colourless piece the
            // second.
            cell.piece = pieceKindOfCode(info.pieceCode, CandyColor::None);
            // A piece whose colour the first fill chooses.
            cell.randomColour =
                cell.piece.color == CandyColor::None &&
                pieceKindOfCode(info.pieceCode, CandyColor::Color1).color != CandyColor::None;
            cell.extraValue = info.extraValue;
            cell.blackhole = info.pieceCode == kPieceCodeBlackhole;
            cell.conveyer = info.conveyer;
            // A belt carries only onto a playable cell of the board.
            const pro::IntVec2 next = info.conveyerNext;
            // isInside comes first because next indexes level.cells. When a test fails,
            // conveyerNext keeps its default.
            if (isConveyerTile(info.conveyer) && level.isInside(next) &&
                !level.cells[next.row][next.col].isBlank)
                cell.conveyerNext = next;
        }
    }
    for (const BlockInfo& b : level.blocks)
        s.blocks.push_back({b.number, b.next});
    s.moves = level.moveCount;
    s.targetCount = level.targetCount;
    // The definition's amount is given twice, as in Level::reset: a target of 30 starts with 30
    // remaining and 30 unreserved.
    for (int k = 0; k < level.targetCount; ++k)
        s.targets[k] = {level.targets[k].code, level.targets[k].remaining,
                        level.targets[k].remaining};
    for (int k = 0; k < 3; ++k)
        s.scores[k] = level.scores[k];
    // Only the first colorCount colours are taken. Between fillAllcolor and resetfillcolor that
    // range is the full set.
    s.colours.assign(level.colors, level.colors + level.colorCount);
    s.butterflies = level.generateButterflies;
    s.butterflyRate = level.butterflyRate;
    s.goldTarget = level.hasGoldTarget;
    for (const Level::ConveyerPath& path : level.conveyerPaths)
        s.conveyerPaths.emplace_back(path.begin(), path.end());
    return s;
}
