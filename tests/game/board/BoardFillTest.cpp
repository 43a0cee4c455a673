// The first fill: what goes where, no ready-made lines or squares of random colours, and
// resting blackholes.
#include <gtest/gtest.h>

#include "game/board/Block.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/board/SpawnManager.h"
#include "support/BoardFixture.h"

namespace {

// The first line of three equal colours found, as "row,col across|down", or "".
std::string firstLine(const BoardFixture& f, const Board& b) {
    auto color = [&](int r, int c) {
        const CandySprite* p = f.at(r, c);
        return p ? toInt(p->kind.color) : -1;
    };
    for (int i = 0; i < b.rows; ++i) {
        for (int j = 0; j < b.cols; ++j) {
            int c = color(i, j);
            if (c <= 0)
                continue;
            if (j + 2 < b.cols && color(i, j + 1) == c && color(i, j + 2) == c)
                return std::to_string(i) + "," + std::to_string(j) + " across";
            if (i + 2 < b.rows && color(i + 1, j) == c && color(i + 2, j) == c)
                return std::to_string(i) + "," + std::to_string(j) + " down";
        }
    }
    return "";
}

}  // namespace

TEST(BoardFill, RandomColoursNeverLineUpThree) {
    struct Case {
        int colorMask;
        int rows, cols;
    } cases[] = {{0b0011111, 9, 9}, {0b0000111, 9, 9}, {0b1111111, 9, 11}, {0b0001011, 6, 7}};
    for (const Case& c : cases) {
        for (long seed = 1; seed <= 60; ++seed) {
            BoardFixture f(randomPicture(c.rows, c.cols),
                           BoardOptions().withColors(c.colorMask).withSeed(seed).withoutArt());
            ASSERT_EQ(firstLine(f, f.board()), "")
                << "seed " << seed << ", colours " << c.colorMask << "\n"
                << ::testing::PrintToString(f.pieces());
            int count = 0;
            for (int i = 0; i < c.rows; ++i) {
                for (int j = 0; j < c.cols; ++j) {
                    const CandySprite* p = f.at(i, j);
                    ASSERT_NE(p, nullptr);
                    ASSERT_EQ(p->kind.type, CandyType::PrimaryGem);
                    ASSERT_TRUE(c.colorMask & (1 << (toInt(p->kind.color) - 1)))
                        << "colour " << toInt(p->kind.color) << " is not enabled";
                    ++count;
                }
            }
            EXPECT_EQ(count, c.rows * c.cols);
        }
    }
}

TEST(BoardFill, TheSameSeedGivesTheSameBoard) {
    BoardFixture a(randomPicture(5, 5), BoardOptions().withSeed(77));
    std::vector<std::string> first = a.pieces();
    BoardFixture b(randomPicture(5, 5), BoardOptions().withSeed(77));
    EXPECT_EQ(b.pieces(), first);
}

TEST(BoardFill, PiecesGoWhereTheLevelPlacesThemAndFixedColoursMayLineUp) {
    BoardFixture f({"B * Gf H", "B . *U K4", "B # *x @"});
    EXPECT_EQ(f.pieces()[0].substr(0, 1), "B");
    EXPECT_EQ(f.at(1, 0)->kind, (CandyKind{CandyType::PrimaryGem, CandyColor::Color3, 0}));
    EXPECT_EQ(f.at(2, 0)->kind.color, CandyColor::Color3) << "a colour the level fixes is kept";
    EXPECT_EQ(f.at(0, 2)->kind, (CandyKind{CandyType::FlameGem, CandyColor::Color2, 0}));
    EXPECT_EQ(f.at(0, 3)->kind.type, CandyType::Hypercube);
    EXPECT_EQ(f.at(0, 3)->kind.color, CandyColor::None);
    EXPECT_EQ(f.at(1, 1), nullptr) << "an empty cell code stays empty";
    EXPECT_EQ(f.at(1, 2), nullptr) << "a pocket cell stays empty";
    EXPECT_EQ(f.at(2, 1), nullptr) << "a hole stays empty";
    EXPECT_EQ(f.at(1, 3)->kind.type, CandyType::Rock4);
    EXPECT_EQ(f.at(2, 2)->kind.type, CandyType::StarGem);
    EXPECT_NE(f.at(2, 2)->kind.color, CandyColor::None);
    EXPECT_EQ(f.at(2, 3)->kind.type, CandyType::Blackhole);
    EXPECT_EQ(f.at(1, 0)->cell, f.cell(1, 0));
}

TEST(BoardFill, ARandomGemAvoidsTheColourOfTwoAboveAndTwoLeft) {
    for (long seed = 1; seed <= 40; ++seed) {
        BoardFixture f({"R G B", "R G Y", "* * *"},
                       BoardOptions().withColors(0b0011110).withSeed(seed).withoutArt());
        // Colours 2 to 5: the cell under R R may not be red, under G G not green.
        EXPECT_NE(f.at(2, 0)->kind.color, CandyColor::Color5) << "seed " << seed;
        EXPECT_NE(f.at(2, 1)->kind.color, CandyColor::Color2) << "seed " << seed;
    }
    // Two colours, both excluded: the fill still ends, with one of them.
    BoardFixture g({"M . .", "M . .", "* G G"}, BoardOptions().withColors(0b0000011));
    CandyColor c = g.at(2, 0)->kind.color;
    EXPECT_TRUE(c == CandyColor::Color1 || c == CandyColor::Color2);
}

TEST(BoardFill, ARandomGemCompletesNoSquareAndNoLineWithFixedGemsStillToCome) {
    // The random gem at (row, col) must not be red: red would close a 2 × 2 square, or a
    // line of three with red gems the level places after it in the fill order.
    struct Case {
        std::vector<std::string> picture;
        int row, col;
    } cases[] = {
        {{"R R G", "R * G", "G G B"}, 1, 1},  // square closed by its last corner
        {{"G * R", "B R R", "G B G"}, 0, 1},  // square whose other corners come later
        {{"* R R", "G B G", "B G B"}, 0, 0},  // line with two fixed gems to its right
        {{"G * G", "B R B", "G R G"}, 0, 1},  // line with two fixed gems below
        {{"R * R", "B G B", "G B G"}, 0, 1},  // the middle of a line
    };
    for (const Case& c : cases)
        for (long seed = 1; seed <= 30; ++seed) {
            BoardFixture f(c.picture, BoardOptions().withSeed(seed).withoutArt());
            ASSERT_NE(f.at(c.row, c.col)->kind.color, CandyColor::Color5)
                << ::testing::PrintToString(c.picture) << " seed " << seed;
        }
}

TEST(BoardFill, ARestingBlackholeStartsWithItsBlockEmpty) {
    BoardFixture resting({"* *:1 *:1", "* *:1 @320:1", "* * *"}, BoardOptions().withBlock(1, 0));
    Block* block = resting.board().getBlock(1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->type, BlockType::Blackhole);
    EXPECT_EQ(block->cells.items[0], resting.cell(1, 2)) << "the blackhole's cell leads its block";
    EXPECT_EQ(resting.pieces()[0].substr(1), " # #");
    EXPECT_EQ(resting.pieces()[1].substr(2), "# @");
    EXPECT_TRUE(resting.cell(0, 1)->isBlank);
    EXPECT_EQ(resting.board().spawnManager->pooledPieces(CandyType::PrimaryGem), 3)
        << "the swallowed gems went back to the pool";

    BoardFixture active({"* *:1 *:1", "* *:1 @:1", "* * *"}, BoardOptions().withBlock(1, 0));
    EXPECT_NE(active.at(0, 1), nullptr) << "a blackhole about to swallow leaves its block filled";
    EXPECT_FALSE(active.cell(0, 1)->isBlank);
}
