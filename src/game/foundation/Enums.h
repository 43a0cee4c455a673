// The small enumerations of the board and its effects, with the tables they index:
// what a converted piece becomes (ConvertTo), why a piece explodes (ExplosionReason),
// which effect its death shows (ExplosionAnimType), the boosters and their icons,
// the kinds of multi-cell block, and the board's short rotation after big combinations.
// Their numbers are stored in player data or index assets: never renumber them.
#pragma once

#include "game/foundation/CandyKind.h"

// What a piece turns into when an explosion converts it.
enum class ConvertTo : int {
    None = 0,
    Flame = 1,
    Star = 2,
    Hypercube = 3,
    Darksphere = 4,
    Butterfly = 5,
    Primary = 6,
};
inline constexpr int kConvertToCount = 7;

struct ConversionRule {
    CandyType type;   // the new piece's type
    bool keepsColor;  // true: the old piece's colour; false: no colour
};
inline constexpr ConversionRule gConversionRules[kConvertToCount] = {
    {CandyType::None, false},      {CandyType::FlameGem, true},    {CandyType::StarGem, true},
    {CandyType::Hypercube, false}, {CandyType::Darksphere, false}, {CandyType::Butterfly, true},
    {CandyType::PrimaryGem, true},
};

// The kind a piece of colour `oldColor` becomes; the empty kind for no conversion.
constexpr CandyKind convertedKind(ConvertTo c, CandyColor oldColor) {
    int v = static_cast<int>(c);
    if (v <= 0 || v >= kConvertToCount)
        return CandyKind{};
    const ConversionRule& rule = gConversionRules[v];
    return CandyKind{rule.type, rule.keepsColor ? oldColor : CandyColor::None, 0};
}

// Why a piece explodes; the piece and its cell react to it.
enum class ExplosionReason : int {
    Match = 0,     // matched groups: the cell's layers are hit, neighbours too
    Special = 1,   // area and line explosions, bonus time: the cell's layers only
    Neighbor = 2,  // a neighbour cell exploded: the cell itself is not notified
    Booster = 3,   // boosters: the cell's layers only
    Swallow = 4,   // a blackhole swallows the piece: it leaves its cell at once
};

// The death effect a piece shows; set by the match engine before special combinations.
enum class ExplosionAnimType : int {
    Default = 0,  // chosen by the piece's own type
    None = 1,
    Flame = 2,
    Star = 3,
    BigFlame = 6,
    BigStar = 7,
    FlameStar = 8,
    HyperPartner = 9,  // the second piece of a hypercube swap shows nothing
};
inline constexpr int kExplosionAnimTypeCount = 10;

// Effect id by ExplosionAnimType: -1 none, 0 "by the piece's type" (below).
inline constexpr int gExplosionAnimEffectIds[kExplosionAnimTypeCount] = {
    0, -1, 1, 2, -1, -1, 3, 5, 4, -1,
};
// Effect id of ExplosionAnimType::Default by CandyType: -1 none.
inline constexpr int gDefaultExplosionEffectIds[kCandyTypeCount] = {
    -1, -1, -1, -1, 1,  2,  6,  -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, 7,  -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

// The effect id (1 to 7) a dying piece of kind k shows with animation a, or -1.
constexpr int explosionEffectId(ExplosionAnimType a, const CandyKind& k) {
    int v = static_cast<int>(a);
    if (v < 0 || v >= kExplosionAnimTypeCount)
        return -1;
    int id = gExplosionAnimEffectIds[v];
    if (id != 0)
        return id;
    int t = toInt(k.type);
    return (t >= 0 && t < kCandyTypeCount) ? gDefaultExplosionEffectIds[t] : -1;
}

// The player's boosters. Player data keeps a count per value ("booster0" ...).
enum class BoosterType : int {
    Hammer = 0,     // smashes one chosen piece
    Scrambler = 1,  // reshuffles the board
    Flame = 2,      // explodes the 3 x 3 area around a chosen piece
    Hyper = 3,      // explodes every piece of the chosen piece's colour
    Glove = 4,      // exchanges two chosen pieces
};
inline constexpr int kBoosterTypeCount = 5;

// Icons: index 0 the coin, then the first four boosters (index = booster value + 1).
inline constexpr const char* bnSpriteNames[5] = {
    "images/ui/level/coin.png",
    "images/ui/icons/boostIconHammer.png",
    "images/ui/icons/boostIconScrambler.png",
    "images/ui/icons/boostIconFlame.png",
    "images/ui/icons/boostIconHyper.png",
};

// Kinds of multi-cell block.
enum class BlockType : int {
    Manual = 0,     // "next" is 0: the player drags it (a cloud)
    Auto = 1,       // "next" > 0: it moves by itself each turn
    Blackhole = 2,  // a manual block one of whose cells starts with a blackhole
};

// The board's brief rotation after special combinations.
enum class BoardAnimationType : int {
    BigFlame = 2,   // flame gem swapped with flame gem
    BigStar = 3,    // star gem swapped with star gem
    FlameStar = 4,  // flame gem swapped with star gem
    None = 5,       // every other combination; never played
};
inline constexpr int kBoardAnimationTypeCount = 6;

struct BoardAnimation {
    float angle;  // degrees of the wobble
    int odds;     // it plays when a draw in [0, odds) is 1
};
// By BoardAnimationType; values 0 and 1 are unused.
inline constexpr BoardAnimation gBoardAnimations[kBoardAnimationTypeCount] = {
    {0.0f, 0}, {0.0f, 0}, {0.0f, 0}, {0.0f, 0}, {2.0f, 6}, {0.0f, 0},
};

// Whether the board rotates for type t this time. Draws one random number only for a
// type with a positive angle and positive odds (FlameStar); values above 4 never play.
bool boardAnimationPlays(BoardAnimationType t);
// The rotation angle of type t in degrees (0 for a type that never plays).
float boardAnimationAngle(BoardAnimationType t);
