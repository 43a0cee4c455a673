/*
 * Pins down the lookup rules the board relies on: which pieces count for a target, which kinds
 * match, where conveyer tiles lead, what a conversion yields and which explosion effect plays.
 * Most tests walk a table of cases through one function and name the failing row in the message,
 * so a new rule usually means a new row. The numeric codes are written out because they are the
 * contract being tested. Out-of-range codes are included, since the functions answer them with a
 * neutral result. The last test also guards the random streams, so it sets the seed again before
 * each comparison.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/foundation/CandyKind.h"
#include "game/foundation/Conveyer.h"
#include "game/foundation/Enums.h"
#include "game/foundation/Math.h"
#include "game/foundation/TargetCode.h"

namespace {

// Builds a piece with its third field at 0. Colour 0 stands for a piece without a colour, such as
// a rock or a hypercube.
CandyKind kind(CandyType t, int color = 0) {
    return CandyKind{t, static_cast<CandyColor>(color), 0};
}

}  // namespace

TEST(TargetCodes, EachCodeAcceptsExactlyItsPieces) {
    struct Case {
        int code;
        CandyKind piece;
        bool counts;
    };
    // Codes fall into groups. A low code such as 3 is itself the colour and accepts any type of
    // that colour. Codes 9 to 15 want a sky gem of colour code - 8, so 11 takes a sky gem of
    // colour 3 but neither a primary gem of colour 3 nor a sky gem of colour 4. Code 16 is outside
    // that formula: it takes a sky gem of colour 5, although 16 - 8 is 8. Code 8 takes primary and
    // star gems, but no tied gem, hypercube or relic.
    const Case cases[] = {
        {3, kind(CandyType::PrimaryGem, 3), true},
        {3, kind(CandyType::SkyGem, 3), true},  // colour codes ignore the type
        {3, kind(CandyType::FlameGem, 3), true},
        {3, kind(CandyType::PrimaryGem, 4), false},
        {7, kind(CandyType::TiedGem, 7), true},
        {1, kind(CandyType::Rock1), false},  // rocks have no colour
        {8, kind(CandyType::PrimaryGem, 1), true},
        {8, kind(CandyType::StarGem, 6), true},
        {8, kind(CandyType::TiedGem, 2), false},
        {8, kind(CandyType::Hypercube), false},
        {11, kind(CandyType::SkyGem, 3), true},
        {11, kind(CandyType::PrimaryGem, 3), false},
        {11, kind(CandyType::PrimaryGem, 11), false},
        {11, kind(CandyType::SkyGem, 4), false},
        {9, kind(CandyType::SkyGem, 1), true},
        {15, kind(CandyType::SkyGem, 7), true},
        {16, kind(CandyType::SkyGem, 5), true},
        {16, kind(CandyType::PrimaryGem, 5), false},
        {17, kind(CandyType::Crystal1), true},
        {17, kind(CandyType::Crystal2), false},
        {18, kind(CandyType::Wall1), true},
        {18, kind(CandyType::Wall3), false},
        {19, kind(CandyType::Gold), true},
        {20, kind(CandyType::Butterfly, 4), true},
        {21, kind(CandyType::Rock1), true},
        {21, kind(CandyType::Rock5), false},
        {22, kind(CandyType::FlameGem, 2), true},
        {22, kind(CandyType::StarGem, 2), false},
        {23, kind(CandyType::StarGem, 1), true},
        {24, kind(CandyType::TiedGem, 5), true},
        {24, kind(CandyType::PrimaryGem, 5), false},
        {25, kind(CandyType::Moss), true},  // all the moss and N moss both count moss
        {26, kind(CandyType::Moss), true},
        {26, kind(CandyType::Crystal1), false},
        {27, kind(CandyType::Relic), true},
        {27, kind(CandyType::PrimaryGem, 2), false},
        {8, kind(CandyType::Relic), false},  // a relic is no gem
        {2, kind(CandyType::Relic), false},
        // No piece and unknown codes never count.
        {3, kind(CandyType::None, 3), false},
        {8, kind(CandyType::None), false},
        {0, kind(CandyType::PrimaryGem, 1), false},
        {28, kind(CandyType::PrimaryGem, 1), false},
        {28, kind(CandyType::Relic), false},
        {-1, kind(CandyType::Gold), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isTargetMetBy(c.code, c.piece), c.counts)
            << "target code " << c.code << " and a piece of type " << toInt(c.piece.type)
            << ", colour " << toInt(c.piece.color);
    }
}

TEST(TargetCodes, IconTablesHoldOneNamePerCode) {
    EXPECT_STREQ(gTargetSpriteFrameNames[0], "");
    EXPECT_STREQ(gInGameTargetSpriteFrameNames[0], "");
    // Codes start at 1, so slot 0 is only a filler, and kTargetCodeCount includes it: the last
    // code is one less.
    for (int code = 1; code < kTargetCodeCount; ++code) {
        EXPECT_STRNE(gTargetSpriteFrameNames[code], "") << "code " << code;
        EXPECT_STRNE(gInGameTargetSpriteFrameNames[code], "") << "code " << code;
    }
    EXPECT_STREQ(gInGameTargetSpriteFrameNames[4], "images/game/PrimaryGems_4.png");
    // The file names for codes 9 and 10 differ in more than the number (SkyGem_1, SkyGems_2), so a
    // name has to come from the table and cannot be put together from the code.
    EXPECT_STREQ(gInGameTargetSpriteFrameNames[9], "images/game/SkyGem_1.png");
    EXPECT_STREQ(gInGameTargetSpriteFrameNames[10], "images/game/SkyGems_2.png");
    EXPECT_STREQ(gInGameTargetSpriteFrameNames[19], gTargetSpriteFrameNames[19]);
    // This table is shifted by one: a booster's icon sits at its enum value plus 1.
    EXPECT_STREQ(bnSpriteNames[static_cast<int>(BoosterType::Hyper) + 1],
                 "images/ui/icons/boostIconHyper.png");
}

TEST(CandyKinds, MatchingComparesColourOnlyForTypesOneToFive) {
    struct Case {
        CandyKind wanted, piece;
        bool matches;
    };
    // A colour on a type outside one to five is ignored on either side: Crystal2 without a colour
    // matches Crystal2 of colour 5, and the other way round. The type itself has to be equal in
    // every case, so Crystal2 does not match Crystal3.
    const Case cases[] = {
        {kind(CandyType::FlameGem, 3), kind(CandyType::FlameGem, 3), true},
        {kind(CandyType::FlameGem, 3), kind(CandyType::FlameGem, 4), false},
        {kind(CandyType::PrimaryGem, 2), kind(CandyType::SkyGem, 2), false},
        {kind(CandyType::StarGem, 1), kind(CandyType::StarGem, 1), true},
        {kind(CandyType::Crystal2), kind(CandyType::Crystal2, 5), true},
        {kind(CandyType::Crystal2, 1), kind(CandyType::Crystal2), true},
        {kind(CandyType::Crystal2), kind(CandyType::Crystal3), false},
        {kind(CandyType::TiedGem, 1), kind(CandyType::TiedGem, 6), true},  // type only
        {kind(CandyType::Hypercube), kind(CandyType::Hypercube), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isMatchingKind(c.wanted, c.piece), c.matches)
            << "wanted type " << toInt(c.wanted.type) << " colour " << toInt(c.wanted.color)
            << ", piece type " << toInt(c.piece.type) << " colour " << toInt(c.piece.color);
    }
    // The piece is kept to four bytes, so a new or wider field fails here. A default-made piece is
    // the empty one.
    EXPECT_EQ(sizeof(CandyKind), 4u);
    EXPECT_EQ(CandyKind{}.type, CandyType::None);
}

TEST(Conveyers, TilesGiveTheirPreviousAndNextCells) {
    using pro::IntVec2;
    const IntVec2 at{4, 5};
    struct Case {
        int type;
        IntVec2 prev, next;
    };
    // Seen from cell {4, 5}. Types 1 to 4 are straight and come in opposite pairs: 1 runs from {4,
    // 4} to {4, 6} and 2 runs back. Types 5 to 12 are corners, where adding 4 to types 5 to 8
    // swaps the two ends: 5 goes from {5, 5} to {4, 4} and 9 from {4, 4} to {5, 5}. Type 0 and
    // numbers outside the range have no neighbours and give MINUS_ONE twice.
    const Case cases[] = {
        {0, IntVec2::MINUS_ONE, IntVec2::MINUS_ONE},
        {1, {4, 4}, {4, 6}},
        {2, {4, 6}, {4, 4}},
        {3, {3, 5}, {5, 5}},
        {4, {5, 5}, {3, 5}},
        {5, {5, 5}, {4, 4}},
        {6, {4, 4}, {3, 5}},
        {7, {3, 5}, {4, 6}},
        {8, {4, 6}, {5, 5}},
        {9, {4, 4}, {5, 5}},
        {10, {3, 5}, {4, 4}},
        {11, {4, 6}, {3, 5}},
        {12, {5, 5}, {4, 6}},
        {13, IntVec2::MINUS_ONE, IntVec2::MINUS_ONE},
        {-3, IntVec2::MINUS_ONE, IntVec2::MINUS_ONE},
    };
    for (const Case& c : cases) {
        auto t = static_cast<ConveyerType>(c.type);
        EXPECT_EQ(conveyerPrevPos(at, t), c.prev) << "previous cell of conveyer type " << c.type;
        EXPECT_EQ(conveyerNextPos(at, t), c.next) << "next cell of conveyer type " << c.type;
    }
}

TEST(Conveyers, CornerRingsCloseInBothTurningDirections) {
    // A 2 x 2 ring: each tile's next cell is the following tile, whose previous cell is
    // the tile before it.
    using pro::IntVec2;
    struct Ring {
        const char* name;
        IntVec2 cells[4];
        ConveyerType tiles[4];
    };
    // A tile's name gives the direction of travel on entering and on leaving, with the first
    // coordinate growing downwards. UpToRight at {0, 0} is entered from {1, 0} below, moving up,
    // and leaves to {0, 1} on the right.
    const Ring rings[] = {
        {"clockwise",
         {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
         {ConveyerType::UpToRight, ConveyerType::RightToDown, ConveyerType::DownToLeft,
          ConveyerType::LeftToUp}},
        {"counter-clockwise",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {ConveyerType::LeftToDown, ConveyerType::DownToRight, ConveyerType::RightToUp,
          ConveyerType::UpToLeft}},
    };
    for (const Ring& r : rings) {
        for (int k = 0; k < 4; ++k) {
            // The remainder closes the ring: after tile 3 comes tile 0.
            int n = (k + 1) % 4;
            EXPECT_EQ(conveyerNextPos(r.cells[k], r.tiles[k]), r.cells[n])
                << r.name << " ring: tile " << k << " leads to tile " << n;
            EXPECT_EQ(conveyerPrevPos(r.cells[n], r.tiles[n]), r.cells[k])
                << r.name << " ring: tile " << n << " takes from tile " << k;
        }
    }
}

TEST(Conversions, NewPieceTypesAndColours) {
    // Flame, star, butterfly and primary keep the given colour, while hypercube and darksphere
    // drop it to 0. None and an unknown value give the empty piece.
    EXPECT_EQ(convertedKind(ConvertTo::Flame, CandyColor::Color4), kind(CandyType::FlameGem, 4));
    EXPECT_EQ(convertedKind(ConvertTo::Star, CandyColor::Color2), kind(CandyType::StarGem, 2));
    EXPECT_EQ(convertedKind(ConvertTo::Hypercube, CandyColor::Color2), kind(CandyType::Hypercube));
    EXPECT_EQ(convertedKind(ConvertTo::Darksphere, CandyColor::Color6),
              kind(CandyType::Darksphere));
    EXPECT_EQ(convertedKind(ConvertTo::Butterfly, CandyColor::Color1),
              kind(CandyType::Butterfly, 1));
    EXPECT_EQ(convertedKind(ConvertTo::Primary, CandyColor::Color7),
              kind(CandyType::PrimaryGem, 7));
    EXPECT_EQ(convertedKind(ConvertTo::None, CandyColor::Color7), CandyKind{});
    EXPECT_EQ(convertedKind(static_cast<ConvertTo>(9), CandyColor::Color7), CandyKind{});
}

TEST(ExplosionEffects, AnimationTypeOrPieceTypeChoosesTheEffect) {
    struct Case {
        int anim;
        CandyType type;
        int effect;
    };
    // Animation type 0 lets the piece decide, so a flame gem gives 1 and a star gem 2. With
    // another animation type the number decides: 6 on a flame gem gives 3, and 1 on the same gem
    // gives -1, which means no effect.
    const Case cases[] = {
        {0, CandyType::FlameGem, 1},  {0, CandyType::StarGem, 2},
        {0, CandyType::TiedGem, 6},   {0, CandyType::Crystal1, 7},
        {0, CandyType::Crystal2, -1}, {0, CandyType::PrimaryGem, -1},
        {1, CandyType::FlameGem, -1}, {2, CandyType::PrimaryGem, 1},
        {3, CandyType::Rock1, 2},     {4, CandyType::FlameGem, -1},
        {5, CandyType::FlameGem, -1}, {6, CandyType::FlameGem, 3},
        {7, CandyType::StarGem, 5},   {8, CandyType::StarGem, 4},
        {9, CandyType::FlameGem, -1}, {10, CandyType::FlameGem, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(explosionEffectId(static_cast<ExplosionAnimType>(c.anim), kind(c.type, 1)),
                  c.effect)
            << "animation type " << c.anim << " on a piece of type " << toInt(c.type);
    }
}

TEST(BoardAnimations, OnlyFlameStarRotatesAboutOneTimeInSix) {
    pro::Math::setSeed(7);
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(boardAnimationPlays(BoardAnimationType::BigFlame));
        EXPECT_FALSE(boardAnimationPlays(BoardAnimationType::BigStar));
        EXPECT_FALSE(boardAnimationPlays(BoardAnimationType::None));
        EXPECT_FALSE(boardAnimationPlays(static_cast<BoardAnimationType>(9)));
    }
    // None of these drew a number: the presentation's stream is where the seed left it.
    pro::Math::setSeed(7);
    // The first draw after the seed is the yardstick: if a call below took a number, the next draw
    // would be a later one of the stream.
    long first = pro::Math::presentation().next();
    pro::Math::setSeed(7);
    for (int i = 0; i < 10; ++i)
        boardAnimationPlays(BoardAnimationType::BigStar);
    EXPECT_EQ(pro::Math::presentation().next(), first)
        << "types that never rotate must not consume draws";
    // The wobble is only shown: even the one that plays leaves the rules' sequence alone.
    pro::Math::setSeed(7);
    long rules = pro::Math::nextRaw();
    pro::Math::setSeed(7);
    // FlameStar does draw, so this loop moves the presentation's stream while the rules' next
    // number has to stay the same.
    for (int i = 0; i < 10; ++i)
        boardAnimationPlays(BoardAnimationType::FlameStar);
    EXPECT_EQ(pro::Math::nextRaw(), rules) << "the wobble draws from the presentation's sequence";

    pro::Math::setSeed(12345);
    int plays = 0;
    const int tries = 60000;
    for (int i = 0; i < tries; ++i)
        plays += boardAnimationPlays(BoardAnimationType::FlameStar);
    // About 10000 plays are expected in 60000 tries. The margin of 0.01 allows 600 either way,
    // over six standard deviations, and the fixed seed makes the count repeatable.
    EXPECT_NEAR(plays / double(tries), 1.0 / 6.0, 0.01);
    EXPECT_FLOAT_EQ(boardAnimationAngle(BoardAnimationType::FlameStar), 2.0f);
    EXPECT_FLOAT_EQ(boardAnimationAngle(BoardAnimationType::BigFlame), 0.0f);
}
