// LevelDraft: one level as the level pack stores it, while a designer edits it.
//
// The draft holds the entry's values exactly as the file gives them (the 9 x 11 cell and map
// numbers, the block records, moves, both target slots, star scores, the colour mask and the
// butterflies flag), so a level opened and saved unchanged is written back as it was, and the
// loader (Level::init) judges the draft the way the game judges the file. The cell accessors
// read and write one field of a cell's packed value (kind, layer, piece, parameter) or map
// value (block number, belt tile) and leave the others alone.
//
// toText() writes the entry in the pack's layout (tools/levelgen's write_pack): one key a
// line, the grids a row a line, the later ideas' objects with their keys in order, so a pack
// written by the generator keeps its bytes when a level is read and written again. A one-level file
// is a pack holding that one entry.
#pragma once

#include <rapidjson/fwd.h>

#include <optional>
#include <string>
#include <vector>

#include "game/level/CellInfo.h"
#include "game/level/LevelNote.h"

struct LevelDraft {
    static constexpr int kRows = 9;
    static constexpr int kCols = 11;

    struct Target {
        int code = 0;
        int count = 0;
        friend bool operator==(const Target&, const Target&) = default;
    };

    int height = 9;
    int width = 9;
    int cells[kRows][kCols] = {};
    int map[kRows][kCols] = {};
    std::vector<BlockInfo> blocks;  // in file order
    int moveCount = 20;
    Target targets[2];
    int scores[3] = {1000, 2000, 3000};
    int colorMask = 0b1111;  // four colours
    bool generateButterflies = false;

    // "relics": the columns whose topmost source drops new relics, and how many may be on
    // the board at once. Each part is written only when the entry has it.
    struct Relics {
        bool present = false;
        bool hasColumns = false;
        std::vector<int> columns;
        bool hasAtOnce = false;
        int atOnce = 1;
        friend bool operator==(const Relics&, const Relics&) = default;
    };
    // "countdown": the number a new countdown gem shows, and `perTurn` new ones `every` turns.
    struct Countdown {
        bool present = false;
        int start = 10;
        bool hasPerTurn = false;
        int perTurn = 1;
        bool hasEvery = false;
        int every = 1;
        friend bool operator==(const Countdown&, const Countdown&) = default;
    };
    Relics relics;
    Countdown countdown;

    friend bool operator==(const LevelDraft&, const LevelDraft&) = default;

    // ---- one field of a cell (positions outside the grid read 0 and ignore writes) ----
    // Cell kind: 0 playable, 1 open hole, 2 closed hole, 3 butterfly spawn, 4 exit (5-9 read
    // as playable by the game and are kept).
    int kind(int row, int col) const;
    void setKind(int row, int col, int kind);
    bool isHole(int row, int col) const { return kind(row, col) == 1 || kind(row, col) == 2; }
    int layer(int row, int col) const;  // 0 none, 1-3 crystals, 4-6 walls, 7 pocket
    void setLayer(int row, int col, int layer);
    int piece(int row, int col) const;  // the piece code (CellInfo.h)
    void setPiece(int row, int col, int piece);
    int extra(int row, int col) const;  // the piece's parameter (a blackhole's counters)
    void setExtra(int row, int col, int extra);
    int block(int row, int col) const;  // block number, 0 none
    void setBlock(int row, int col, int block);
    ConveyerType belt(int row, int col) const;
    void setBelt(int row, int col, ConveyerType belt);
    static bool contains(int row, int col) {
        return row >= 0 && row < kRows && col >= 0 && col < kCols;
    }
    bool inUse(int row, int col) const {
        return row >= 0 && row < height && col >= 0 && col < width;
    }

    // The block record of `number`, or null.
    const BlockInfo* blockRecord(int number) const;

    // ---- the pack's format ----
    // The entry as a JSON object, for the loader's checks.
    void toJson(rapidjson::Value& out,
                rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& a) const;
    // The entry in the pack's layout, every line indented by two spaces, no line break at
    // the end ("  {\n    \"Height\": 9, ...\n  }").
    std::string toText() const;
    // A one-level file: {"levels": [ the entry ]} and a final line break.
    std::string toFileText() const;
    // The draft of a pack entry, judged by the loader first (Level::init as level `number`
    // of `source`, its findings appended to `notes`); none when the loader cannot read it
    // (a key missing or of another shape). An entry refused only for a value (too few
    // colours, too many moves) is read, its refusal among the notes.
    static std::optional<LevelDraft> read(const rapidjson::Value& entry, const std::string& source,
                                          int number, std::vector<LevelNote>* notes);
};
