/*
 * Plays single levels without a board. The tests take the part of the rules: they work out new
 * target slots, score and moves and hand them to Level::follow, which stores them and calls the
 * listeners for what changed. The colour tests set the seed of the shared pro::Math generator,
 * then set it again and replay the raw draws, which checks both the colours and the number of
 * draws. Any extra draw added to Level therefore shows up here.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "LevelBuilder.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"

namespace {

// Colours are given by number: gem(CandyType::PrimaryGem, 3) has Color3.
CandyKind gem(CandyType t, int color = 0) {
    return CandyKind{t, static_cast<CandyColor>(color), 0};
}

// Each pair is a target's code and the number of pieces it asks for, so {3, 5} wants five pieces
// of code 3. A {0, 0} leaves the slot without a target.
std::unique_ptr<Level> levelWithTargets(std::pair<int, int> a, std::pair<int, int> b) {
    LevelBuilder builder;
    builder.targets[0] = a;
    builder.targets[1] = b;
    return builder.build();
}

// A dead piece counted as the rules count it (rules::acceptTarget on a copy of the slots),
// then followed by the level.
void acquire(Level& level, const CandyKind& k) {
    // The rules change a copy, so follow still finds the old values in workTargets and can tell
    // which slot to report.
    LevelTarget next[Level::kMaxTargets] = {level.workTargets[0], level.workTargets[1]};
    rules::acceptTarget(next, level.targetCount, k);
    level.follow(level.score, level.remainMove, next);
}

std::unique_ptr<Level> levelWithColors(int mask) {
    auto level = LevelBuilder().build();
    // Bit k of the mask stands for colour k + 1, so 0b1010010 gives colours 2, 5 and 7.
    level->setColors(mask);  // also sets fewer colours than a pack's level may have
    return level;
}

}  // namespace

// A slot keeps two counts: unreserved falls when a piece is claimed by reserveTarget, remaining
// when the piece is counted. Target code 8 also takes the red gem, so both slots want it and the
// lower index goes first.
TEST(LevelTargets, APieceCountsForTheFirstSlotThatStillNeedsIt) {
    auto level = levelWithTargets({3, 5}, {8, 10});
    std::vector<std::pair<int, int>> changes;
    level->onTargetChanged = [&](int index, int remaining) {
        changes.push_back({index, remaining});
    };
    const CandyKind red = gem(CandyType::PrimaryGem, 3);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(level->reserveTarget(red), 0);
    EXPECT_EQ(level->reserveTarget(red), 1) << "slot 0 is fully claimed, slot 1 takes it";
    EXPECT_FALSE(level->isAllTargetsReserved());
    // Six red gems bring slot 0 from 5 to 0, and the sixth moves on to slot 1, from 10 to 9. The
    // listener is called once for each piece.
    for (int i = 0; i < 6; ++i)
        acquire(*level, red);
    const std::vector<std::pair<int, int>> expected = {{0, 4}, {0, 3}, {0, 2},
                                                       {0, 1}, {0, 0}, {1, 9}};
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(level->workTargets[0].remaining, 0);
    EXPECT_EQ(level->workTargets[1].unreserved, 9);
    EXPECT_FALSE(level->isSuccess());

    // A piece no target wants changes nothing and calls nobody.
    changes.clear();
    const LevelTarget before[2] = {level->workTargets[0], level->workTargets[1]};
    // -1 means that no slot wants the piece, and no claim is made.
    EXPECT_EQ(level->reserveTarget(gem(CandyType::Rock1)), -1);
    acquire(*level, gem(CandyType::Crystal1));
    acquire(*level, CandyKind{});
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(level->workTargets[0], before[0]);
    EXPECT_EQ(level->workTargets[1], before[1]);

    // Slot 1 has nine unclaimed pieces left, so these nine claims use it up. All targets are then
    // reserved although nine pieces have still to be counted, which is why the two questions are
    // separate.
    for (int i = 0; i < 9; ++i)
        level->reserveTarget(gem(CandyType::StarGem, 1));
    EXPECT_TRUE(level->isAllTargetsReserved());
    for (int i = 0; i < 9; ++i)
        acquire(*level, gem(CandyType::StarGem, 1));
    EXPECT_TRUE(level->isSuccess());
    // One piece more than the target asked for: remaining must stay at 0 and not go negative.
    acquire(*level, gem(CandyType::StarGem, 1));
    EXPECT_EQ(level->workTargets[1].remaining, 0) << "a met target stays at 0";
}

TEST(LevelTargets, SuccessWithoutTargetsOrWhenForced) {
    auto none = levelWithTargets({0, 0}, {0, 0});
    EXPECT_TRUE(none->isSuccess()) << "a level without targets is won at once";
    EXPECT_TRUE(none->isAllTargetsReserved());
    EXPECT_EQ(none->reserveTarget(gem(CandyType::PrimaryGem, 1)), -1);

    auto some = levelWithTargets({19, 4}, {0, 0});
    EXPECT_FALSE(some->isSuccess());
    some->forceSuccess = true;
    EXPECT_TRUE(some->isSuccess());
    // reset restores moves, score and targets but leaves forceSuccess alone, so a level that was
    // forced stays won after a restart.
    some->reset();
    EXPECT_TRUE(some->isSuccess()) << "only loading clears the forced success";
}

TEST(LevelPlay, StarsByScore) {
    auto level = levelWithTargets({0, 0}, {0, 0});  // scores 1000, 2000, 3000
    // Each limit is tried one point below and exactly on it: 999 gives no star, 1000 already gives
    // one. Above the third limit the count stays at 3.
    const std::pair<int, int> cases[] = {{0, 0},    {999, 0},  {1000, 1}, {1999, 1},
                                         {2000, 2}, {2999, 2}, {3000, 3}, {90000, 3}};
    for (auto [score, stars] : cases) {
        level->score = score;
        EXPECT_EQ(level->getStar(), stars) << "score " << score;
    }
}

TEST(LevelPlay, MovesAndScoreFollowTheRulesAndReportOnlyChanges) {
    auto level = levelWithTargets({3, 5}, {0, 0});
    // Points at the level's own slots, so these calls to follow never change a target and only
    // score and moves can be reported.
    const LevelTarget* same = level->workTargets;
    // Nothing is set yet: following must simply work.
    level->follow(10, 19, same);

    std::vector<int> remains, scores;
    level->onRemainChanged = [&](int r) { remains.push_back(r); };
    level->onScoreChanged = [&](int s) { scores.push_back(s); };
    level->follow(10, 19, same);  // nothing changed: nobody is called
    // This call changes only the score and the next one only the moves, while the last changes
    // both. Each list therefore gets two entries from the three calls. The moves may also rise,
    // here from 0 to 5.
    level->follow(260, 19, same);
    level->follow(260, 0, same);
    level->follow(310, 5, same);
    EXPECT_EQ(level->score, 310);
    EXPECT_EQ(level->remainMove, 5);
    EXPECT_EQ(remains, (std::vector<int>{0, 5}));
    EXPECT_EQ(scores, (std::vector<int>{260, 310}));

    // reset() starts a new play and empties the listeners.
    level->isFailed = true;
    // Spoils more of the state, so that the checks after reset() cannot pass on values that were
    // never touched.
    level->workTargets[0].remaining = 1;
    level->generatedTotal = 4;
    level->reset();
    EXPECT_FALSE(level->isFailed);
    EXPECT_EQ(level->remainMove, 20);
    EXPECT_EQ(level->score, 0);
    // Both counts of the slot are back at the 5 the level was built with, not only the one spoiled
    // above.
    EXPECT_EQ(level->workTargets[0], (LevelTarget{3, 5, 5}));
    EXPECT_EQ(level->generatedTotal, 0);
    EXPECT_FALSE(level->onRemainChanged || level->onScoreChanged || level->onTargetChanged);
}

// With 1 and 2 excluded from the set 1, 2, 3, the answer must be colour 3. What varies is the
// number of tries, and the replay checks that.
TEST(LevelColors, NewColoursAvoidBothExcludedOnesAndDrawAsOften) {
    auto level = levelWithColors(0b0000111);  // colours 1, 2, 3
    const long seed = 99;
    pro::Math::setSeed(seed);
    std::vector<CandyColor> got;
    for (int i = 0; i < 50; ++i)
        got.push_back(level->generateNewColor(CandyColor::Color1, CandyColor::Color2));
    // The generator's next value shows how far it has advanced: it equals the value after the
    // replay only if both made the same number of draws.
    long after = pro::Math::nextRaw();

    // Replay the draws: one per try, until a colour other than 1 and 2 comes.
    pro::Math::setSeed(seed);
    for (int i = 0; i < 50; ++i) {
        CandyColor c;
        do {
            // Of the remainders 0, 1 and 2 only 2 picks Color3. The other two cost a draw and go
            // round again.
            c = level->colors[pro::Math::nextRaw() % 3];
        } while (c != CandyColor::Color3);
        EXPECT_EQ(got[i], CandyColor::Color3);
    }
    EXPECT_EQ(pro::Math::nextRaw(), after) << "generateNewColor draws once per try, no more";
}

// If each colour of the set is excluded, drawing until another one comes would never end. The
// first draw is accepted in that case, even though it gives an excluded colour.
TEST(LevelColors, ASetWithNoOtherColourStillGivesOneAfterOneDraw) {
    struct Case {
        int mask;
        CandyColor a, b;
    };
    const Case cases[] = {
        {0b0000001, CandyColor::Color1, CandyColor::None},
        {0b0000011, CandyColor::Color1, CandyColor::Color2},
        {0b0000011, CandyColor::Color2, CandyColor::Color1},
    };
    for (const Case& c : cases) {
        auto level = levelWithColors(c.mask);
        pro::Math::setSeed(5);
        CandyColor got = level->generateNewColor(c.a, c.b);
        long next = pro::Math::nextRaw();
        pro::Math::setSeed(5);
        long first = pro::Math::nextRaw();
        // The generator starts again from the same seed, so first is the very number
        // generateNewColor used. With a single colour the index is first % 1, which is 0.
        EXPECT_EQ(got, level->colors[first % level->colorCount]) << "mask " << c.mask;
        // One number has been drawn since the seed was set, so this one is the second. It equals
        // next only if generateNewColor drew exactly once.
        EXPECT_EQ(next, pro::Math::nextRaw()) << "mask " << c.mask << ": exactly one draw";
        CandyKind k = level->generateNewCandy(false, c.a, c.b);
        EXPECT_EQ(k.type, CandyType::PrimaryGem);
        EXPECT_NE(k.color, CandyColor::None);
    }
}

TEST(LevelColors, NewPiecesAreCountedByType) {
    auto level = levelWithColors(0b1010010);  // colours 2, 5, 7
    pro::Math::setSeed(3);
    for (int i = 0; i < 30; ++i) {
        CandyKind k = level->generateNewCandy(false, CandyColor::None, CandyColor::None);
        EXPECT_EQ(k.type, CandyType::PrimaryGem);
        EXPECT_TRUE(k.color == CandyColor::Color2 || k.color == CandyColor::Color5 ||
                    k.color == CandyColor::Color7);
        // Only asks for a colour and makes no piece, so it must not add to the counts checked
        // below.
        CandyColor r = level->getRandomColor();
        EXPECT_TRUE(r == CandyColor::Color2 || r == CandyColor::Color5 || r == CandyColor::Color7);
    }
    // The 30 gems made above and this butterfly give 31. The empty piece is not counted, and
    // neither is the one placed at the start through onInitCandySpawn.
    level->onGenerateNewCandy(gem(CandyType::Butterfly, 2));
    level->onGenerateNewCandy(CandyKind{});
    level->onInitCandySpawn(gem(CandyType::PrimaryGem, 2));
    EXPECT_EQ(level->generatedTotal, 31);
    EXPECT_EQ(level->generatedByType[toInt(CandyType::PrimaryGem)], 30);
    EXPECT_EQ(level->generatedByType[toInt(CandyType::Butterfly)], 1);

    // With no colours, a remainder by the colour count would divide by 0, so these calls have to
    // return before they draw. The last check confirms it: the generator still gives its first
    // number.
    auto colourless = levelWithColors(0);
    pro::Math::setSeed(3);
    long first = pro::Math::nextRaw();
    pro::Math::setSeed(3);
    EXPECT_EQ(colourless->generateNewCandy(false, CandyColor::None, CandyColor::None), CandyKind{});
    EXPECT_EQ(colourless->getRandomColor(), CandyColor::None);
    EXPECT_EQ(colourless->generateNewColor(CandyColor::Color1, CandyColor::None), CandyColor::None);
    EXPECT_EQ(colourless->generatedTotal, 0);
    EXPECT_EQ(pro::Math::nextRaw(), first) << "a level without colours draws nothing";
}

TEST(LevelColors, BonusTimeWidensTheSetAndGivesItBack) {
    auto level = levelWithColors(0b0100101);  // colours 1, 3, 6
    // Nothing has been widened yet, so there is no saved set to bring back. The call must not
    // empty the colours.
    level->resetfillcolor();
    EXPECT_EQ(level->colorCount, 3) << "restoring before widening keeps the loaded set";
    level->fillAllcolor();
    ASSERT_EQ(level->colorCount, 7);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(toInt(level->colors[k]), k + 1);
    level->resetfillcolor();
    ASSERT_EQ(level->colorCount, 3);
    EXPECT_EQ(level->colors[0], CandyColor::Color1);
    EXPECT_EQ(level->colors[1], CandyColor::Color3);
    EXPECT_EQ(level->colors[2], CandyColor::Color6);
}
