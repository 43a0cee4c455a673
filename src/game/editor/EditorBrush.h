// EditorBrush: what painting one cell does in the level editor.
//
// A brush sets one part of a cell and leaves the rest: the cell's kind (playable, a hole
// gems fall through, a closed hole, a butterfly spawn or exit), its start piece (a gem or
// special of a colour or of a random one, rocks, a blackhole with its counters, nothing),
// its layer (crystals, walls, a pocket), its belt or its block; Erase makes a plain cell. A
// piece or layer painted on a hole makes the cell playable; a hole clears what lay on the
// cell but keeps its block (a block of holes is a cloud's parking place). Belts follow the
// stroke (EditorDocument) and blocks take the number of the block the stroke starts on, or
// a new one.
#pragma once

#include "game/editor/LevelDraft.h"

struct EditorBrush {
    enum class Kind {
        Cell,            // a playable cell
        OpenHole,        // no cell; gems fall through
        ClosedHole,      // no cell; nothing passes
        ButterflySpawn,  // butterflies hatch here
        ButterflyExit,   // butterflies escape here
        RelicExit,       // relics leave the board here (bottom row of a level with relics)
        Piece,           // `value`: the piece code; `extra`: its parameter (a blackhole's
                         // counters, a countdown gem's number)
        Layer,           // `value`: 1-3 crystals, 4-6 walls, 7 pocket, 8 moss; 0 takes it away
        Belt,            // a belt along the stroke
        NoBelt,          // takes the belt away
        Block,           // joins the stroke's cells into one block
        NoBlock,         // takes the cells out of their block
        Erase,           // a plain cell: a random gem, nothing on it, no belt, no block
    };

    Kind kind = Kind::Cell;
    int value = 0;
    int extra = 0;

    friend bool operator==(const EditorBrush&, const EditorBrush&) = default;

    // Paints one cell of `draft` (belts and blocks need the stroke: EditorDocument).
    void paint(LevelDraft& draft, int row, int col) const;

    static constexpr int kPieceRandomGem = 0;
    static constexpr int kPieceNothing = CellInfo::kPieceNone;
    static constexpr int kPieceBlackhole = kPieceCodeBlackhole;
    // A blackhole's parameter hTU: open h turns, rest T turns, start resting when U < T.
    static constexpr int kBlackholeDefault = 320;
    // Whether a piece code takes its parameter from the brush (a blackhole, a countdown gem).
    static constexpr bool takesExtra(int piece) {
        return piece == kPieceBlackhole || isCountdownCode(piece);
    }
};
