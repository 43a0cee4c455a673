// CellInfo and BlockInfo: one grid position and one multi-cell block as a level pack
// describes them, plus what the level derives for the board from the whole grid.
//
// A cell value v of the pack packs four fields in its decimal digits: the units are the
// cell kind (0, 5-9 playable, 1 open hole, 2 closed hole, 3 butterfly spawn, 4 butterfly
// exit; 5 is also a relic exit when it lies on the bottom row of a level with relics),
// tens and hundreds the layer laid on it (1-3 crystals, 4-6 walls, 7 pocket, 8 moss),
// thousands and ten-thousands the piece placed at start (pieceCode, table below) and the
// rest a parameter for that piece (a blackhole's counters, a countdown gem's number). A map
// value m is block number x 100 + conveyer type.
#pragma once

#include "game/foundation/CandyKind.h"
#include "game/foundation/Conveyer.h"
#include "game/foundation/IntVec2.h"

struct CellInfo {
    int row = -1;
    int col = -1;
    bool isBlank = true;  // a hole
    bool isOpen = true;   // a hole pieces fall through; cleared above spawners
    bool isButterflySpawn = false;
    bool isButterflyExit = false;
    bool isRelicExit = false;  // relics leave the board here (bottom row, relic levels only)
    int layerCode = 0;   // fixed piece at start: 1-3 Crystal1-3, 4-6 Wall1-3, 7 Pocket, 8 moss
    int pieceCode = 0;   // movable piece at start (gPieceCodeRanges)
    int extraValue = 0;  // parameter handed to that piece
    int countdown = 0;   // a countdown gem's number at start (derived); 0 for other pieces
    int blockNumber = 0;
    ConveyerType conveyer = ConveyerType::None;
    int blockOutline = 0;       // Direction mask: sides on the block's outline
    int boardOutline = 0;       // Direction mask: sides on the board surface's outline
    int blockInnerOutline = 0;  // Direction mask: sides not facing the block's own cells
    bool isSource = false;      // new pieces enter the board here
    pro::IntVec2 conveyerNext = pro::IntVec2::MINUS_ONE;
    pro::IntVec2 conveyerPrev = pro::IntVec2::MINUS_ONE;

    pro::IntVec2 pos() const { return {row, col}; }
    bool isPocketCell() const { return layerCode == kLayerPocket; }
    bool hasMoss() const { return !isBlank && layerCode == kLayerMoss; }

    // Decodes a cell value and a map value (both >= 0) for position (r, c); the derived
    // fields start cleared.
    void setValues(int r, int c, int cellValue, int mapValue);

    static constexpr int kLayerPocket = 7;
    static constexpr int kLayerMoss = 8;
    static constexpr int kKindRelicExit = 5;  // a relic exit's cell kind (the units digit)
    static constexpr int kPieceNone = 99;     // the cell starts empty
};

// A block record of the pack: its number (as the map values name it) and "next"
// (0: the player drags it; > 0: it moves by itself towards block `next`).
struct BlockInfo {
    int number = 0;
    int next = 0;

    friend bool operator==(const BlockInfo&, const BlockInfo&) = default;
};

// What a piece code places at start. A colour mode of Random takes the colour the
// initial fill chooses; FromCode takes colour (code - first + 1).
enum class PieceCodeColor { None, Random, FromCode };
struct PieceCodeRange {
    int first, last;
    CandyType type;
    PieceCodeColor color;
};
inline constexpr PieceCodeRange gPieceCodeRanges[] = {
    {0, 0, CandyType::PrimaryGem, PieceCodeColor::Random},
    {1, 7, CandyType::PrimaryGem, PieceCodeColor::FromCode},
    {8, 8, CandyType::SkyGem, PieceCodeColor::Random},
    {9, 15, CandyType::SkyGem, PieceCodeColor::FromCode},
    {16, 16, CandyType::FlameGem, PieceCodeColor::Random},
    {17, 23, CandyType::FlameGem, PieceCodeColor::FromCode},
    {24, 24, CandyType::StarGem, PieceCodeColor::Random},
    {25, 31, CandyType::StarGem, PieceCodeColor::FromCode},
    {32, 32, CandyType::Butterfly, PieceCodeColor::Random},
    {33, 39, CandyType::Butterfly, PieceCodeColor::FromCode},
    {40, 40, CandyType::TiedGem, PieceCodeColor::Random},
    {41, 47, CandyType::TiedGem, PieceCodeColor::FromCode},
    {50, 50, CandyType::Hypercube, PieceCodeColor::None},
    {51, 51, CandyType::Darksphere, PieceCodeColor::None},
    {52, 52, CandyType::Rock1, PieceCodeColor::None},
    {53, 53, CandyType::Rock2, PieceCodeColor::None},
    {54, 54, CandyType::Rock3, PieceCodeColor::None},
    {55, 55, CandyType::Rock4, PieceCodeColor::None},
    {56, 56, CandyType::Rock5, PieceCodeColor::None},
    {57, 57, CandyType::Blackhole, PieceCodeColor::None},
    {58, 59, CandyType::PrimaryGem, PieceCodeColor::Random},
    {60, 60, CandyType::Relic, PieceCodeColor::None},
    {61, 61, CandyType::PrimaryGem, PieceCodeColor::Random},    // a countdown gem
    {62, 68, CandyType::PrimaryGem, PieceCodeColor::FromCode},  // a countdown gem
};
inline constexpr int kPieceCodeBlackhole = 57;
inline constexpr int kPieceCodeRelic = 60;
inline constexpr int kPieceCodeCountdown = 61;  // random colour; 62 to 68 colours 1 to 7

// Whether piece code `code` places a countdown gem: a plain gem that carries a number.
constexpr bool isCountdownCode(int code) {
    return code >= kPieceCodeCountdown && code <= kPieceCodeCountdown + 7;
}

// The kind piece code `code` places, with `randomColor` where the code leaves the colour
// open; the empty kind for codes that place nothing (48, 49, 69 to 99).
constexpr CandyKind pieceKindOfCode(int code, CandyColor randomColor) {
    for (const PieceCodeRange& r : gPieceCodeRanges) {
        if (code < r.first || code > r.last)
            continue;
        CandyColor c = CandyColor::None;
        if (r.color == PieceCodeColor::Random)
            c = randomColor;
        if (r.color == PieceCodeColor::FromCode)
            c = static_cast<CandyColor>(code - r.first + 1);
        return CandyKind{r.type, c, 0};
    }
    return CandyKind{};
}

// The fixed piece a layer code lays at start; None for 0 and 8 to 99 (moss, code 8, is
// laid by the rules of moss, not as a fixed piece).
constexpr CandyType layerTypeOfCode(int layerCode) {
    return (layerCode >= 1 && layerCode <= CellInfo::kLayerPocket)
               ? static_cast<CandyType>(toInt(CandyType::Crystal1) + layerCode - 1)
               : CandyType::None;
}
