// CandyKind: what a piece is (type) and its colour, the record every board system passes
// around by value. The numbers of CandyType and CandyColor are stored in level packs and
// player data and index asset tables, so they must never be renumbered.
//
// Also here: the image pattern of every type (szCandySpriteNames, "%d" is the colour), the
// score-label tint of every colour, and the butterfly's animation names by urgency.
#pragma once

#include <cstdint>

enum class CandyType : std::int8_t {
    None = 0,
    PrimaryGem = 1,
    SkyGem = 2,
    Butterfly = 3,
    FlameGem = 4,
    StarGem = 5,
    TiedGem = 6,
    Hypercube = 7,
    Darksphere = 8,
    Rock1 = 9,
    Rock2 = 10,
    Rock3 = 11,
    Rock4 = 12,
    Rock5 = 13,
    Blackhole = 14,
    Jetstream = 15,
    Icebomb = 16,
    Crystal1 = 17,
    Crystal2 = 18,
    Crystal3 = 19,
    Wall1 = 20,
    Wall2 = 21,
    Wall3 = 22,
    Pocket = 23,
    Gold = 24,
    Moss = 25,   // a layer under a piece that spreads; cleared as crystals are
    Relic = 26,  // a piece that cannot be matched, brought down to an exit
};
inline constexpr int kCandyTypeCount = 27;  // values 0 to 26; 1 to 26 are pieces

enum class CandyColor : std::int8_t {
    None = 0,
    Color1 = 1,
    Color2 = 2,
    Color3 = 3,
    Color4 = 4,
    Color5 = 5,
    Color6 = 6,
    Color7 = 7,
};
inline constexpr int kCandyColorCount = 8;  // values 0 to 7

// Four bytes, copied by value. A kind whose type is None is no piece.
struct CandyKind {
    CandyType type = CandyType::None;
    CandyColor color = CandyColor::None;
    std::uint16_t spare = 0;

    friend constexpr bool operator==(const CandyKind&, const CandyKind&) = default;
};
static_assert(sizeof(CandyKind) == 4, "CandyKind is a 4-byte record");

constexpr int toInt(CandyType t) {
    return static_cast<int>(t);
}
constexpr int toInt(CandyColor c) {
    return static_cast<int>(c);
}

// A valid piece type: 1 to 26.
constexpr bool isPieceType(int type) {
    return type >= 1 && type < kCandyTypeCount;
}

// Types 1 to 5 (primary, sky, butterfly, flame, star) are told apart by colour as well.
constexpr bool isColorMatchedType(CandyType t) {
    return t >= CandyType::PrimaryGem && t <= CandyType::StarGem;
}

// Whether `piece` is of the `wanted` kind: type and colour for types 1 to 5, the type
// alone for every other type.
constexpr bool isMatchingKind(const CandyKind& wanted, const CandyKind& piece) {
    if (wanted.type != piece.type)
        return false;
    return !isColorMatchedType(wanted.type) || wanted.color == piece.color;
}

// Image (or layout) pattern of each CandyType; "%d" stands for the colour.
inline constexpr const char* szCandySpriteNames[kCandyTypeCount] = {
    "",
    "elems/primarygem_%d.csb",
    "elems/primarygem_%d.csb",
    "elems/butterfly_%d.csb",
    "elems/flamegem_%d.csb",
    "elems/stargem_%d.csb",
    "elems/tiedgem_%d.csb",
    "elems/hypercube.csb",
    "elems/darksphere.csb",
    "images/game/rock1.png",
    "images/game/rock2.png",
    "images/game/rock3.png",
    "images/game/rock4.png",
    "images/game/rock5.png",
    "elems/blackhole.csb",
    "images/game/rock3.png",
    "images/game/rock3.png",
    "elems/crystal1.csb",
    "elems/crystal2.csb",
    "elems/crystal3.csb",
    "images/game/wall1.png",
    "images/game/wall2.png",
    "images/game/wall3.png",
    "images/game/pocket.png",
    "elems/gold.csb",
    "elems/moss.csb",
    "elems/relic.csb",
};

struct CandyColorRGB {
    std::uint8_t r, g, b;
};
// Tint of score labels by CandyColor.
inline constexpr CandyColorRGB gCandyColorRGB[kCandyColorCount] = {
    {255, 255, 255}, {255, 0, 255}, {0, 255, 0},   {0, 0, 255},
    {255, 255, 0},   {255, 0, 0},   {255, 127, 0}, {255, 255, 255},
};

// Butterfly animations by urgency: 0 far from the exit, 1 one row below it, 2 on it.
inline constexpr const char* gButterflyAnimNames[3] = {"normal", "urgent1", "urgent2"};
