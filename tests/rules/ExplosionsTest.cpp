// Matches, specials and their explosions on the rules alone: the special each shape makes
// and where, the areas of specials, every combination of two swapped specials, the cascade's
// group score, and a special made in a cascade surviving the first hit.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlayFixture.h"

using rules::Event;
using rules::EventType;

namespace {

// The events of type t recorded so far.
std::vector<Event> eventsOf(const rules::Game& game, EventType t) {
    std::vector<Event> out;
    for (const Event& e : game.events())
        if (e.type == t)
            out.push_back(e);
    return out;
}

}  // namespace

TEST(RulesMatches, EachShapeMakesItsSpecialWhereThePieceMoved) {
    // Orange gems (a colour the rest of the board never has) complete each shape with the
    // swap; the special appears where the swapped piece arrived. Every other piece of the
    // match clears for 500 points; the piece that becomes the special is converted, not
    // cleared, so its points (with the shape's bonus) go to the turn's score only. Six in a
    // line has no row here: one swap cannot complete it without three of them lined up
    // already (the shape's own table covers it).
    struct Case {
        const char* name;
        std::vector<std::tuple<int, int, std::string>> put;
        pro::IntVec2 from;
        Direction dir;
        CandyType made;
        pro::IntVec2 at;
        int points;
    };
    const Case cases[] = {
        {"three in a row: none",
         {{1, 1, "O"}, {1, 3, "O"}, {2, 2, "O"}},
         {2, 2},
         Direction::Up,
         CandyType::None,
         {1, 2},
         3 * 500},
        {"four in a row: a flame gem",
         {{1, 0, "O"}, {1, 1, "O"}, {1, 3, "O"}, {2, 2, "O"}},
         {2, 2},
         Direction::Up,
         CandyType::FlameGem,
         {1, 2},
         3 * 500},
        {"a square: a flame gem",
         {{0, 1, "O"}, {0, 2, "O"}, {1, 1, "O"}, {2, 2, "O"}},
         {2, 2},
         Direction::Up,
         CandyType::FlameGem,
         {1, 2},
         3 * 500},
        {"three and three crossing: a star gem",
         {{2, 0, "O"}, {2, 1, "O"}, {1, 2, "O"}, {3, 2, "O"}, {2, 3, "O"}},
         {2, 3},
         Direction::Left,
         CandyType::StarGem,
         {2, 2},
         4 * 500},
        {"five in a row: a hypercube",
         {{1, 0, "O"}, {1, 1, "O"}, {1, 3, "O"}, {1, 4, "O"}, {2, 2, "O"}},
         {2, 2},
         Direction::Up,
         CandyType::Hypercube,
         {1, 2},
         4 * 500},
    };
    for (const Case& c : cases) {
        PlayFixture f(withMove(latin(5, 6, c.put), 6));
        f.game.recordEvents(true);
        ASSERT_TRUE(f.settle()) << c.name;
        ASSERT_EQ(f.cleared(), 0) << c.name << ": nothing is ready-made";
        f.game.clearEvents();
        ASSERT_TRUE(f.game.swap(c.from, c.dir)) << c.name;
        ASSERT_TRUE(f.untilFirstDrop()) << c.name;
        const std::vector<Event> made = eventsOf(f.game, EventType::SpecialMade);
        if (c.made == CandyType::None) {
            EXPECT_TRUE(made.empty()) << c.name;
        } else {
            ASSERT_EQ(made.size(), 1u) << c.name;
            EXPECT_EQ(made[0].kind.type, c.made) << c.name;
            EXPECT_EQ(made[0].cell, c.at) << c.name << ": where the swapped piece arrived";
        }
        int points = 0;
        for (const Event& e : eventsOf(f.game, EventType::Cleared))
            points += e.score;
        EXPECT_EQ(points, c.points) << c.name;
    }
}

TEST(RulesSpecials, EveryCombinationOfTwoSwappedSpecials) {
    // On a 5 × 5 board with five pieces of each colour; the pair swaps at (2, 1)-(2, 2), so the
    // moved piece acts from (2, 2).
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        int started;     // coloured pieces that started to die
        CandyType left;  // a type the combination leaves on the board ...
        int leftCount;   // ... this many times
    };
    const Case cases[] = {
        {"flame + flame: 16 cells around the pair", "Mf", "Gf", 17, CandyType::FlameGem, 0},
        {"flame + star: row, column and 3 x 3", "Mf", "Gx", 13, CandyType::StarGem, 0},
        {"star + star: three rows and three columns", "Mx", "Gx", 21, CandyType::StarGem, 0},
        {"hypercube + gem: every gem of its colour", "H", "G", 5, CandyType::Hypercube, 0},
        {"hypercube + flame: its colour becomes flame gems", "H", "Gf", 1, CandyType::FlameGem, 4},
        {"hypercube + star: its colour becomes star gems", "H", "Gx", 1, CandyType::StarGem, 4},
        {"darksphere + gem: its colour becomes hypercubes", "D", "G", 1, CandyType::Hypercube, 4},
        {"gem + hypercube is put in order", "G", "H", 5, CandyType::Hypercube, 0},
        {"hypercube + hypercube: everything", "H", "H", 23, CandyType::Hypercube, 0},
        {"darksphere + hypercube: everything becomes hypercubes", "D", "H", 0, CandyType::Hypercube,
         23},
    };
    for (const Case& c : cases) {
        PlayFixture f(latin(5, 5, {{2, 1, c.a}, {2, 2, c.b}}));
        f.game.recordEvents(true);
        ASSERT_TRUE(f.settle()) << c.name;
        ASSERT_TRUE(f.game.swap({2, 1}, Direction::Right)) << c.name;
        ASSERT_TRUE(f.untilFirstDrop()) << c.name << ": the explosions never ended";
        EXPECT_EQ(f.startedToDie(), c.started) << c.name;
        EXPECT_EQ(f.count(c.left), c.leftCount) << c.name;
    }
}

TEST(RulesSpecials, AreasWaitTheirDelayAndHoldTheDrop) {
    // A flame gem in a row of three: its 3 × 3 goes off a tenth of a second after the match,
    // a star's row and column two tenths; meanwhile nothing falls. The delay counts down by a
    // frame's time in floats, and six sixtieths leave a little over zero: 7 and 13 frames.
    struct Case {
        const char* special;
        int frames;  // from the match to the area's explosion
        int started;
    };
    // O Of O (or Ox) is matched by the orange gem moving up into (0, 2); of the flame's ring
    // three pieces are alive then, of the star's row and column five.
    const Case cases[] = {{"Of", 7, 3 + 3}, {"Ox", 13, 3 + 5}};
    for (const Case& c : cases) {
        PlayFixture f(withMove(latin(4, 4, {{0, 0, "O"}, {0, 1, c.special}, {1, 2, "O"}}), 4));
        f.game.recordEvents(true);
        ASSERT_TRUE(f.settle()) << c.special;
        ASSERT_TRUE(f.game.swap({1, 2}, Direction::Up)) << c.special;
        while (f.startedToDie() == 0)
            f.game.step();
        const std::int64_t matched = f.game.frame();
        while (f.game.waitingGroups() > 0) {
            EXPECT_NE(f.game.turnState(), rules::TurnState::Drop) << "no drop while it waits";
            EXPECT_FALSE(f.game.isMoving());
            f.game.step();
        }
        EXPECT_EQ(f.game.frame() - matched, c.frames) << c.special;
        EXPECT_EQ(f.startedToDie(), c.started) << c.special;
    }
}

TEST(RulesSpecials, ATiedGemInAnAreaIsUntiedNotBroken) {
    // The star gem at (0, 1) is matched; its column holds a tied gem, which becomes a plain
    // gem of its colour and counts for a tied-gem target.
    PlayOptions options;
    options.targets = {{24, 5}, {8, 999}};
    PlayFixture f(withMove(latin(4, 4, {{0, 0, "O"}, {0, 1, "Ox"}, {1, 2, "O"}, {2, 1, "Bt"}}), 4),
                  options);
    f.game.recordEvents(true);
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(f.game.swap({1, 2}, Direction::Up));
    ASSERT_TRUE(f.untilFirstDrop());
    EXPECT_EQ(f.at(2, 1), "B") << "untied where it stood";
    EXPECT_EQ(f.level().targets[0].remaining, 4) << "it counts as a tied gem";
}
