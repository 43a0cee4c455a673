// The questions about moss, relics and countdown gems a level's definition answers: walks
// over the grid from the cells that hold them.
#include "game/level/LevelIdeas.h"

#include <algorithm>

#include "game/level/Level.h"

using pro::IntVec2;

namespace {

// The bounds test comes first, so the walks can pass neighbours that lie off the grid.
bool playableInUse(const Level& level, const IntVec2& p) {
    return level.isInside(p) && !level.cellAt(p).isBlank;
}

}  // namespace

std::vector<IntVec2> relicExits(const Level& level) {
    std::vector<IntVec2> out;
    for (int i = 0; i < level.rows; ++i) {
        for (int j = 0; j < level.cols; ++j) {
            if (level.cells[i][j].isRelicExit)
                out.push_back({i, j});
        }
    }
    return out;
}

std::vector<IntVec2> relicStarts(const Level& level) {
    std::vector<IntVec2> out;
    for (int i = 0; i < level.rows; ++i) {
        for (int j = 0; j < level.cols; ++j) {
            const CellInfo& c = level.cells[i][j];
            if (!c.isBlank && c.pieceCode == kPieceCodeRelic)
                out.push_back({i, j});
        }
    }
    // Entries are added as they are, so a cell that holds a relic and is also an entry is listed
    // twice.
    for (int k = 0; k < level.relics.columnCount; ++k)
        out.push_back(level.relics.entries[k]);
    return out;
}

bool relicReachesExit(const Level& level, const IntVec2& from) {
    if (!playableInUse(level, from))
        return false;
    // Sized for the largest grid, so it fits any level. Cells are marked when pushed, not when
    // popped, so each enters the list once and the walk ends even though swaps can go back and
    // forth.
    bool seen[Level::kMaxRows][Level::kMaxCols] = {};
    std::vector<IntVec2> todo{from};
    seen[from.row][from.col] = true;
    while (!todo.empty()) {
        const IntVec2 p = todo.back();
        todo.pop_back();
        if (level.cellAt(p).isRelicExit)
            return true;
        // A fall through open holes lands on the first playable cell under them.
        int below = p.row + 1;
        // From (2,4) with open holes at (3,4) and (4,4), below ends at 5. A closed hole or the end
        // of the grid also stops it, and playableInUse() then rejects that step. Without holes it
        // equals the plain step down, which seen filters out.
        while (below < level.rows && level.cells[below][p.col].isBlank &&
               level.cells[below][p.col].isOpen) {
            ++below;
        }
        const IntVec2 steps[] = {{p.row + 1, p.col}, {p.row - 1, p.col},     {p.row, p.col + 1},
                                 {p.row, p.col - 1}, {p.row + 1, p.col - 1}, {p.row + 1, p.col + 1},
                                 {below, p.col}};
        for (const IntVec2& q : steps) {
            if (playableInUse(level, q) && !seen[q.row][q.col]) {
                seen[q.row][q.col] = true;
                todo.push_back(q);
            }
        }
    }
    return false;
}

std::vector<IntVec2> mossRoom(const Level& level) {
    std::vector<IntVec2> room;
    if (level.hasGoldTarget)
        return room;
    bool seen[Level::kMaxRows][Level::kMaxCols] = {};
    std::vector<IntVec2> todo;
    for (int i = 0; i < level.rows; ++i) {
        for (int j = 0; j < level.cols; ++j) {
            // All moss cells start the walk together and are marked at once, so they are not
            // counted as room themselves.
            if (level.cells[i][j].hasMoss()) {
                todo.push_back({i, j});
                seen[i][j] = true;
            }
        }
    }
    while (!todo.empty()) {
        const IntVec2 p = todo.back();
        todo.pop_back();
        const IntVec2 steps[] = {
            {p.row + 1, p.col}, {p.row - 1, p.col}, {p.row, p.col + 1}, {p.row, p.col - 1}};
        for (const IntVec2& q : steps) {
            if (!playableInUse(level, q) || seen[q.row][q.col])
                continue;
            const CellInfo& c = level.cellAt(q);
            // Such a cell is neither room nor a way through: free cells behind it count only if
            // another path reaches them.
            if (c.layerCode != 0 || c.blockNumber != 0)
                continue;
            seen[q.row][q.col] = true;
            room.push_back(q);
            todo.push_back(q);
        }
    }
    // The walk takes the newest cell first, so its order is arbitrary to a caller; sorting gives
    // row order.
    std::sort(room.begin(), room.end(), [](const IntVec2& a, const IntVec2& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    return room;
}

int countdownsAtOnce(const Level& level) {
    int placed = 0;
    for (int i = 0; i < level.rows; ++i) {
        for (int j = 0; j < level.cols; ++j)
            placed += level.cells[i][j].countdown > 0 ? 1 : 0;
    }
    const CountdownRule& rule = level.countdown;
    if (!rule.active() || rule.perTurn <= 0)
        return placed;
    // Guards the division against an interval of 0 or less.
    const int every = std::max(1, rule.every);
    // The division rounds up, so a started interval counts in full: start 10, every 3 and perTurn
    // 2 give (10 + 2) / 3 = 4 rounds and 8 new gems on top of those placed.
    return placed + rule.perTurn * ((rule.start + every - 1) / every);
}

int fewestCountdownMoves(const Level& level) {
    int fewest = 0;
    // Zero in fewest means nothing found yet, so the first positive number is taken whatever its
    // size. Cells without a countdown pass 0 and are skipped.
    auto take = [&fewest](int n) {
        if (n > 0 && (fewest == 0 || n < fewest))
            fewest = n;
    };
    for (int i = 0; i < level.rows; ++i) {
        for (int j = 0; j < level.cols; ++j)
            take(level.cells[i][j].countdown);
    }
    // The start number counts only if new gems appear: with a placed gem at 8 and start 6, the
    // result is 6 when perTurn is 1 and 8 when it is 0.
    if (level.countdown.active() && level.countdown.perTurn > 0)
        take(level.countdown.start);
    return fewest;
}
