// The play's clock and what a play is as a value: frames an animation takes, jumping over
// frames in which nothing happens giving exactly the play stepped frame by frame, copies
// that go on alone, and the events of a swap in the order they happened.
#include <gtest/gtest.h>

#include <random>

#include "PlayFixture.h"
#include "game/rules/Clock.h"

using rules::Event;
using rules::EventType;

TEST(RulesClock, AnAnimationEndsInTheFrameItsTimeIsReached) {
    struct Case {
        double seconds;
        int frames;
    };
    // A frame is 1/60 s, added up as floats are: 0.1 s is six frames, 0.12 s eight.
    const Case cases[] = {{0.0, 1},   {1.0 / 60, 1}, {0.05f + 0.05f, 6},
                          {0.1f, 6},  {0.12f, 8},    {0.2f, 12},
                          {0.4f, 24}, {0.7f, 42},    {0.15 * 1.4142135f + 0.08f, 18}};
    for (const Case& c : cases)
        EXPECT_EQ(rules::framesFor(c.seconds), c.frames) << c.seconds << " s";
}

namespace {

// A level of refills and cascades, played by swapping the best-ranked swap whenever the
// board takes one; `jump` advances over quiet frames, otherwise frame by frame. Returns
// what a player would see at the end, and the frame of every swap.
struct Played {
    int score = 0, moves = 0;
    bool won = false;
    std::vector<std::int64_t> swaps;
    std::vector<std::string> pieces;
};

Played play(bool jump, long seed) {
    PlayOptions options = PlayOptions().withColours(5).withSeed(seed).withMoves(12);
    options.targets = {{3, 60}};
    PlayFixture f({"* * * * * * *", "* * * * * * *", "* *# * * * ## *", "* * * * * * *",
                   "* * * * K2 * *", "* * * * * * *", "* * * * * * *"},
                  options);
    Played out;
    std::vector<rules::SwapOption> swaps;
    std::mt19937 pick(static_cast<unsigned>(seed));
    while (!(f.game.playState().ended && !f.game.playState().bonusTime) &&
           !f.game.playState().paused && f.game.frame() < 100000) {
        if (f.game.takesSwap()) {
            f.game.rankedSwaps(swaps);
            int positive = 0;
            while (positive < static_cast<int>(swaps.size()) && swaps[positive].judgement > 0)
                ++positive;
            const rules::SwapOption& s = swaps[pick() % static_cast<unsigned>(positive)];
            out.swaps.push_back(f.game.frame());
            f.game.swap(s.cell, s.dir);
        }
        if (jump)
            f.game.advance();
        else
            f.game.step();
    }
    out.score = f.level().score;
    out.moves = f.level().moves;
    out.won = f.game.isWon();
    out.pieces = f.pieces();
    return out;
}

}  // namespace

TEST(RulesClock, JumpingOverQuietFramesPlaysExactlyAsSteppingEveryFrame) {
    for (long seed : {1, 2, 3}) {
        const Played stepped = play(false, seed);
        const Played jumped = play(true, seed);
        EXPECT_EQ(jumped.swaps, stepped.swaps) << "seed " << seed << ": the same frames";
        EXPECT_EQ(jumped.score, stepped.score) << "seed " << seed;
        EXPECT_EQ(jumped.moves, stepped.moves) << "seed " << seed;
        EXPECT_EQ(jumped.won, stepped.won) << "seed " << seed;
        EXPECT_EQ(jumped.pieces, stepped.pieces) << "seed " << seed;
        EXPECT_GE(stepped.swaps.size(), 5u) << "seed " << seed << ": the level was played";
    }
}

TEST(RulesGame, ACopyGoesOnAloneAndPlaysAsTheOriginal) {
    PlayFixture f(latin(6, 6, {}), PlayOptions().withColours(4).withSeed(9));
    ASSERT_TRUE(f.settle());
    rules::Game copy = f.game;
    std::vector<rules::SwapOption> swaps;
    f.game.rankedSwaps(swaps);
    ASSERT_FALSE(swaps.empty());
    ASSERT_TRUE(f.game.swap(swaps[0].cell, swaps[0].dir));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(copy.level().moves, 20) << "the copy did not play the original's swap";
    EXPECT_TRUE(copy.takesSwap());
    ASSERT_TRUE(copy.swap(swaps[0].cell, swaps[0].dir));
    while (!copy.takesSwap())
        copy.advance();
    EXPECT_EQ(copy.level().score, f.level().score) << "the same swap, the same turn";
    EXPECT_EQ(copy.random(), f.game.random());
    EXPECT_EQ(copy.frame(), f.game.frame());
}

TEST(RulesEvents, ASwapsEventsInTheOrderTheyHappen) {
    // G Y G M over . G . (a quiet board): the green moves up, three greens clear in the top
    // row, and the yellow that moved down stays.
    PlayFixture f(withMove(
        latin(4, 4, {{0, 0, "G"}, {0, 1, "Y"}, {0, 2, "G"}, {0, 3, "M"}, {1, 1, "G"}}), 4));
    ASSERT_TRUE(f.settle());
    f.game.recordEvents(true);
    ASSERT_TRUE(f.swap(1, 1, Direction::Up));
    std::vector<EventType> kinds;
    for (const Event& e : f.game.events())
        if (kinds.empty() || kinds.back() != e.type)
            kinds.push_back(e.type);
    const std::vector<EventType> expected = {EventType::Swapped,      EventType::Cleared,
                                             EventType::Died,         EventType::TargetChanged,
                                             EventType::ScoreChanged, EventType::MovesChanged};
    // Died, TargetChanged and ScoreChanged repeat per piece; compare the first of each run.
    std::vector<EventType> firsts;
    for (EventType t : kinds)
        if (std::find(firsts.begin(), firsts.end(), t) == firsts.end())
            firsts.push_back(t);
    EXPECT_EQ(firsts, expected);
    int cleared = 0, points = 0;
    std::int64_t swappedAt = -1, clearedAt = -1;
    for (const Event& e : f.game.events()) {
        if (e.type == EventType::Swapped)
            swappedAt = e.frame;
        if (e.type == EventType::Cleared) {
            ++cleared;
            clearedAt = e.frame;
        }
        if (e.type == EventType::ScoreChanged)
            points += e.score;
    }
    EXPECT_EQ(cleared, 3);
    EXPECT_EQ(points, 1500);
    EXPECT_EQ(f.level().score, 1500) << "the score changed once per piece, and only there";
    EXPECT_EQ(clearedAt - swappedAt, 7) << "the swap's animation takes eight frames";
}

TEST(RulesEvents, EveryPieceOnTheBoardWasNamedWhenItCame) {
    // Refills, cascades, specials and a rock over a dozen swaps, recorded from the first fill:
    // a piece on the grid is named by Placed (the fill, a source) or as Converted's new piece
    // and let go by Died or its conversion, once each; whenever the board waits, each piece on it
    // is named, and a source's new piece falls in from above right after it came.
    PlayOptions options = PlayOptions().withColours(5).withMoves(12);
    options.targets = {{3, 60}};
    const PlayFixture f({"* * * * * * *", "* * * * * * *", "* *# * * * ## *", "* * * * * * *",
                         "* * * * K2 * *", "* * * * * * *", "* * * * * * *"},
                        options);
    rules::Game game(f.game.setup(), options.timings, pro::Random(4), true);
    std::vector<bool> named;
    auto name = [&](int id, bool on) {
        if (static_cast<size_t>(id) >= named.size())
            named.resize(static_cast<size_t>(id) + 1, false);
        EXPECT_NE(named[static_cast<size_t>(id)], on) << "piece " << id;
        named[static_cast<size_t>(id)] = on;
    };
    std::vector<rules::SwapOption> swaps;
    int turns = 0, fromSources = 0;
    while (!game.playState().ended && game.frame() < 100000) {
        int arriving = rules::kNone;
        for (const Event& e : game.events()) {
            if (arriving != rules::kNone && e.type == EventType::Moved && e.piece == arriving) {
                EXPECT_EQ(e.cell, pro::IntVec2::MINUS_ONE) << "it falls in from its source";
                ++fromSources;
                arriving = rules::kNone;
            }
            if (e.type == EventType::Placed) {
                name(e.piece, true);
                if (e.frame > 0)
                    arriving = e.piece;
            } else if (e.type == EventType::Converted) {
                name(e.piece, false);
                name(e.other, true);
            } else if (e.type == EventType::Died && e.piece < static_cast<int>(named.size()) &&
                       named[static_cast<size_t>(e.piece)]) {
                name(e.piece, false);  // (a crystal or wall dies too, never having been placed)
            }
        }
        game.clearEvents();
        if (game.takesSwap()) {
            for (int i = 0; i < game.rows(); ++i)
                for (int j = 0; j < game.cols(); ++j) {
                    const int id = game.pieceAt({i, j});
                    EXPECT_TRUE(id == rules::kNone ||
                                (static_cast<size_t>(id) < named.size() && named[id]))
                        << "piece " << id << " at " << i << "," << j;
                }
            game.rankedSwaps(swaps);
            if (swaps.empty() || swaps[0].judgement <= 0 || ++turns > 12)
                break;
            game.swap(swaps[0].cell, swaps[0].dir);
        }
        game.advance();
    }
    EXPECT_GT(turns, 5);
    EXPECT_GT(fromSources, 10);
}
