// Colour draws and the first fill's rule that no match is ready-made, on small pictures:
// letters are colours, . a cell not known yet.
#include "game/rules/Colours.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using rules::ColourGrid;
using rules::ColourSet;

namespace {

constexpr CandyColor R = CandyColor::Color1, G = CandyColor::Color2, B = CandyColor::Color3;

CandyColor colourOf(char c) {
    return c == 'R' ? R : c == 'G' ? G : c == 'B' ? B : CandyColor::None;
}

ColourGrid grid(const std::vector<std::string>& rows) {
    ColourGrid g(static_cast<int>(rows.size()), 11);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        std::istringstream in(rows[i]);
        std::string t;
        for (int j = 0; in >> t; ++j)
            g.set(i, j, colourOf(t[0]));
    }
    return g;
}

}  // namespace

TEST(Colours, ALineOfThreeOrASquareIsAReadyMatch) {
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        int row, col;
        bool completes;
    };
    const Case cases[] = {
        {"the end of a row", {"R R ."}, 0, 2, true},
        {"the middle of a row", {"R . R"}, 0, 1, true},
        {"the top of a column", {".", "R", "R"}, 0, 0, true},
        {"a square's last corner", {"R R", "R ."}, 1, 1, true},
        {"a square's corner up right", {". R", "R R"}, 0, 0, true},
        {"two in a row and one off the line", {"R R G .", ". . . R"}, 0, 3, false},
        {"a diagonal", {"R . .", ". R .", ". . ."}, 2, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid(c.picture).completesMatch(c.row, c.col, R), c.completes) << c.name;
}

TEST(Colours, TheFillDrawsAgainOnlyAmongColoursThatCompleteNone) {
    const CandyColor three[] = {R, G, B};
    const ColourSet set{three, 3};
    // R would end the row, G the column: only B is left, with one more draw.
    const ColourGrid g = grid({". . G", ". . G", "R R ."});
    pro::Random random(11), before = random;
    EXPECT_EQ(rules::avoidReadyMatch(set, g, 2, 2, R, random), B);
    before.next();
    EXPECT_EQ(random, before) << "one draw";
    // A colour that completes nothing is kept without a draw.
    before = random;
    EXPECT_EQ(rules::avoidReadyMatch(set, g, 0, 0, G, random), G);
    EXPECT_EQ(random, before);
    // When every colour completes one, the first stays.
    const CandyColor one[] = {R};
    EXPECT_EQ(rules::avoidReadyMatch({one, 1}, grid({"R R ."}), 0, 2, R, random), R);
    EXPECT_EQ(random, before);
}

TEST(Colours, DrawsAvoidTwoColoursOneDrawATry) {
    const CandyColor three[] = {R, G, B};
    pro::Random random(5);
    for (int i = 0; i < 200; ++i) {
        pro::Random replay = random;
        const CandyColor c = rules::drawColourAvoiding({three, 3}, R, G, random);
        EXPECT_EQ(c, B);
        int tries = 0;
        do
            ++tries;
        while (three[replay.range(0, 3)] != B);
        EXPECT_EQ(replay, random) << "draw " << i << ": one draw for each of " << tries << " tries";
    }
    // A set with nothing but the excluded colours gives one plain draw; an empty set none.
    const CandyColor two[] = {R, G};
    pro::Random a(9), b(9);
    EXPECT_EQ(rules::drawColourAvoiding({two, 2}, G, R, a), two[b.range(0, 2)]);
    EXPECT_EQ(a, b);
    EXPECT_EQ(rules::drawColourAvoiding({nullptr, 0}, R, G, a), CandyColor::None);
    EXPECT_EQ(rules::drawColour({nullptr, 0}, a), CandyColor::None);
    EXPECT_EQ(a, b);
}
