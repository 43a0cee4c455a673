// Level derivations: what the board needs from the raw grid.
//
// One pass over the cells in use, top row first, decides the spawner cells (and closes the
// holes above them), links the conveyer tiles into belts closed at their ends and computes
// the three outline masks; a second pass collects every belt as a path of positions.
#include <cassert>

#include "game/foundation/Direction.h"
#include "game/level/Level.h"

using pro::IntVec2;

namespace {

// The rows of a column are bounded, so no walk below can take longer than this.
constexpr int kMaxSteps = Level::kMaxRows * Level::kMaxCols;

}  // namespace

IntVec2 Level::getNextCellPos(const IntVec2& pos, ConveyerType t) {
    return conveyerNextPos(pos, t);
}

IntVec2 Level::getPrevCellPos(const IntVec2& pos, ConveyerType t) {
    return conveyerPrevPos(pos, t);
}

IntVec2 Level::getNextCellPos(const CellInfo& c) {
    return c.isBlank ? IntVec2::MINUS_ONE : getNextCellPos(c.pos(), c.conveyer);
}

IntVec2 Level::getPrevCellPos(const CellInfo& c) {
    return c.isBlank ? IntVec2::MINUS_ONE : getPrevCellPos(c.pos(), c.conveyer);
}

Level::ConveyerPaths* Level::getConveyerList() const {
    return new ConveyerPaths(conveyerPaths);
}

void Level::initConstruct() {
    loneBeltTiles.removeAll();
    auto blankNoBlock = [](const CellInfo& c) { return c.isBlank && c.blockNumber == 0; };

    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            CellInfo& cell = cells[i][j];
            if (!cell.isBlank) {
                // Butterflies climb from the bottom row to the top row.
                if (generateButterflies) {
                    if (i == 0)
                        cell.isButterflyExit = true;
                    if (i == rows - 1 && i != 0)
                        cell.isButterflySpawn = true;
                }

                // A spawner: open holes all the way up, or the top of a block under
                // another block, or a closed hole above with no block cell beside it.
                int top = i;
                while (top > 0 && cells[top - 1][j].isBlank && cells[top - 1][j].isOpen)
                    --top;
                bool source = top == 0;
                if (!source && cell.blockNumber != 0 && i > 0 &&
                    cells[i - 1][j].blockNumber != cell.blockNumber) {
                    source = true;
                }
                if (!source && i > 0) {
                    const CellInfo& above = cells[i - 1][j];
                    source = above.isBlank && !above.isOpen && above.blockNumber == 0 &&
                             (j == 0 || blankNoBlock(cells[i - 1][j - 1])) &&
                             (j == cols - 1 || blankNoBlock(cells[i - 1][j + 1]));
                }
                cell.isSource = source;
                // New pieces enter here: nothing falls through the holes above any more.
                if (source) {
                    for (int k = i - 1; k >= 0 && cells[k][j].isBlank; --k) {
                        cells[k][j].isOpen = false;
                    }
                }

                // Conveyer: link to the next tile when that tile takes from this one;
                // otherwise this is a belt's end, which closes into a ring with the
                // belt's first tile, or a lone tile, which is no conveyer at all.
                if (cell.conveyer != ConveyerType::None) {
                    IntVec2 n = getNextCellPos(cell);
                    if (isInside(n) && !cellAt(n).isBlank &&
                        cellAt(n).conveyer != ConveyerType::None &&
                        getPrevCellPos(cellAt(n)) == cell.pos()) {
                        cell.conveyerNext = n;
                        cellAt(n).conveyerPrev = cell.pos();
                    } else {
                        IntVec2 first = cell.pos();
                        for (int steps = 0; steps < kMaxSteps; ++steps) {
                            IntVec2 p = getPrevCellPos(cellAt(first));
                            if (!isInside(p) || cellAt(p).isBlank ||
                                getNextCellPos(cellAt(p)) != first) {
                                break;
                            }
                            first = p;
                        }
                        if (first == cell.pos()) {
                            cell.conveyer = ConveyerType::None;
                            loneBeltTiles.add(cell.pos());
                        } else {
                            cell.conveyerNext = first;
                            cellAt(first).conveyerPrev = cell.pos();
                        }
                    }
                }
            }

            // Outline masks, for holes and playable cells alike.
            const int b = cell.blockNumber;
            int boardMask = 0, blockMask = 0, innerMask = 0;
            for (const DirectionStep& step : gDirectionSteps) {
                IntVec2 np = cell.pos() + step.delta;
                const bool exists = isInside(np);
                const CellInfo* nb = exists ? &cellAt(np) : nullptr;
                const int side = toInt(step.side);

                if (!(cell.isBlank && b == 0)) {
                    bool set = !exists;
                    if (exists && b == 0)
                        set = nb->isBlank || nb->blockNumber != 0;
                    if (exists && b != 0)
                        set = nb->isBlank && nb->blockNumber == 0;
                    if (set)
                        boardMask |= side;
                }
                if (b != 0) {
                    if (!exists || nb->blockNumber != b)
                        blockMask |= side;
                } else if (cell.isBlank) {
                    if (exists && (!nb->isBlank || nb->blockNumber != 0))
                        blockMask |= side;
                }
                if (!cell.isBlank && b != 0) {
                    if (!exists || nb->isBlank || nb->blockNumber != b)
                        innerMask |= side;
                }
            }
            cell.boardOutline = boardMask;
            cell.blockOutline = blockMask;
            cell.blockInnerOutline = innerMask;
        }
    }

    // Second pass: every belt as the ring of its positions, from its first tile met.
    auto inAnyPath = [this](const IntVec2& p) {
        for (const ConveyerPath& path : conveyerPaths) {
            if (path.contains(p))
                return true;
        }
        return false;
    };
    ConveyerPath path;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const CellInfo& cell = cells[i][j];
            if (cell.isBlank || cell.conveyer == ConveyerType::None || inAnyPath(cell.pos())) {
                continue;
            }
            // Every remaining tile has its next set and the links form rings; the bound
            // only guards the loop.
            IntVec2 at = cell.pos();
            for (int steps = 0; steps < kMaxSteps; ++steps) {
                path.add(at);
                at = cellAt(at).conveyerNext;
                if (at == cell.pos() || !isInside(at))
                    break;
            }
            assert(at == cell.pos() && "every conveyer belt closes into a ring");
            conveyerPaths.add(std::move(path));
            path.realloc();  // NOLINT(bugprone-use-after-move): realloc gives it new storage
        }
    }
}
