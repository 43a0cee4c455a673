/*
 * Gathers everything questionable about a loaded level into one list without changing the level.
 * checkLevel() hands the same vector to four helpers in turn and each appends to it, so the order
 * of the calls is the order of the findings. The helpers read derived data such as isSource,
 * loneBeltTiles and the relic entries, so the level's derivation must have run first. An issue
 * fills in the fields its kind needs and leaves the rest at their defaults; severity() is worked
 * out from the kind alone.
 */
#include "game/level/LevelCheck.h"

#include <algorithm>
#include <map>

#include "game/foundation/TargetCode.h"
#include "game/level/Level.h"

namespace {

bool playable(const CellInfo& c) {
    return !c.isBlank;
}

// Visits the rows and columns in use, holes included, so a predicate that must leave holes out has
// to test for them itself.
template <typename Fn>
int countCells(const Level& l, Fn&& fn) {
    int n = 0;
    for (int i = 0; i < l.rows; ++i) {
        for (int j = 0; j < l.cols; ++j)
            n += fn(l.cells[i][j]) ? 1 : 0;
    }
    return n;
}

// Playable cells whose start piece is of a type in [lo, hi] and, when `color` is not 0, of
// that colour (or of a colour the fill chooses, which may be it).
int startPieces(const Level& l, CandyType lo, CandyType hi, int color) {
    return countCells(l, [&](const CellInfo& c) {
        const CandyKind k = pieceKindOfCode(c.pieceCode, CandyColor::None);
        const bool randomColour = k.color == CandyColor::None;
        // The type test relies on the order of CandyType: Rock1 to Rock5 takes whatever lies
        // between them in the enum. A piece without a fixed colour counts for each colour asked,
        // which makes the result an upper bound.
        return playable(c) && k.type >= lo && k.type <= hi &&
               (color == 0 || randomColour || toInt(k.color) == color);
    });
}

int layered(const Level& l, int lo, int hi) {
    return countCells(l, [&](const CellInfo& c) {
        return playable(c) && c.layerCode >= lo && c.layerCode <= hi;
    });
}

void checkTargets(const Level& l, const RawTarget (&raw)[2], std::vector<LevelIssue>& out) {
    for (int k = 0; k < 2; ++k) {
        const RawTarget& t = raw[k];
        // An empty slot {0, 0} is passed over, while {3, 0} has a code but no count and is
        // reported. The slot number here indexes the raw entries; in the loop over kept targets it
        // indexes l.targets.
        if ((t.code != 0 || t.count != 0) && !(isTargetCode(t.code) && t.count > 0)) {
            LevelIssue i;
            i.kind = LevelIssue::Kind::IgnoredTarget;
            i.slot = k;
            i.code = t.code;
            i.count = t.count;
            out.push_back(i);
        }
    }
    if (l.targetCount == 0) {
        LevelIssue i;
        i.kind = LevelIssue::Kind::NoTarget;
        out.push_back(i);
        return;
    }
    for (int k = 0; k < l.targetCount; ++k) {
        const int code = l.targets[k].code, count = l.targets[k].remaining;
        LevelIssue issue;
        issue.slot = k;
        issue.code = code;
        issue.count = count;
        // These codes are compared directly with the level's colours. They set no limit further
        // down, so available stays -1 and their count is not judged.
        if (code <= 7) {
            bool inSet = false;
            for (int c = 0; c < l.colorCount; ++c)
                inSet |= toInt(l.colors[c]) == code;
            if (!inSet) {
                issue.kind = LevelIssue::Kind::ColourNotInPlay;
                out.push_back(issue);
            }
        }
        int available = -1;  // pieces on the board that can count, when they are limited
        bool exact = true;   // the board holds exactly what the target is meant to take
        // Codes 9 to 15 ask for one colour, code - 8: 9 looks for colour 1 and 15 for colour 7.
        // Code 16 passes 0, which takes any colour.
        if (code >= 9 && code <= 16) {
            available =
                startPieces(l, CandyType::SkyGem, CandyType::SkyGem, code == 16 ? 0 : code - 8);
            exact = false;
        } else if (code == 17) {
            available = layered(l, 1, 3);
        } else if (code == 18) {
            available = layered(l, 4, 6);
        } else if (code == kTargetCodeGold) {
            available =
                countCells(l, [](const CellInfo& c) { return playable(c) && c.blockNumber == 0; });
            exact = false;
        } else if (code == kTargetCodeButterfly && !l.generateButterflies) {
            // Reached when the level generates no butterflies; otherwise the start pieces are no
            // limit, available stays -1 and any count passes.
            available = startPieces(l, CandyType::Butterfly, CandyType::Butterfly, 0);
            exact = false;
        } else if (code == 21) {
            available = startPieces(l, CandyType::Rock1, CandyType::Rock5, 0);
        } else if (code == 24) {
            available = startPieces(l, CandyType::TiedGem, CandyType::TiedGem, 0);
        } else if (code == kTargetCodeAllMoss || code == kTargetCodeMoss) {
            available = countCells(l, [](const CellInfo& c) { return c.hasMoss(); });
            exact = code == kTargetCodeAllMoss;  // so many moss waits for no spreading
        }
        issue.available = available;
        // With 3 on the board, a count of 5 is above and 3 passes; 2 is below, but is reported
        // only while exact holds. The -1 of an unlimited target fails both tests.
        if (available >= 0 && count > available) {
            issue.kind = LevelIssue::Kind::TargetAboveBoard;
            out.push_back(issue);
        } else if (available >= 0 && exact && count < available) {
            issue.kind = LevelIssue::Kind::TargetBelowBoard;
            out.push_back(issue);
        }
    }
}

void checkCells(const Level& l, std::vector<LevelIssue>& out) {
    if (countCells(l, [](const CellInfo& c) { return playable(c) && c.isSource; }) == 0) {
        LevelIssue i;
        i.kind = LevelIssue::Kind::NoSource;
        out.push_back(i);
    }
    // Tiles the derivation dropped, and tiles on holes (nothing rides there), row by row.
    for (int r = 0; r < l.rows; ++r) {
        for (int c = 0; c < l.cols; ++c) {
            const CellInfo& cell = l.cells[r][c];
            // The derivation resets a dropped tile's conveyer to None, so the list is the one
            // place it can still be found. It leaves tiles on holes alone, so those are found by
            // the cell itself.
            const bool dropped = l.loneBeltTiles.contains(pro::IntVec2(r, c));
            if (dropped || (cell.isBlank && cell.conveyer != ConveyerType::None)) {
                LevelIssue i;
                i.kind = LevelIssue::Kind::LoneBeltTile;
                i.cell = pro::IntVec2(r, c);
                out.push_back(i);
            }
        }
    }
}

void checkBlocks(const Level& l, std::vector<LevelIssue>& out) {
    // Block number to its cells, in row order. The scan order matters: it pairs the k-th cells of
    // two blocks when their shapes are compared.
    std::map<int, std::vector<pro::IntVec2>> shapes;
    for (int i = 0; i < l.rows; ++i) {
        for (int j = 0; j < l.cols; ++j) {
            if (l.cells[i][j].blockNumber)
                shapes[l.cells[i][j].blockNumber].push_back({i, j});
        }
    }
    auto hasRecord = [&](int number) {
        for (const BlockInfo& b : l.blocks)
            if (b.number == number)
                return true;
        return false;
    };
    for (const BlockInfo& b : l.blocks) {
        LevelIssue issue;
        issue.block = b.number;
        issue.next = b.next;
        // Tested with count() because operator[] would add an empty entry, and the last loop calls
        // front() on the cells of numbers without a record.
        if (!shapes.count(b.number)) {
            issue.kind = LevelIssue::Kind::BlockWithoutCells;
            out.push_back(issue);
            continue;
        }
        if (b.next == 0)
            continue;
        if (!shapes.count(b.next)) {
            issue.kind = LevelIssue::Kind::BlockMovesToMissing;
            out.push_back(issue);
            continue;
        }
        const auto& from = shapes[b.number];
        const auto& to = shapes[b.next];
        // Compares offsets from each block's first cell, so position does not matter: (2,1) (2,2)
        // (3,1) matches (5,4) (5,5) (6,4), both giving (0,0) (0,1) (1,0). The size test comes
        // first and keeps to[k] in range.
        bool same = from.size() == to.size();
        for (size_t k = 0; same && k < from.size(); ++k)
            same = to[k] - to[0] == from[k] - from[0];
        if (!same) {
            issue.kind = LevelIssue::Kind::BlockShapeDiffers;
            out.push_back(issue);
        }
    }
    for (const auto& [number, cells] : shapes) {
        if (!hasRecord(number)) {
            LevelIssue issue;
            issue.kind = LevelIssue::Kind::BlockWithoutRecord;
            issue.block = number;
            issue.cell = cells.front();
            out.push_back(issue);
        }
    }
}

void checkIdeas(const Level& l, std::vector<LevelIssue>& out) {
    // The returned reference points into the vector and holds until the next push_back, so fill in
    // the fields before adding another issue.
    auto issue = [&out](LevelIssue::Kind kind) -> LevelIssue& {
        LevelIssue i;
        i.kind = kind;
        out.push_back(i);
        return out.back();
    };
    if (l.relics.active) {
        // Without exits no relic could arrive, so one issue stands for all of them instead of one
        // per start.
        if (relicExits(l).empty())
            issue(LevelIssue::Kind::RelicNoExit);
        else
            for (const pro::IntVec2& p : relicStarts(l))
                if (!relicReachesExit(l, p))
                    issue(LevelIssue::Kind::RelicOutOfReach).cell = p;
    }
    const int moss = countCells(l, [](const CellInfo& c) { return c.hasMoss(); });
    const int cells = countCells(l, playable);
    // mossRoom() is also empty on a gold level, so moss there gives this note whatever its
    // neighbours are.
    if (moss > 0 && mossRoom(l).empty())
        issue(LevelIssue::Kind::MossNoRoom);
    // Exactly half is accepted: on 20 cells, 10 with moss pass and 11 are reported.
    if (moss > 0 && 2 * moss > cells) {
        LevelIssue& i = issue(LevelIssue::Kind::MossTooMuch);
        i.count = moss;
        i.available = cells;
    }
    const int atOnce = countdownsAtOnce(l);
    if (atOnce > 0) {
        // The atOnce test above ensures some countdown exists, so the 0 that means "none" is not
        // taken for too few moves.
        if (fewestCountdownMoves(l) < kMinFairCountdown)
            issue(LevelIssue::Kind::CountdownTooSoon).count = fewestCountdownMoves(l);
        // On 60 cells 5 gems pass (60 is not above 60) and 6 are reported (72). The floor of two
        // gems' worth lets one or two pass on a board of any size.
        if (atOnce * kCellsPerCountdown > std::max(2 * kCellsPerCountdown, cells)) {
            LevelIssue& i = issue(LevelIssue::Kind::CountdownCrowded);
            i.count = atOnce;
            i.available = cells;
        }
    }
}

}  // namespace

LevelIssue::Severity LevelIssue::severity() const {
    switch (kind) {
        case Kind::IgnoredTarget:
        case Kind::LoneBeltTile:
        case Kind::BlockWithoutCells:
        case Kind::BlockWithoutRecord:
            return Severity::Ignored;
        case Kind::TargetBelowBoard:
        case Kind::MossNoRoom:
        case Kind::MossTooMuch:
        case Kind::CountdownCrowded:
            return Severity::Note;
        // A kind not listed above counts as Broken, so a new harmless kind needs its own case.
        default:
            return Severity::Broken;
    }
}

std::vector<LevelIssue> checkLevel(const Level& level, const RawTarget (&rawTargets)[2]) {
    std::vector<LevelIssue> out;
    checkTargets(level, rawTargets, out);
    checkCells(level, out);
    checkBlocks(level, out);
    // The rise must be strict: two equal scores are reported as well.
    if (!(level.scores[0] < level.scores[1] && level.scores[1] < level.scores[2])) {
        LevelIssue i;
        i.kind = LevelIssue::Kind::StarsOutOfOrder;
        out.push_back(i);
    }
    checkIdeas(level, out);
    return out;
}

std::vector<LevelIssue> checkLevel(const Level& level) {
    RawTarget raw[2];
    // Slots beyond the kept targets stay {0, 0}, which checkTargets() takes as empty.
    for (int k = 0; k < level.targetCount && k < 2; ++k)
        raw[k] = {level.targets[k].code, level.targets[k].remaining};
    return checkLevel(level, raw);
}
