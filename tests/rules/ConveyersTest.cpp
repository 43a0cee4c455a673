// The conveyer step on small pictures: letters are pieces that ride, X one that does not,
// . an empty cell, U a pocket cell, - no cell. Each chain's belt takes a cell to the next
// cell of the chain, the last back to the first.
#include "game/rules/Conveyers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using Chain = std::vector<pro::IntVec2>;

namespace {

// Builds the board from one token per cell, then links the cells along each chain; a cell in no
// chain keeps its default `next`.
rules::ConveyerBoard picture(const std::vector<std::string>& rows,
                             const std::vector<Chain>& chains) {
    rules::ConveyerBoard b;
    b.grid.rows = static_cast<int>(rows.size());
    for (int i = 0; i < b.grid.rows; ++i) {
        std::istringstream in(rows[i]);
        std::string t;
        int j = 0;
        for (; in >> t; ++j) {
            rules::ConveyerBoard::Cell& c = b.cells[i][j];
            c.exists = t[0] != '-';
            c.pocket = t[0] == 'U';
            c.piece = t[0] == 'X' || (t[0] >= 'a' && t[0] <= 'z');
            // Only X clears this, so empty, pocket and missing cells still count as riding: a U or
            // - case must be held by `pocket` or `exists` alone.
            c.rides = t[0] != 'X';
        }
        // The last row sets the width, so every row of a picture needs the same number of tokens.
        b.grid.cols = j;
    }
    // The modulo closes the chain: in a chain of three, k = 2 links to (2 + 1) % 3 = 0, the first
    // cell.
    for (const Chain& chain : chains)
        for (size_t k = 0; k < chain.size(); ++k)
            b.cells[chain[k].row][chain[k].col].next = chain[(k + 1) % chain.size()];
    return b;
}

// Moves are written in the plan's order, so a case checks the order too; w marks a wrapping move,
// and a held chain adds nothing.
std::string describe(const std::vector<rules::ConveyerMove>& moves) {
    std::string out;
    for (const rules::ConveyerMove& m : moves)
        out += std::to_string(m.from.row) + "," + std::to_string(m.from.col) + ">" +
               std::to_string(m.to.row) + "," + std::to_string(m.to.col) + (m.wraps ? "w " : " ");
    return out;
}

}  // namespace

TEST(Conveyers, AChainRidesOnlyWhenEveryPieceOnItCan) {
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        std::vector<Chain> chains;
        std::string moves;
    };
    // Clockwise from the top left, so the b at (0, 1) goes down to (1, 1).
    const Chain ring = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const Chain line = {{0, 0}, {0, 1}, {0, 2}};
    const Case cases[] = {
        {"a ring moves each piece one tile, in the chain's order",
         {"a b", ". ."},
         {ring},
         "0,0>0,1 0,1>1,1 "},
        {"the end of a line wraps to its start", {"a . b"}, {line}, "0,0>0,1 0,2>0,0w "},
        {"a piece that cannot ride holds its chain", {"a X", ". ."}, {ring}, ""},
        {"so does a pocket cell", {"a b", "U ."}, {ring}, ""},
        {"a chain over a missing cell does not ride", {"a b", "- ."}, {ring}, ""},
        {"each chain rides on its own",
         {"a X c", "d e ."},
         {{{0, 0}, {0, 1}}, {{1, 0}, {1, 1}, {1, 2}}},
         "1,0>1,1 1,1>1,2 "},
    };
    for (const Case& c : cases) {
        const rules::ConveyerBoard b = picture(c.picture, c.chains);
        EXPECT_EQ(describe(rules::planConveyers(b, c.chains)), c.moves) << c.name;
    }
}
