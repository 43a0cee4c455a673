// Hints and reshuffles on the rules alone.
#include <gtest/gtest.h>

#include "PlayFixture.h"

using rules::FailReason;

// The expected cells are compared in order, not as a set. In the square case the G at (1, 2) moves
// left to (1, 1), where it meets (1, 0) and (0, 1). Neither line reaches three, so the corner (0,
// 0) is what makes the move count.
TEST(RulesHints, TheHintListsTheMovingPieceFirstThenThePiecesItLinesUpWith) {
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        std::vector<pro::IntVec2> hint;
    };
    const Case cases[] = {
        {"only a special pair", {"H M", "G B"}, {{0, 0}, {0, 1}}},
        {"a red moving down onto two reds",
         {"M R G", "G B M", "Y R B", "B R Y"},
         {{0, 1}, {2, 1}, {3, 1}}},
        {"a square adds its corner", {"G G B", "G R G", "B M Y"}, {{1, 2}, {1, 0}, {0, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        PlayFixture f(c.picture);
        ASSERT_TRUE(f.settle()) << c.name;
        EXPECT_EQ(f.game.hintCells(), c.hint) << c.name;
    }
}

TEST(RulesHints, TheHintPulsesAfterThreeIdleSeconds) {
    PlayFixture f({"M R G Y", "G B M B", "Y R B M", "B R Y G"});
    f.game.recordEvents(true);
    ASSERT_TRUE(f.settle());
    const std::int64_t settled = f.game.frame();
    int shown = 0;
    // Stops at the first frame that reports a hint, and the 400 frame cap turns a missing hint
    // into a failed check instead of an endless loop.
    while (shown == 0 && f.game.frame() < settled + 400) {
        f.game.step();
        for (const rules::Event& e : f.game.events())
            shown += e.type == rules::EventType::HintShown;
    }
    EXPECT_EQ(shown, 1);
    // Three seconds counted up by a frame's time in floats: 180 frames come a hair short.
    EXPECT_EQ(f.game.frame() - settled, 181);
}

TEST(RulesShuffle, ABoardWithoutASwapShufflesAndPlaysOn) {
    PlayFixture f(latin(4, 4, {}), PlayOptions().withColours(5).withSeed(3));
    // Recording has to be on before settle, because the reshuffle happens while the board settles.
    f.game.recordEvents(true);
    ASSERT_TRUE(f.settle());
    int shuffles = 0;
    for (const rules::Event& e : f.game.events())
        shuffles += e.type == rules::EventType::Reshuffled;
    EXPECT_GE(shuffles, 1);
    EXPECT_FALSE(f.level().failed);
    EXPECT_FALSE(f.game.hintCells().empty()) << "the board offers a move again";
}

// A lost board leaves the game paused, which settle accepts as a resting state, so its true result
// says nothing about winning. The second case has a line long enough for three but four different
// colours.
TEST(RulesShuffle, ABoardThatCanNeverOfferASwapIsLost) {
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        FailReason why;
    };
    const Case cases[] = {
        {"nothing to shuffle", {"K1 K2", "K3 K1"}, FailReason::NothingToShuffle},
        {"four colours, one piece each: no arrangement lines up three",
         {"R G B Y"},
         FailReason::NoSwapEver},
    };
    for (const Case& c : cases) {
        PlayFixture f(c.picture);
        ASSERT_TRUE(f.settle()) << c.name;
        EXPECT_TRUE(f.level().failed) << c.name;
        EXPECT_TRUE(f.game.playState().paused) << c.name;
        EXPECT_EQ(f.game.failReason(), c.why) << c.name;
    }
}
