// The pool of pieces, effects and score labels.
#include <gtest/gtest.h>

#include "game/board/ArtLoader.h"
#include "game/board/CandySprites.h"
#include "game/board/SpawnManager.h"
#include "support/BoardFixture.h"

// The stacks are sorted by the type a piece has when it dies, not the one it was made with. This
// works because one class serves every strength a rock passes through.
TEST(SpawnManager, APieceServesTheTypeItDiedAs) {
    BoardFixture f({". ."});
    SpawnManager* pool = f.board().spawnManager;
    CandySprite* rock = f.board().addNewCandy(0, 0, {CandyType::Rock3, CandyColor::None, 0}, 0);
    ASSERT_NE(dynamic_cast<RockCandySprite*>(rock), nullptr);
    rock->explode(ExplosionReason::Neighbor, 0, nullptr);
    rock->explode(ExplosionReason::Neighbor, 0, nullptr);
    // Rock3 goes to Rock2, then Rock1, and breaks on this third hit, so it is filed under Rock1.
    rock->explode(ExplosionReason::Neighbor, 0, nullptr);
    EXPECT_EQ(pool->pooledPieces(CandyType::Rock3), 0);
    EXPECT_EQ(pool->pooledPieces(CandyType::Rock1), 1) << "it went back as the weakest rock";

    CandySprite* again =
        pool->spawnCandySprite({CandyType::Rock1, CandyColor::None, 0}, 0, &f.board());
    EXPECT_EQ(again, rock) << "the next rock of strength 1 reuses it";
    // Spawning has to undo what the death left behind. A piece that kept isDying would ignore
    // every hit in its new life.
    EXPECT_FALSE(again->isDying) << "a reused piece starts fresh";
    EXPECT_EQ(again->cell, nullptr);
    EXPECT_EQ(pool->pooledPieces(CandyType::Rock1), 0);
    // The Rock1 stack is empty by now and the Rock3 stack never held anything, so a new object
    // must be made.
    CandySprite* other =
        pool->spawnCandySprite({CandyType::Rock3, CandyColor::None, 0}, 0, &f.board());
    EXPECT_NE(other, rock) << "an empty stack makes a new piece";
}

TEST(SpawnManager, PooledObjectsOutliveTheScreen) {
    BoardFixture f({"R ."});
    CandySprite* gem = f.at(0, 0);
    gem->explodeSelf(true, 0, nullptr);
    // Without this step a pending autorelease could still count as a reference, and the check for
    // exactly one would say nothing about who owns the piece.
    f.step();  // the autorelease pool drains
    EXPECT_EQ(gem->getReferenceCount(), 1u) << "off the screen only the pool holds it";
    EXPECT_EQ(f.board().spawnManager->spawnCandySprite(
                  {CandyType::PrimaryGem, CandyColor::Color2, 0}, 0, &f.board()),
              gem);
    // Colour is not part of the stack's key, so a reused gem must take the colour it is asked for
    // and not keep its old red.
    EXPECT_EQ(gem->kind.color, CandyColor::Color2);
}

TEST(SpawnManager, InvalidTypesGiveNothing) {
    BoardFixture f({"."});
    SpawnManager* pool = f.board().spawnManager;
    EXPECT_EQ(pool->spawnCandySprite({CandyType::None, CandyColor::None, 0}, 0, &f.board()),
              nullptr);
    EXPECT_EQ(
        pool->spawnCandySprite({static_cast<CandyType>(30), CandyColor::None, 0}, 0, &f.board()),
        nullptr);
    // A failed spawn passes through addNewCandy as null and leaves the slot empty, so callers must
    // check the result.
    EXPECT_EQ(f.board().addNewCandy(0, 0, {CandyType::None, CandyColor::None, 0}, 0), nullptr);
    EXPECT_EQ(f.at(0, 0), nullptr);
}

TEST(SpawnManager, EffectsAreKeptByIdAndOnlyTheirOwnComeBack) {
    BoardFixture f({"."});
    SpawnManager* pool = f.board().spawnManager;
    EXPECT_EQ(pool->spawnEffect(8), nullptr) << "id 8 has no file";
    EXPECT_EQ(pool->spawnEffect(0), nullptr);
    EXPECT_EQ(pool->spawnEffect(20), nullptr);
    engine::Node* flame = pool->spawnEffect(1);
    ASSERT_NE(flame, nullptr);
    // The node itself carries its id, so the caller hands back just the node and the pool finds
    // the right stack.
    pool->returnEffect(flame);
    EXPECT_EQ(pool->pooledEffects(1), 1);
    // This takes the effect out again, which is why the loop below can expect zero for id 1 too.
    EXPECT_EQ(pool->spawnEffect(1), flame);

    engine::Node* stranger = engine::Node::create();
    pool->returnEffect(stranger);
    pool->returnEffect(nullptr);
    for (int id = 1; id < SpawnManager::kEffectIds; ++id)
        EXPECT_EQ(pool->pooledEffects(id), 0) << "a node without an id is not taken";

    struct Case {
        ExplosionAnimType anim;
        CandyType type;
        bool shows;
    } cases[] = {
        {ExplosionAnimType::Default, CandyType::FlameGem, true},
        {ExplosionAnimType::Default, CandyType::PrimaryGem, false},
        {ExplosionAnimType::Default, CandyType::Crystal1, true},
        {ExplosionAnimType::None, CandyType::FlameGem, false},
        {ExplosionAnimType::BigStar, CandyType::PrimaryGem, true},
        {ExplosionAnimType::HyperPartner, CandyType::StarGem, false},
    };
    // Default lets the type decide: a flame gem and a crystal have an effect, a plain gem has
    // none. The other values override the type, so BigStar shows even on a plain gem and None
    // hides a flame gem's.
    for (const Case& c : cases) {
        engine::Node* e = pool->spawnCandyExplosionEffect(c.anim, {c.type, CandyColor::Color1, 0});
        EXPECT_EQ(e != nullptr, c.shows) << static_cast<int>(c.anim) << "/" << toInt(c.type);
    }
    EXPECT_EQ(pool->spawnCandyConversionEffect(ConvertTo::Flame, CandyColor::Color1), nullptr);
}

TEST(SpawnManager, ScoreLabelsReadWithThousandsSeparatorsInTheirColour) {
    BoardFixture f({"."});
    SpawnManager* pool = f.board().spawnManager;
    struct Case {
        int score;
        const char* text;
    } cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"}, {1234567, "1,234,567"}};
    for (const Case& c : cases)
        EXPECT_EQ(SpawnManager::getCommaString(c.score), c.text);

    engine::Node* label = pool->spawnScoreLabel(12345, CandyColor::Color6);
    EXPECT_EQ(ArtLoader::getLabelText(label), "12,345");
    EXPECT_EQ(label->getColor(), engine::Color3B(255, 127, 0));
    EXPECT_FLOAT_EQ(label->getScale(), 0.33f);
    // The label goes back half faded and with its old text and colour. The next spawn must reset
    // all three, or a reused label would appear faint or show the wrong points.
    label->setOpacity(40);
    pool->returnScoreLabel(label);
    engine::Node* reused = pool->spawnScoreLabel(500, CandyColor::Color3);
    EXPECT_EQ(reused, label);
    EXPECT_EQ(ArtLoader::getLabelText(reused), "500");
    EXPECT_EQ(reused->getColor(), engine::Color3B(0, 0, 255));
    EXPECT_EQ(reused->getOpacity(), 255);
}

TEST(SpawnManager, ClearEmptiesEveryStack) {
    BoardFixture f({"R G B"});
    SpawnManager* pool = f.board().spawnManager;
    for (int j = 0; j < 3; ++j)
        f.at(0, j)->explodeSelf(true, 0, nullptr);
    // Effects and labels are spawned and returned in one go, so that each kind of stack holds
    // something for clear to remove.
    pool->returnEffect(pool->spawnEffect(2));
    pool->returnScoreLabel(pool->spawnScoreLabel(1, CandyColor::None));
    pool->clear();
    EXPECT_EQ(pool->pooledPieces(CandyType::PrimaryGem), 0);
    EXPECT_EQ(pool->pooledEffects(2), 0);
    EXPECT_EQ(pool->pooledLabels(), 0);
}

TEST(SpawnManager, WithoutAPresentationEffectsComeBack) {
    BoardFixture f({"Rf G"});
    // A board may run without a presentation. Effects then have nobody to show them and must go
    // straight back, or each explosion would lose one from the pool.
    f.board().effects = nullptr;
    CandySprite* flame = f.at(0, 0);
    flame->explode(ExplosionReason::Special, 750, nullptr);
    f.stepSeconds(0.1f);
    EXPECT_EQ(f.board().spawnManager->pooledEffects(1), 1)
        << "the flame's effect went back to the pool";
    EXPECT_EQ(f.board().spawnManager->pooledPieces(CandyType::FlameGem), 1);
    int called = 0;
    // The callback must run exactly once and inside the call, since no frame is stepped before the
    // check.
    f.board().showEffect(
        engine::Node::create(), {0, 0}, 1.0f, 1.0f, false, [&]() { ++called; }, 0.0f);
    EXPECT_EQ(called, 1) << "whoever waits for an effect is not left waiting";
}
