// Level: one level of the pack, from its definition to the state of a play.
//
// The level manager builds a Level per start (`init` from the pack's entry), which
// copies the entry into fixed tables (a 9 x 11 grid of CellInfo, the block records, two
// target slots, three star thresholds, the colour set) and derives what the board needs
// (`initConstruct`: spawner cells, the three outline masks, conveyer belts closed into
// rings; then the relic exits and columns and the countdown gems' numbers, LevelIdeas.h).
// The board reads the definition and never writes it back.
//
// The play state (moves left, score, target progress, colours of new pieces) changes
// while the level runs: the score, moves and targets follow what the rules decided
// (`follow`, from the board) and are reported through three listeners that the in-level
// scene sets after every reset(). A listener is called only when set.
//
// Files: Level.cpp loading, LevelConstruct.cpp derivations, LevelPlay.cpp play state.
#pragma once

#include <rapidjson/fwd.h>

#include <functional>
#include <string>
#include <vector>

#include "game/foundation/CandyKind.h"
#include "game/foundation/IntVec2.h"
#include "game/foundation/List.h"
#include "game/level/CellInfo.h"
#include "game/level/LevelIdeas.h"
#include "game/level/LevelNote.h"
#include "game/rules/Targets.h"

// One target slot of a level in play (game/rules/Targets.h).
using LevelTarget = rules::Target;

class Level {
public:
    static constexpr int kMaxRows = 9;
    static constexpr int kMaxCols = 11;
    static constexpr int kMaxTargets = 2;
    static constexpr int kMaxColors = 7;
    // The most moves a level may give: all the moves box in the level's top bar can show.
    static constexpr int kMaxMoves = 9999;
    // Fewer colours cannot be played: one colour matches wherever it falls, so the board
    // never settles, and two leave almost no arrangement without a ready-made line.
    static constexpr int kMinColors = 3;

    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };
    using ConveyerPath = pro::List<pro::IntVec2>;
    using ConveyerPaths = pro::List<ConveyerPath>;

    // ---- definition (loaded, then derived) ----
    int number = 0;  // 1-based
    int rows = 0;
    int cols = 0;
    CellInfo cells[kMaxRows][kMaxCols];
    pro::List<BlockInfo> blocks;
    bool isMoveLimited = false;
    int moveCount = 0;
    int targetCount = 0;
    LevelTarget targets[kMaxTargets];  // as loaded: (code, count, count)
    int scores[3] = {0, 0, 0};         // one, two and three stars
    bool generateButterflies = false;
    float butterflyRate = 0.0f;  // butterflies made per turn, at least 1.0 once loaded
    bool hasGoldTarget = false;
    ConveyerPaths conveyerPaths;  // every ring, positions in travel order
    // Belt tiles with no neighbouring tile to pass to or take from: no conveyer in play.
    pro::List<pro::IntVec2> loneBeltTiles;
    RelicSource relics;       // where relics come in ("relics"), and the exits' switch
    CountdownRule countdown;  // how countdown gems start and appear ("countdown")

    // ---- play state ----
    LevelTarget workTargets[kMaxTargets];
    int remainMove = 0;
    int score = 0;
    bool isFailed = false;                   // lost before the moves ran out
    bool butterflyEscaped = false;           // ... because a butterfly flew off the top
    bool countdownRanOut = false;            // ... because a countdown gem reached zero
    bool forceSuccess = false;               // counts as won; cleared only by loading
    Point targetIconPositions[kMaxTargets];  // written by the target bar
    int generatedTotal = 0;                  // pieces spawned since the last reset
    int generatedByType[kCandyTypeCount] = {};
    int colorCount = 0;
    CandyColor colors[kMaxColors] = {};
    CandyColor colorBackup[kMaxColors] = {};
    int savedColorCount = 0;

    std::function<void(int targetIndex, int remaining)> onTargetChanged;
    std::function<void(int score)> onScoreChanged;
    std::function<void(int remain)> onRemainChanged;

    Level() = default;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // ---- loading (Level.cpp) ----
    // Reads level `number` from its pack entry, derives the board data and resets the
    // play. Returns false, with one log line naming `source`, the level and the key, when
    // the entry lacks a required key or has one of the wrong shape; values outside their
    // range are clamped with a log line. A "color" mask of fewer than kMinColors colours
    // refuses the level. Given `notes`, each finding is appended there instead of logged.
    bool init(int number, const rapidjson::Value& entry, const std::string& source = "levels.txt",
              std::vector<LevelNote>* notes = nullptr);
    // The colour set of `mask` (bit k enables colour k + 1, in ascending order), also as the
    // backup that bonus time restores. init() takes it from the entry; tests that want a
    // board with fewer colours than a level may have (no new pieces at all) set it after.
    void setColors(int mask);

    // ---- derivations (LevelConstruct.cpp) ----
    void initConstruct();
    // pos moved one step along a tile of type t; MINUS_ONE for a type outside 1 to 12.
    static pro::IntVec2 getNextCellPos(const pro::IntVec2& pos, ConveyerType t);
    static pro::IntVec2 getPrevCellPos(const pro::IntVec2& pos, ConveyerType t);
    // The same for a cell's own tile; MINUS_ONE for a hole.
    static pro::IntVec2 getNextCellPos(const CellInfo& c);
    static pro::IntVec2 getPrevCellPos(const CellInfo& c);
    // A new deep copy of conveyerPaths, owned by the caller.
    ConveyerPaths* getConveyerList() const;
    // Whether pos lies in the rows and columns in use.
    bool isInside(const pro::IntVec2& pos) const {
        return pos.row >= 0 && pos.row < rows && pos.col >= 0 && pos.col < cols;
    }
    CellInfo& cellAt(const pro::IntVec2& pos) { return cells[pos.row][pos.col]; }
    const CellInfo& cellAt(const pro::IntVec2& pos) const { return cells[pos.row][pos.col]; }

    // ---- targets (LevelPlay.cpp) ----
    // Slot of the first target that claims a dying piece of kind k, or -1.
    int reserveTarget(const CandyKind& k);
    bool isAllTargetsReserved() const;
    bool isSuccess() const;
    int getStar() const;  // 0 to 3 by score

    // ---- moves and score ----
    // The score, the moves left and what each target still needs, as the rules decided
    // them (the board's rules::Game): each value that changed is set and reported to its
    // listener. The level counts nothing itself.
    void follow(int newScore, int moves, const LevelTarget* decided);
    void reset();  // a fresh play; the listeners are emptied

    // ---- colours and new pieces ----
    CandyColor getRandomColor() const;
    // A colour of the set other than a and b (see LevelPlay.cpp for a set that has none).
    CandyColor generateNewColor(CandyColor a, CandyColor b) const;
    // The kind of a new piece for a spawner; the empty kind when the level has no colours.
    CandyKind generateNewCandy(bool unused, CandyColor a, CandyColor b);
    void onGenerateNewCandy(const CandyKind& k);
    void onInitCandySpawn(const CandyKind& k);
    void fillAllcolor();    // all seven colours (bonus time)
    void resetfillcolor();  // back to the loaded set
};
