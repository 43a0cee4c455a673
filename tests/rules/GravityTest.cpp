// Gravity's plan on small board pictures: where each piece ends, which new pieces come, and
// the steps of their falls.
//
// A picture has one token per cell: a-z a movable piece, X a piece that cannot move, . an
// empty cell, _ an open hole, # a closed hole; ^ after a token makes the cell an active
// source. The board after the drop is drawn the same way, with 1-9 for the new pieces in
// the order the sources gave them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/Gravity.h"

using rules::DropBoard;
using rules::DropCell;
using rules::DropPlan;
using rules::FallPath;

namespace {

struct Picture {
    DropBoard board;
    std::vector<std::vector<char>> names;  // the token's first character, by cell
};

Picture parse(const std::vector<std::string>& rows) {
    Picture p;
    p.board.rows = static_cast<int>(rows.size());
    for (int i = 0; i < p.board.rows; ++i) {
        std::istringstream in(rows[i]);
        std::string token;
        std::vector<char> line;
        for (int j = 0; in >> token; ++j) {
            const char c = token[0];
            DropCell& v = p.board.cells[i][j];
            if (c >= 'a' && c <= 'z')
                v = DropCell::Piece;
            else if (c == '.')
                v = DropCell::Empty;
            else if (c == '_')
                v = DropCell::OpenHole;
            else
                v = DropCell::Blocked;  // X, #
            p.board.activeSource[i][j] = token.find('^') != std::string::npos;
            line.push_back(c);
        }
        p.board.cols = static_cast<int>(line.size());
        p.names.push_back(line);
    }
    return p;
}

// The board after the plan, in the picture's tokens (sources left out).
std::vector<std::string> after(const Picture& p, const DropPlan& plan) {
    std::vector<std::vector<char>> grid = p.names;
    for (const pro::IntVec2& c : plan.emptied)
        grid[c.row][c.col] = '.';
    // A cell that lost its piece and got another is in `falls` only: clear every origin first.
    for (const rules::PlannedFall& f : plan.falls)
        if (!f.isNew())
            grid[f.from.row][f.from.col] = '.';
    for (const rules::PlannedFall& f : plan.falls)
        grid[f.to.row][f.to.col] =
            f.isNew() ? static_cast<char>('1' + f.spawn) : p.names[f.from.row][f.from.col];
    std::vector<std::string> out;
    for (const auto& row : grid) {
        std::string line;
        for (char c : row)
            line += (line.empty() ? "" : " ") + std::string(1, c);
        out.push_back(line);
    }
    return out;
}

using Steps = std::vector<std::pair<int, int>>;  // (code, count), last movement first

Steps stepsOf(const FallPath& path) {
    Steps out;
    for (int s : path.steps)
        out.emplace_back(FallPath::codeOf(s), FallPath::countOf(s));
    return out;
}

constexpr int W = FallPath::Wait, F = FallPath::Fall, UL = FallPath::FromUpperLeft,
              UR = FallPath::FromUpperRight;

struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> expected;
    std::map<char, Steps> paths;  // by the piece's name in `expected`
};

}  // namespace

TEST(Gravity, PlansFallsSlidesAndRefills) {
    const Case cases[] = {
        {"a piece falls straight through three empty cells",
         {"a", ".", ".", "."},
         {".", ".", ".", "a"},
         {{'a', {{F, 3}}}}},
        {"an open hole lets the piece fall through",
         {"a", "_", "."},
         {".", "_", "a"},
         {{'a', {{F, 2}}}}},
        {"a source refills its column as a column: the lower cell first, the second waits",
         {".^", "."},
         {"2", "1"},
         {{'1', {{F, 2}, {W, 0}}}, {'2', {{F, 1}, {W, 1}}}}},
        {"under a closed hole the upper left is tried before the upper right",
         {"a # b", "X . X"},
         {". # b", "X a X"},
         {{'a', {{UL, 1}}}}},
        {"the upper right when the upper left has nothing",
         {"X # b", "X . X"},
         {"X # .", "X b X"},
         {{'b', {{UR, 1}}}}},
        {"a piece that cannot move blocks the column above it",
         {"a", "X", "."},
         {"a", "X", "."},
         {}},
        {"a slide chains a fall below it",
         {"a # X", "X . X", "X . X"},
         {". # X", "X . X", "X a X"},
         {{'a', {{F, 1}, {UL, 1}}}}},
        {"a piece taken further by a later sweep puts the new steps in front",
         {"a X", ". #", "X ."},
         {". X", ". #", "X a"},
         {{'a', {{UL, 1}, {F, 1}}}}},
        {"pieces beside a column of new ones stay where they are",
         {"a .^", "b ."},
         {"a 2", "b 1"},
         {{'1', {{F, 2}, {W, 0}}}, {'2', {{F, 1}, {W, 1}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p = parse(c.before);
        int drawn = 0;
        DropPlan plan = rules::planDrop(p.board, [&](pro::IntVec2) { return ++drawn > 0; });
        EXPECT_EQ(after(p, plan), c.expected);
        EXPECT_EQ(plan.spawns, drawn);
        std::map<char, Steps> paths;
        for (const rules::PlannedFall& f : plan.falls)
            paths[f.isNew() ? static_cast<char>('1' + f.spawn) : p.names[f.from.row][f.from.col]] =
                stepsOf(f.path);
        EXPECT_EQ(paths, c.paths);
    }
}

TEST(Gravity, MovesStartFromTheBottomRowAndSourcesAreAskedInTheirOrder) {
    Picture p = parse({".^ .^", ". ."});
    std::vector<pro::IntVec2> asked;
    DropPlan plan = rules::planDrop(p.board, [&](pro::IntVec2 at) {
        asked.push_back(at);
        return true;
    });
    // The bottom row fills first, left to right, then the sources' own cells.
    const std::vector<pro::IntVec2> sources = {{0, 0}, {0, 1}, {0, 0}, {0, 1}};
    EXPECT_EQ(asked, sources);
    ASSERT_EQ(plan.falls.size(), 4u);
    const std::vector<pro::IntVec2> order = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
    for (size_t k = 0; k < order.size(); ++k)
        EXPECT_EQ(plan.falls[k].to, order[k]) << "move " << k;
}

TEST(Gravity, WithoutColoursASourceGivesNothingAndTheCellsStayEmpty) {
    Picture p = parse({".^", "."});
    int asked = 0;
    DropPlan plan = rules::planDrop(p.board, [&](pro::IntVec2) {
        ++asked;
        return false;
    });
    EXPECT_TRUE(plan.falls.empty());
    EXPECT_EQ(plan.spawns, 0);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(plan.map[1][0], DropCell::Empty);
}

TEST(FallPath, StepsPackMergeAndTakeTheirTimes) {
    FallPath p;
    p.addStep(F, 1);
    p.addStep(F, 2);
    p.addStep(W, 0);
    ASSERT_EQ(p.steps.size(), 2u);
    EXPECT_EQ(p.steps[0], (1 << 16) | 3) << "code in the high half, count in the low half";
    EXPECT_EQ(p.steps[1], 0);

    FallPath earlier;
    earlier.addStep(W, 2);
    earlier.addStep(UL, 1);
    p.addPath(earlier);
    EXPECT_EQ(stepsOf(p), (Steps{{F, 3}, {W, 2}, {UL, 1}})) << "the waits meet and merge";

    // Replayed from the end: the slide, two waits, three rows, then the squash to arrival.
    EXPECT_FLOAT_EQ(p.durationToArrival(),
                    0.15f * 1.3f + 2 * 0.15f + std::sqrt(3.0f) * 0.15f + 0.08f);
    EXPECT_FLOAT_EQ(FallPath::stepDuration(7, 5), 0.0f) << "not a movement";
}

namespace {

// A picture of the cells for the sources: . a playable cell, S a source on one, # a closed
// hole, _ an open hole, - no cell; :n after a token puts the cell in block n.
rules::SourceBoard sourcePicture(const std::vector<std::string>& rows) {
    rules::SourceBoard b;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        std::istringstream in(rows[i]);
        std::string t;
        int j = 0;
        for (; in >> t; ++j) {
            rules::SourceBoard::Cell& c = b.cells[i][j];
            c.exists = t[0] != '-';
            c.blank = t[0] == '#' || t[0] == '_';
            c.open = t[0] == '_';
            c.source = t[0] == 'S';
            const size_t colon = t.find(':');
            c.block = colon == std::string::npos ? 0 : std::stoi(t.substr(colon + 1));
        }
        b.cols = j;
    }
    return b;
}

}  // namespace

TEST(Gravity, ASourceSendsPiecesWhenOnlyHolesOrAClosedHoleWithNothingBesideLieAbove) {
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        bool active;  // of the one source in the picture
    };
    const Case cases[] = {
        {"in row 0", {"S ."}, true},
        {"under holes up to row 0", {"# _", "_ .", "S ."}, true},
        {"under a playable cell", {".", "S"}, false},
        {"under a closed hole with a piece above it and nothing beside", {".", "#", "S"}, true},
        {"the same with a playable cell diagonally above", {". .", "# .", "S ."}, false},
        {"the same with a hole in a block diagonally above", {". .", "# #:1", "S ."}, false},
        {"the same with no cell diagonally above", {". -", "# -", "S ."}, true},
        {"under an open hole with a piece above it", {".", "_", "S"}, false},
        {"under a closed hole of a block", {".", "#:2", "S"}, false},
        {"in a block, under a closed hole", {".", "#", "S:1"}, false},
    };
    for (const Case& c : cases) {
        const rules::SourceBoard b = sourcePicture(c.picture);
        bool active[rules::kMaxRows][rules::kMaxCols];
        rules::findActiveSources(b, active);
        int sources = 0;
        for (int i = 0; i < rules::kMaxRows; ++i)
            for (int j = 0; j < rules::kMaxCols; ++j) {
                if (b.cells[i][j].source) {
                    ++sources;
                    EXPECT_EQ(active[i][j], c.active) << c.name;
                } else {
                    EXPECT_FALSE(active[i][j]) << c.name << ": only sources are active";
                }
            }
        EXPECT_EQ(sources, 1) << c.name;
    }
}
