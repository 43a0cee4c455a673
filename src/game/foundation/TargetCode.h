// Target codes: what a level target collects, numbered 1 to 27 and stored in level packs.
//
// Each code accepts the pieces whose type lies in a range and, for the colour codes,
// whose colour is the code's colour. 1 to 7 take any piece of that colour (a sky gem of
// colour 3 counts for code 3); 9 to 15 only sky gems of colour code - 8; 17, 18 and 21
// name the weakest crystal, wall and rock, which is what a ranged piece dies as.
// 25 and 26 both count cleared moss: 25 asks for all of it (its count is the moss on the
// board, which grows when moss spreads), 26 for a fixed number; 27 counts relics brought
// down to an exit. The two icon tables are indexed by the code; index 0 is "".
#pragma once

#include "game/foundation/CandyKind.h"

inline constexpr int kTargetCodeCount = 28;  // codes 1 to 27
inline constexpr int kTargetCodeGold = 19;
inline constexpr int kTargetCodeButterfly = 20;
inline constexpr int kTargetCodeAllMoss = 25;
inline constexpr int kTargetCodeMoss = 26;
inline constexpr int kTargetCodeRelic = 27;

constexpr bool isTargetCode(int code) {
    return code >= 1 && code < kTargetCodeCount;
}

struct TargetCodeRule {
    CandyType firstType;  // accepted types: firstType to lastType
    CandyType lastType;
    CandyColor color;  // accepted colour; None accepts any colour
};

inline constexpr TargetCodeRule gTargetCodeRules[kTargetCodeCount] = {
    {CandyType::None, CandyType::None, CandyColor::None},  // 0: no target
    {CandyType::PrimaryGem, CandyType::Gold, CandyColor::Color1},
    {CandyType::PrimaryGem, CandyType::Gold, CandyColor::Color2},
    {CandyType::PrimaryGem, CandyType::Gold, CandyColor::Color3},
    {CandyType::PrimaryGem, CandyType::Gold, CandyColor::Color4},
    {CandyType::PrimaryGem, CandyType::Gold, CandyColor::Color5},
    {CandyType::PrimaryGem, CandyType::Gold, CandyColor::Color6},
    {CandyType::PrimaryGem, CandyType::Gold, CandyColor::Color7},
    {CandyType::PrimaryGem, CandyType::StarGem, CandyColor::None},  // 8: any gem of types 1-5
    {CandyType::SkyGem, CandyType::SkyGem, CandyColor::Color1},
    {CandyType::SkyGem, CandyType::SkyGem, CandyColor::Color2},
    {CandyType::SkyGem, CandyType::SkyGem, CandyColor::Color3},
    {CandyType::SkyGem, CandyType::SkyGem, CandyColor::Color4},
    {CandyType::SkyGem, CandyType::SkyGem, CandyColor::Color5},
    {CandyType::SkyGem, CandyType::SkyGem, CandyColor::Color6},
    {CandyType::SkyGem, CandyType::SkyGem, CandyColor::Color7},
    {CandyType::SkyGem, CandyType::SkyGem, CandyColor::None},        // 16: any sky gem
    {CandyType::Crystal1, CandyType::Crystal1, CandyColor::None},    // 17
    {CandyType::Wall1, CandyType::Wall1, CandyColor::None},          // 18
    {CandyType::Gold, CandyType::Gold, CandyColor::None},            // 19
    {CandyType::Butterfly, CandyType::Butterfly, CandyColor::None},  // 20
    {CandyType::Rock1, CandyType::Rock1, CandyColor::None},          // 21
    {CandyType::FlameGem, CandyType::FlameGem, CandyColor::None},    // 22
    {CandyType::StarGem, CandyType::StarGem, CandyColor::None},      // 23
    {CandyType::TiedGem, CandyType::TiedGem, CandyColor::None},      // 24
    {CandyType::Moss, CandyType::Moss, CandyColor::None},            // 25: all the moss
    {CandyType::Moss, CandyType::Moss, CandyColor::None},            // 26: N moss
    {CandyType::Relic, CandyType::Relic, CandyColor::None},          // 27
};

// Whether a piece of kind k counts for target code `code`. No piece (type None) and
// codes outside 1 to 27 never count.
constexpr bool isTargetMetBy(int code, const CandyKind& k) {
    if (!isTargetCode(code) || k.type == CandyType::None)
        return false;
    const TargetCodeRule& r = gTargetCodeRules[code];
    if (k.type < r.firstType || k.type > r.lastType)
        return false;
    return r.color == CandyColor::None || k.color == r.color;
}

// Dialog icon by target code, as the rules name them. The dialogs show the target bar's
// pictures instead (gInGameTargetSpriteFrameNames): this table gives every colour the same
// generic icon, and two colour targets would look alike.
inline constexpr const char* gTargetSpriteFrameNames[kTargetCodeCount] = {
    "",
    "images/ui/icons/objectiveIcon_ClearGems.png",
    "images/ui/icons/objectiveIcon_ClearGems.png",
    "images/ui/icons/objectiveIcon_ClearGems.png",
    "images/ui/icons/objectiveIcon_ClearGems.png",
    "images/ui/icons/objectiveIcon_ClearGems.png",
    "images/ui/icons/objectiveIcon_ClearGems.png",
    "images/ui/icons/objectiveIcon_ClearGems.png",
    "images/ui/icons/objectiveIcon_ClearGems.png",
    "images/ui/icons/objectiveIcon_ClearSkyGems.png",
    "images/ui/icons/objectiveIcon_ClearSkyGems.png",
    "images/ui/icons/objectiveIcon_ClearSkyGems.png",
    "images/ui/icons/objectiveIcon_ClearSkyGems.png",
    "images/ui/icons/objectiveIcon_ClearSkyGems.png",
    "images/ui/icons/objectiveIcon_ClearSkyGems.png",
    "images/ui/icons/objectiveIcon_ClearSkyGems.png",
    "images/ui/icons/objectiveIcon_ClearSkyGems.png",
    "images/ui/icons/objectiveIcon_Crystal.png",
    "images/ui/icons/objectiveIcon_Wall.png",
    "images/ui/icons/objectiveIcon_alchemy.png",
    "images/ui/icons/objectiveIcon_Butterfly.png",
    "images/ui/icons/objectiveIcon_Rock.png",
    "images/ui/icons/objectiveIcon_FlameGem.png",
    "images/ui/icons/objectiveIcon_StarGem.png",
    "images/ui/icons/objectiveIcon_tied.png",
    "images/ui/icons/objectiveIcon_Moss.png",
    "images/ui/icons/objectiveIcon_Moss.png",
    "images/ui/icons/objectiveIcon_Relic.png",
};

// Target-bar icon by target code.
inline constexpr const char* gInGameTargetSpriteFrameNames[kTargetCodeCount] = {
    "",
    "images/game/PrimaryGems_1.png",
    "images/game/PrimaryGems_2.png",
    "images/game/PrimaryGems_3.png",
    "images/game/PrimaryGems_4.png",
    "images/game/PrimaryGems_5.png",
    "images/game/PrimaryGems_6.png",
    "images/game/PrimaryGems_7.png",
    "images/ui/icons/objectiveIcon_ClearGems.png",
    "images/game/SkyGem_1.png",
    "images/game/SkyGems_2.png",
    "images/game/SkyGems_3.png",
    "images/game/SkyGems_4.png",
    "images/game/SkyGems_5.png",
    "images/game/SkyGems_6.png",
    "images/game/SkyGems_7.png",
    "images/ui/icons/objectiveIcon_ClearSkyGems.png",
    "images/ui/icons/objectiveIcon_Crystal.png",
    "images/ui/icons/objectiveIcon_Wall.png",
    "images/ui/icons/objectiveIcon_alchemy.png",
    "images/ui/icons/objectiveIcon_Butterfly.png",
    "images/ui/icons/objectiveIcon_Rock.png",
    "images/ui/icons/objectiveIcon_FlameGem.png",
    "images/ui/icons/objectiveIcon_StarGem.png",
    "images/ui/icons/objectiveIcon_tied.png",
    "images/ui/icons/objectiveIcon_Moss.png",
    "images/ui/icons/objectiveIcon_Moss.png",
    "images/ui/icons/objectiveIcon_Relic.png",
};
