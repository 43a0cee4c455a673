// The match through one piece, read from small pictures: letters are colours, the piece
// judged is marked with a * after its letter.
#include "game/rules/MatchShape.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

using rules::Corner;
using rules::GroupForm;
using rules::MatchShape;

namespace {

// Turns the picture into the input of findMatch: how many pieces of the same colour reach out on
// each side of the starred one, and which diagonal neighbours share its colour. Exactly one piece
// should carry the star, since its position is the origin of all that follows.
std::optional<rules::Match> judge(const std::vector<std::string>& rows) {
    std::vector<std::vector<std::string>> grid;
    int pr = -1, pc = -1;
    for (const std::string& row : rows) {
        std::istringstream in(row);
        std::vector<std::string> line;
        for (std::string t; in >> t;) {
            if (t.size() > 1 && t[1] == '*') {
                pr = static_cast<int>(grid.size());
                pc = static_cast<int>(line.size());
            }
            // Drops the star, so the judged piece compares equal to others of its colour.
            line.push_back(t.substr(0, 1));
        }
        grid.push_back(line);
    }
    const std::string colour = grid[pr][pc];
    // Checks the width of the row it looks in, so rows may differ in length and anything outside
    // the picture counts as another colour.
    auto same = [&](int r, int c) {
        return r >= 0 && r < static_cast<int>(grid.size()) && c >= 0 &&
               c < static_cast<int>(grid[r].size()) && grid[r][c] == colour;
    };
    // The piece itself is not counted: in "R R R* R" the left arm is 2 and the right arm 1, which
    // makes a row of 2 + 1 + 1 = 4.
    auto arm = [&](int dr, int dc) {
        int n = 0;
        while (same(pr + dr * (n + 1), pc + dc * (n + 1)))
            ++n;
        return n;
    };
    // The arms go in as left, right, up, down.
    return rules::findMatch({arm(0, -1), arm(0, 1), arm(-1, 0), arm(1, 0)}, [&](Corner c) {
        const bool up = c == Corner::UpperLeft || c == Corner::UpperRight;
        const bool left = c == Corner::UpperLeft || c == Corner::LowerLeft;
        return same(pr + (up ? -1 : 1), pc + (left ? -1 : 1));
    });
}

struct Case {
    const char* name;
    std::vector<std::string> picture;
    MatchShape shape;
    int size;
    GroupForm form;
    // Left empty by the cases without a square, which thereby also check that no corner is
    // reported.
    std::optional<Corner> square = std::nullopt;
};

}  // namespace

// In a cross the shared piece counts once: the T has arms 2, 1 and 2, so 1 + 2 + 1 + 2 = 6. A
// square counts its four pieces alone, even when a row of three runs through it, but it gives way
// to a row of four.
TEST(MatchShape, TheShapeOfTheMatchThroughAPiece) {
    const Case cases[] = {
        {"three in a row", {"R R* R"}, MatchShape::None, 3, GroupForm::Row},
        {"three in a column", {"R", "R*", "R"}, MatchShape::None, 3, GroupForm::Column},
        {"four in a row", {"R R R* R"}, MatchShape::Flame, 4, GroupForm::Row},
        {"four in a column", {"R", "R", "R*", "R"}, MatchShape::Flame, 4, GroupForm::Column},
        {"five in a row", {"R R R* R R"}, MatchShape::Hypercube, 5, GroupForm::Row},
        {"six in a row", {"R R R* R R R"}, MatchShape::Darksphere, 6, GroupForm::Row},
        {"seven in a column",
         {"R", "R", "R", "R*", "R", "R", "R"},
         MatchShape::Darksphere,
         7,
         GroupForm::Column},
        {"an L of three and three",
         {"R* R R", "R G G", "R G G"},
         MatchShape::Star,
         5,
         GroupForm::Cross},
        {"a T of four and three",
         {"R R R* R", "G G R G", "G G R G"},
         MatchShape::Star,
         6,
         GroupForm::Cross},
        {"a row of four with a square beside it stays a line",
         {"R R R* R", "G R R G"},
         MatchShape::Flame,
         4,
         GroupForm::Row},
        {"a square", {"R R*", "R R"}, MatchShape::Flame, 4, GroupForm::Square, Corner::LowerLeft},
        {"a square wins over the row of three through it",
         {"R R* R", "R R G"},
         MatchShape::Flame,
         4,
         GroupForm::Square,
         Corner::LowerLeft},
        {"of two squares the upper left closes first",
         {"R R R", "R R* R"},
         MatchShape::Flame,
         4,
         GroupForm::Square,
         Corner::UpperLeft},
        {"then the upper right",
         {"G R R", "R R* R"},
         MatchShape::Flame,
         4,
         GroupForm::Square,
         Corner::UpperRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<rules::Match> m = judge(c.picture);
        // Must stop the test here, as the checks below dereference m.
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->shape, c.shape);
        EXPECT_EQ(m->size, c.size);
        EXPECT_EQ(m->form, c.form);
        EXPECT_EQ(m->square, c.square);
    }
    // The arm ends at the G, so the R behind it adds nothing.
    EXPECT_FALSE(judge({"R R* G R"}).has_value()) << "two in a row";
    EXPECT_FALSE(judge({"R G", "G R*"}).has_value()) << "a diagonal is no line";
}
