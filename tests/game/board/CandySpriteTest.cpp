// Piece classes: their answers, strengths stepping down, gold's two hits, blackhole
// counters, butterfly urgency and the course of a death.
#include <gtest/gtest.h>

#include "game/board/ArtLoader.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/board/SpawnManager.h"
#include "support/BoardFixture.h"

namespace {

// The predicates of a piece as a string: fixed, explodable, movable, by neighbour,
// to neighbours, conveyable, gold-blockable ("y" or "-" each).
std::string answers(const CandySprite* p) {
    // The position in the string is the meaning, so the order of the calls must match the order
    // above and the tables that use it. "-y-y-yy" for a rock reads: explodable, by neighbours,
    // conveyable and gold-blockable, but neither fixed nor movable nor effective to neighbours.
    std::string s;
    for (bool b : {p->isFixed(), p->isExplodable(), p->isMovable(), p->isExplodableByNeighbor(),
                   p->isEffectiveToNeighbors(), p->isConveyable(), p->isGoldBlockable()})
        s += b ? 'y' : '-';
    return s;
}

}  // namespace

TEST(CandySprite, EveryTypeGetsTheClassThatAnswersForIt) {
    BoardFixture f({"."});
    struct Case {
        CandyType type;
        const char* answers;
    } cases[] = {
        {CandyType::PrimaryGem, "-yy-yy-"}, {CandyType::SkyGem, "-yy-yy-"},
        {CandyType::Butterfly, "-yy-yy-"},  {CandyType::FlameGem, "-yy-yy-"},
        {CandyType::StarGem, "-yy-yy-"},    {CandyType::TiedGem, "-y-----"},
        {CandyType::Hypercube, "-yy-yy-"},  {CandyType::Darksphere, "-yy-yy-"},
        {CandyType::Rock1, "-y-y-yy"},      {CandyType::Rock5, "-y-y-yy"},
        {CandyType::Blackhole, "------y"},  {CandyType::Jetstream, "-----yy"},
        {CandyType::Icebomb, "-yy--y-"},    {CandyType::Crystal3, "yy-----"},
        {CandyType::Wall2, "yy-----"},      {CandyType::Pocket, "y------"},
        {CandyType::Gold, "y------"},
    };
    for (const Case& c : cases) {
        // The pieces come straight from the spawn manager and are never placed in a cell, so the
        // answers here depend on the class and type alone.
        CandySprite* p = f.board().spawnManager->spawnCandySprite({c.type, CandyColor::Color2, 0},
                                                                  0, &f.board());
        ASSERT_NE(p, nullptr) << toInt(c.type);
        EXPECT_EQ(answers(p), c.answers) << "type " << toInt(c.type);
        // The question exists on FixedCandySprite alone, so other classes skip it. Among the fixed
        // pieces in the table, the wall must say yes and the crystal no.
        if (auto* fixed = dynamic_cast<FixedCandySprite*>(p)) {
            EXPECT_EQ(fixed->isExplodableOnlyBySpecials(), c.type == CandyType::Wall2);
        }
    }
    EXPECT_EQ(SpawnManager::createCandySprite(CandyType::None), nullptr);
    // A number outside the known types must give null, as None does, because the type is turned
    // into a class here.
    EXPECT_EQ(SpawnManager::createCandySprite(static_cast<CandyType>(25)), nullptr);
}

TEST(CandySprite, ImagesFollowTheKind) {
    BoardFixture f({"Gf K3 . Bb"});
    EXPECT_EQ(f.at(0, 0)->imageName, "elems/flamegem_2.csb");
    EXPECT_EQ(f.at(0, 1)->imageName, "images/game/rock3.png");
    EXPECT_EQ(f.at(0, 3)->imageName, "elems/butterfly_3.csb");
    ASSERT_NE(f.at(0, 0)->animRoot, nullptr);
    // Animated pieces have a node between the piece and its body, on which the idle loop runs.
    // Image pieces have none, so code that needs the body should go through the body field and not
    // through a fixed depth in the tree.
    EXPECT_EQ(f.at(0, 0)->body->getParent(), f.at(0, 0)->animRoot)
        << "the layout's body sits where the layout's root stood";
    EXPECT_EQ(f.at(0, 0)->body->getName(), "body");
    f.step();
    EXPECT_EQ(f.at(0, 0)->animRoot->getNumberOfRunningActions(), 1u) << "the idle loop runs";
    EXPECT_EQ(f.at(0, 1)->body->getParent(), f.at(0, 1))
        << "an image body is the piece's own child";
    // A rock covers the whole cell: its body undoes the piece scale.
    const engine::Node* rock = f.at(0, 1)->body;
    // An image without a width is counted as one unit wide. Width, body scale and piece scale must
    // multiply to 78, the width of the cell.
    float width = rock->getContentSize().width > 0 ? rock->getContentSize().width : 1.0f;
    EXPECT_NEAR(width * rock->getScaleX() * f.board().pieceScale, 78.0f, 0.01f);
}

TEST(CandySprite, AGemWithoutColourTakesOneFromTheLevelAndKeepsIt) {
    BoardFixture f({". ."}, BoardOptions().withColors(0b0000100));  // colour 3 only
    CandySprite* p = f.board().addNewCandy(0, 0, {CandyType::PrimaryGem, CandyColor::None, 0}, 0);
    EXPECT_EQ(p->kind.color, CandyColor::Color3);
    // The level's list changes after the piece has taken its colour. If updateImage drew a colour
    // again, the piece would turn to colour 5 here.
    f.level().colors[0] = CandyColor::Color5;
    p->updateImage();
    EXPECT_EQ(p->kind.color, CandyColor::Color3);
    EXPECT_EQ(p->imageName, "elems/primarygem_3.csb");
}

// A hit that weakens the rock returns false and one that breaks it returns true, so callers can
// tell a step down from a death. Rock5 needs four hits to become Rock1 and a fifth to break.
TEST(CandySprite, RangedPiecesStepDownOneStrengthPerHit) {
    BoardFixture f({"K5 . .", ". . ."}, BoardOptions().withTarget(21, 1));
    CandySprite* rock = f.at(0, 0);
    for (CandyType next :
         {CandyType::Rock4, CandyType::Rock3, CandyType::Rock2, CandyType::Rock1}) {
        EXPECT_FALSE(rock->explode(ExplosionReason::Neighbor, 500, nullptr));
        EXPECT_EQ(rock->kind.type, next);
        // The target stays untouched while the rock steps down; otherwise one rock of strength 5
        // could count several times.
        EXPECT_EQ(f.level().workTargets[0].remaining, 1);
    }
    EXPECT_EQ(rock->imageName, "images/game/rock1.png");
    EXPECT_TRUE(rock->explode(ExplosionReason::Neighbor, 500, nullptr))
        << "the fifth hit breaks it";
    EXPECT_EQ(f.at(0, 0), nullptr);
    // The dying flag outlasts the break, so a second hit on the same pointer cannot break the
    // piece and claim its target again.
    EXPECT_FALSE(rock->explode(ExplosionReason::Neighbor, 500, nullptr))
        << "a dying piece ignores hits";
}

TEST(CandySprite, CrystalsAndWallsBreakOnTheirLastStrengthWithEffectAndSound) {
    BoardFixture f({". B", "R### ."}, BoardOptions().withTarget(17, 1));
    Cell* cell = f.cell(1, 0);
    // The crystal starts at strength 3, so hits one and two bring it to 2 and then 1, and it stays
    // the cell's single layer throughout. The third hit removes the layer.
    for (int hit = 1; hit <= 2; ++hit) {
        cell->onCandyExplosion(ExplosionReason::Match);
        EXPECT_EQ(cell->layers.count, 1) << "hit " << hit << " only weakens the crystal";
    }
    EXPECT_EQ(cell->topLayer()->kind.type, CandyType::Crystal1);
    EXPECT_EQ(cell->topLayer()->imageName, "elems/crystal1.csb");
    cell->onCandyExplosion(ExplosionReason::Match);
    EXPECT_EQ(cell->layers.count, 0);
    // There is one sound for each of the three hits, while the vanishing effect below appears
    // once, for the hit that breaks the crystal.
    EXPECT_EQ(f.effects().sounds, (std::vector<std::string>(3, "sounds/Jelly.mp3")));
    EXPECT_EQ(f.effects().count("1,0:disappear"), 1)
        << "the breaking crystal shows the cell vanishing";
}

TEST(CandySprite, GoldTurnsToLeadThenToGoldAndCountsOnce) {
    BoardFixture f({". B"}, BoardOptions().withTarget(19, 2));
    Cell* cell = f.cell(0, 0);
    auto* gold = static_cast<GoldCandySprite*>(cell->bottomLayer());
    ASSERT_EQ(gold->kind.type, CandyType::Gold);

    // Gold is hit through its cell and not by explode on the piece. The first hit is a halfway
    // state: it changes the animation and hitCount but leaves the piece alive.
    cell->onGoldExplosion();
    EXPECT_EQ(gold->hitCount, 1);
    EXPECT_EQ(gold->currentAnimation, "to_lead");
    EXPECT_FALSE(gold->isDying);
    cell->onGoldExplosion();
    EXPECT_EQ(gold->currentAnimation, "to_gold");
    EXPECT_TRUE(gold->isDying);
    // A gem raises dyingCount until its death ends. Gold sets isDying without raising it, because
    // it never leaves the board and nothing would lower the count again.
    EXPECT_EQ(f.board().dyingCount, 0);
    cell->onGoldExplosion();
    // Both ways of hitting the cell are tried, since either could restart the animation or remove
    // the layer if isDying were not checked.
    cell->onSelfExplosion(true);
    EXPECT_EQ(gold->currentAnimation, "to_gold") << "later hits do nothing";
    EXPECT_EQ(cell->bottomLayer(), gold) << "the cell keeps its gold";
    EXPECT_EQ(gold->getParent(), f.board().getLayer(BoardLayer::Fixed)) << "gold stays on screen";
}

// The hundreds give the turns until it swallows and the tens the turns it rests, each kept between
// 1 and 5: 0 gives 1 and 1, 999 gives 5 and 5. A negative counter means resting, and the label
// drops the sign. In 252 the last digit takes two of the five rest turns off, leaving -3.
TEST(CandySprite, BlackholeCountersComeFromTheExtraValue) {
    struct Case {
        int extra;
        int swallow, rest, counter;
        const char* label;
    } cases[] = {
        {320, 3, 2, -2, "2"}, {0, 1, 1, 1, "1"},    {999, 5, 5, 5, "5"},
        {213, 2, 1, 2, "2"},  {252, 2, 5, -3, "3"},
    };
    BoardFixture f({"."});
    for (const Case& c : cases) {
        auto* hole = static_cast<BlackholeCandySprite*>(f.board().spawnManager->spawnCandySprite(
            {CandyType::Blackhole, CandyColor::None, 0}, c.extra, &f.board()));
        EXPECT_EQ(hole->swallowTurns, c.swallow) << c.extra;
        EXPECT_EQ(hole->restTurns, c.rest) << c.extra;
        EXPECT_EQ(hole->counter, c.counter) << c.extra;
        EXPECT_EQ(ArtLoader::getLabelText(hole->label), c.label) << c.extra;
    }
}

TEST(CandySprite, ARestingBlackholeOpensThenSwallowsAfterItsTurns) {
    BoardFixture f({"."});
    auto* hole = static_cast<BlackholeCandySprite*>(f.board().spawnManager->spawnCandySprite(
        {CandyType::Blackhole, CandyColor::None, 0}, 320, &f.board()));
    // Starting with true shows that updateState really writes false when the hole merely opens.
    bool swallow = true;
    EXPECT_FALSE(hole->updateState(swallow));
    // The return value says that a phase has ended, and the out parameter says which one. The
    // counter goes from -2 over -1 to its end, and the caller must then call resetState to begin
    // the next phase.
    EXPECT_TRUE(hole->updateState(swallow)) << "two rest turns, then it opens";
    EXPECT_FALSE(swallow);
    hole->resetState(false);
    EXPECT_EQ(hole->counter, 3);
    EXPECT_EQ(ArtLoader::getLabelText(hole->label), "3");
    EXPECT_FALSE(hole->updateState(swallow));
    EXPECT_FALSE(hole->updateState(swallow));
    EXPECT_TRUE(hole->updateState(swallow)) << "it swallows on its third turn";
    EXPECT_TRUE(swallow);
    // The argument tells which phase has just ended: true after swallowing starts the rest at -2,
    // false after resting starts the count to swallow at 3.
    hole->resetState(true);
    EXPECT_EQ(hole->counter, -2);
}

TEST(CandySprite, AButterflyGrowsUrgentNearTheExit) {
    BoardFixture f({".^", ".", "Bb"});
    auto* butterfly = static_cast<ButterflyCandySprite*>(f.at(2, 0));
    EXPECT_EQ(butterfly->urgency, 0);
    // The butterfly is not really moved: onEndMove reads the row from its cell, so setting the
    // cell is enough. Row 2 gives urgency 0, row 1 gives 1, and row 0 starts the second urgent
    // animation.
    butterfly->cell = f.cell(1, 0);
    butterfly->onEndMove();
    EXPECT_EQ(butterfly->urgency, 1);
    EXPECT_EQ(butterfly->currentAnimation, "urgent1");
    butterfly->cell = f.cell(0, 0);
    butterfly->onEndMove();
    EXPECT_EQ(butterfly->currentAnimation, "urgent2");
    // Clearing the name makes a restart visible, because playing the same animation again would
    // fill it in.
    butterfly->currentAnimation.clear();
    butterfly->onEndMove();
    EXPECT_EQ(butterfly->currentAnimation, "") << "no change, no new animation";
}

TEST(CandySprite, AGemShrinksAwayShowsItsPointsAndReturnsToThePool) {
    BoardFixture f({"R G"}, BoardOptions().withTarget(5, 3));
    CandySprite* gem = f.at(0, 0);
    // The position is copied now, because the piece is back in the pool by the time the label is
    // compared with it.
    engine::Vec2 where = gem->getPosition();
    ASSERT_TRUE(gem->explode(ExplosionReason::Special, 520, nullptr));
    EXPECT_EQ(f.at(0, 0), nullptr) << "a dying gem leaves its slot at once";
    EXPECT_EQ(f.board().dyingCount, 1);
    // Two counts keep a target: unreserved falls when the death begins, so that other pieces do
    // not aim at the same one, while remaining is left for the rules to lower.
    EXPECT_EQ(f.level().workTargets[0].unreserved, 2) << "the dying gem claims its target";
    EXPECT_EQ(f.level().workTargets[0].remaining, 3);
    // The checks at 0.05 s and 0.12 s lie on either side of the end of the shrinking. dyingCount
    // must stay up until then, as it shows that the board still has a death under way.
    f.stepSeconds(0.05f);
    EXPECT_EQ(gem->getParent(), f.board().pieceClip) << "still shrinking";
    f.stepSeconds(0.07f);
    EXPECT_EQ(gem->getParent(), nullptr);
    EXPECT_EQ(f.board().dyingCount, 0);
    ASSERT_EQ(f.effects().scoreLabels.size(), 1u);
    EXPECT_EQ(f.effects().scoreLabels[0].score, 520);
    EXPECT_EQ(f.effects().scoreLabels[0].position, where);
    EXPECT_EQ(f.effects().scoreLabels[0].color, CandyColor::Color5);
    EXPECT_EQ(f.level().score, 0) << "the points are the rules' to count: the label only shows";
    EXPECT_EQ(f.level().workTargets[0].remaining, 3) << "and so is the target";
    EXPECT_EQ(f.board().spawnManager->pooledPieces(CandyType::PrimaryGem), 1);
}

TEST(CandySprite, AGemMatchedIntoASpecialFliesToItFirst) {
    BoardFixture f({"R R"});
    CandySprite* gem = f.at(0, 0);
    CandySprite* special = f.at(0, 1);
    // The third argument makes the difference: with a special given, the gem moves to it before it
    // dies. At 0.1 s, halfway, it must lie strictly between the two cells, which rules out a jump.
    gem->explodeSelf(false, 500, special);
    f.stepSeconds(0.1f);
    EXPECT_GT(gem->getPositionX(), f.board().getCellPos({0, 0}).x);
    EXPECT_LT(gem->getPositionX(), special->getPositionX());
    f.stepSeconds(0.12f);
    EXPECT_EQ(gem->getParent(), nullptr) << "it dies on arrival after 0.2 s";
}

TEST(CandySprite, AButterflyDiesAtTheEndOfItsExplodeAnimation) {
    BoardFixture f({"Bb R"}, BoardOptions().withTarget(20, 1));
    CandySprite* butterfly = f.at(0, 0);
    ASSERT_TRUE(butterfly->explode(ExplosionReason::Special, 500, nullptr));
    EXPECT_EQ(butterfly->currentAnimation, "explode");
    f.stepSeconds(0.3f);
    EXPECT_EQ(f.board().dyingCount, 1) << "the animation is still playing";
    // 40 frames at 60 a second are about 0.67 s, so the butterfly is still there at 0.3 s and gone
    // at 0.9 s.
    f.stepSeconds(0.6f);
    EXPECT_EQ(f.board().dyingCount, 0) << "40 frames at 60 a second, then it dies";
    EXPECT_EQ(butterfly->getParent(), nullptr);
}

TEST(CandySprite, ASilentDeathSkipsAnimationScoreAndTarget) {
    BoardFixture f({"R G"}, BoardOptions().withTarget(5, 3));
    CandySprite* gem = f.at(0, 0);
    // With true as the first argument everything happens inside the call. No frame is stepped
    // before the checks, so callers may use the slot again at once.
    gem->explodeSelf(true, 500, nullptr);
    EXPECT_EQ(gem->getParent(), nullptr);
    EXPECT_EQ(gem->cell, nullptr);
    EXPECT_EQ(f.at(0, 0), nullptr);
    EXPECT_EQ(f.level().workTargets[0].remaining, 3);
    EXPECT_TRUE(f.effects().scoreLabels.empty());
    EXPECT_EQ(f.board().dyingCount, 0);
}
