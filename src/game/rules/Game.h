// Game: one play of a level on the rules alone, a plain value.
//
// It holds the board's cells with their layers, the pieces, the groups waiting to explode,
// the level's targets, moves and score, the turn state, the random sequence and the clock
// (Clock.h), and plays the level's rules over them: swaps and matches (Matching.cpp),
// explosions and their spread (Explosions.cpp), gravity and refill (Falling.cpp), the turn
// cycle with its end, world step and butterflies (TurnCycle.cpp), hints and reshuffles
// (Shuffle.cpp), bonus time and boosters (BonusTime.cpp). It knows no node, texture, sound,
// file or wall clock: the drawn board shows what it decided, the bot plays it headless, the
// editor estimates on it, and two copies share nothing (copy one to fork a play).
//
// Time runs in frames of 1/60 s. `step()` runs one frame; `advance()` runs one frame and
// then jumps over the frames in which nothing can happen (everything waits for an
// animation, a delay counts down), so a play costs what happens in it, not how long it
// lasts. Commands (`swap`, `useBooster`, `hold` ...) act at the start of the next frame, as
// a player's touch does. What happened is recorded as events when asked (Events.h).
//
// Pieces are ids into a table, cells too (a block carries its cells elsewhere); a piece
// that dies goes back to a pool of its type and its id serves a later piece of that type,
// and groups still holding the old id then see the new piece, as the screen's pooled
// pieces always did.
#pragma once

#include <cstdint>
#include <vector>

#include "game/foundation/CandyKind.h"
#include "game/foundation/Direction.h"
#include "game/foundation/Enums.h"
#include "game/foundation/IntVec2.h"
#include "game/foundation/Random.h"
#include "game/rules/Clock.h"
#include "game/rules/Events.h"
#include "game/rules/FallPath.h"
#include "game/rules/MatchShape.h"
#include "game/rules/Setup.h"
#include "game/rules/Targets.h"

namespace rules {

inline constexpr int kNone = -1;
inline constexpr int kCellCount = kMaxRows * kMaxCols;

// The turn cycle's state.
enum class TurnState : std::uint8_t {
    None = 0,
    Start = 1,         // the level starts: the first drop comes next
    Explode = 2,       // an explode pass is next (queued groups explode first)
    Drop = 3,          // a drop pass is next
    AwaitingSwap = 4,  // settled: waiting for the player
    Won = 5,           // won: bonus time, then the end
};

// One piece: a gem, a special, an obstacle, or a fixed piece of a cell's stack.
struct Piece {
    CandyKind kind;
    int cell = kNone;  // the cell it belongs to (kNone: none)
    bool inUse = false;
    bool newlyConverted = false;  // made by this cascade (survives the first hit); a claim
    bool dying = false;
    bool moving = false;
    int urgency = 0;  // a butterfly: 0 far from the exit, 1 just below it, 2 on it
    int swallowTurns = 1, restTurns = 1, counter = 1;  // a blackhole's phases
    int goldHits = 0;
    FallPath path;  // a planned fall, until it starts
    bool hasPath = false;
    Track track;        // the piece's own animations
    Track layoutTrack;  // its layout's animations (layout pieces)
    int animation = 0;  // the layout animation playing now (a newer one cancels older)
};

struct Cell {
    int row = -1, col = -1;
    bool blank = true, open = true;
    bool butterflySpawn = false, butterflyExit = false;
    bool source = false;     // an active source now
    bool hasSource = false;  // a source cell of the level
    int block = 0;
    bool pocketCell = false;
    int layers[3] = {kNone, kNone, kNone};  // fixed pieces, bottom first
    int layerCount = 0;
    ConveyerType conveyer = ConveyerType::None;
    pro::IntVec2 conveyerNext = pro::IntVec2::MINUS_ONE;
    int up = kNone, left = kNone, down = kNone, right = kNone, upLeft = kNone, upRight = kNone;
    int saved = kNone;  // gravity's scratch: the piece planned here

    int top() const { return layerCount ? layers[layerCount - 1] : kNone; }
    int bottom() const { return layerCount ? layers[0] : kNone; }
};

// Pieces that explode together: a match, a special's area, a booster's target, a catch.
struct Group {
    float delay = 0.0f;  // seconds left
    bool fromSwap = false;
    ExplosionReason reason = ExplosionReason::Match;
    MatchShape shape = MatchShape::None;
    std::vector<int> pieces;  // kNone where a piece was converted meanwhile
    std::vector<int> cells;   // cells hit as areas
    bool allLayers = false;
    int blackhole = kNone;  // a catch: the blackhole that rests after it
    bool inUse = false;
};

struct Block {
    int number = 0, next = 0;
    BlockType type = BlockType::Manual;
    bool allBlank = false;
    std::vector<int> cells;  // row by row from the top; a blackhole's own cell first
    int arrivalNumber = 0, arrivalNext = 0;  // what it becomes when its move ends
    Track track;
};

struct PlayState {
    bool ended = false;
    bool paused = false;
    bool bonusTime = false;
};

struct TurnCounters {
    TurnState state = TurnState::None;
    int count = 0;
    int idlePasses = 0;
    bool firstDone = false, freeTurn = false, freeMove = false, startDone = false;
    bool idle = false, shaking = false;
    int fruitlessShuffles = 0;
    bool skipFirstWorldStep = true;
    int cascade = 0;
    int score = 0;
    int settleExplosions = 0;
    static constexpr int kMaxSettleExplosions = 200;
    static constexpr int kMaxFruitlessShuffles = 12;
};

// The level's part of a play: what is left to collect, moves, score, colours.
struct LevelState {
    Target targets[2];
    int targetCount = 0;
    int moves = 0;
    int score = 0;
    bool failed = false;
    bool butterflyEscaped = false;
    bool forceSuccess = false;
    std::vector<CandyColor> colours;  // of new pieces now (all seven in bonus time)

    bool won() const { return forceSuccess || allTargetsMet(targets, targetCount); }
};

// Why a level is lost.
enum class FailReason : std::uint8_t {
    NoMoves = 0,           // the moves ran out
    ButterflyEscaped = 1,  // a butterfly flew off the top
    NeverSettles = 2,      // the board cleared on and on (a fault of the level)
    NoSwapEver = 3,        // reshuffle after reshuffle left no swap
    NothingToShuffle = 4,  // no piece could be shuffled
};

// A swap the board offers: the piece in `cell` towards `dir`, and the board's judgement of
// it (-1 not a move, 0 no match, 10 two specials, else the larger match).
struct SwapOption {
    pro::IntVec2 cell;
    Direction dir = Direction::None;
    int judgement = 0;
};

class Game {
public:
    static constexpr float kHintDelay = 3.0f;

    Game() = default;
    // A play of `setup` with the rules' sequence seeded by `seed`: the board is filled (its
    // random colours drawn) and the turn cycle stands at its start.
    Game(const Setup& setup, const Timings& timings, long seed);
    // The same, drawing from a copy of `random` as it stands (the drawn board hands over the
    // game's sequence just before its own first draw, so both draw the same colours).
    // `record` turns the events on from the start, so the first fill is recorded too.
    Game(const Setup& setup, const Timings& timings, const pro::Random& random,
         bool record = false);

    // ---- time ----
    // Runs one frame.
    void step();
    // Runs one frame, then skips the frames after it in which nothing happens (none while
    // the player may act, or while the play is held or over); returns how many frames
    // passed (at least one).
    std::int64_t advance();
    // Frames run since the start.
    std::int64_t frame() const { return _frame; }

    // ---- commands (they act at the start of the next frame) ----
    // The player's swap of the piece in `cell` towards `dir`: true when the board took it
    // (a match, a pair of specials, or a swap that matches nothing and bumps back).
    bool swap(pro::IntVec2 cell, Direction dir);
    // A cloud the player dropped onto a parking place (block `number` onto block `other`,
    // as the screen found it under the finger): the two exchange places with their cells
    // and pieces, and the turn goes on without costing a move. False when either is not a
    // block the player may move or the board does not wait for the player.
    bool exchangeBlocks(int number, int other);
    // Boosters, as the screen fires them once its selection is complete: `first` and
    // `second` name the chosen cells (unused ones are ignored). False when the booster
    // cannot be used now or a chosen cell holds no fitting piece.
    bool canUseBooster() const;
    bool useBooster(BoosterType type, pro::IntVec2 first, pro::IntVec2 second);
    void setBoosterMode(bool on) { _boosterMode = on; }
    // Whether the hint shows by itself after the player waits (the player's setting).
    void setAutomaticHints(bool on) { _hintAutomatic = on; }
    void hold() { _play.paused = true; }
    void release() { _play.paused = false; }
    // Ends the level (lost or given up).
    void end() {
        _play.ended = true;
        _play.paused = false;
    }
    // Moves bought after the moves ran out: play goes on.
    void addMoves(int n);
    // Takes up to `n` of the moves left (a developer's shortcut; tests start a level short of
    // moves with it).
    void takeMoves(int n);
    // Counts the level as won at the next check, with at least `atLeast` points (a
    // developer's shortcut).
    void forceWin(int atLeast = 0) {
        _level.forceSuccess = true;
        if (_level.score < atLeast)
            addScore(atLeast - _level.score);
    }

    // ---- queries ----
    const PlayState& playState() const { return _play; }
    TurnState turnState() const { return _turn.state; }
    bool isAwaitingSwap() const { return _turn.state == TurnState::AwaitingSwap && _turn.idle; }
    // The board takes a swap now: settled, not held, not over, nothing moving.
    bool takesSwap() const;
    // Nothing moves, dies, shuffles or waits to explode.
    bool isAtRest() const;
    int idlePasses() const { return _turn.idlePasses; }
    // Groups waiting to explode, and whether anything moves (falls, rides, climbs).
    int waitingGroups() const { return static_cast<int>(_pending.size()); }
    bool isMoving() const { return _busy > 0; }
    int turnsCounted() const { return _turn.count; }
    bool inBoosterMode() const { return _boosterMode; }
    const LevelState& level() const { return _level; }
    bool isWon() const { return _level.won(); }
    FailReason failReason() const { return _failReason; }
    int stars() const { return starsFor(_level.score, _setup.scores); }
    int rows() const { return _setup.rows; }
    int cols() const { return _setup.cols; }
    // The piece in a cell (kNone for none) and the pieces' table.
    int pieceAt(pro::IntVec2 cell) const;
    const Piece& piece(int id) const { return _pieces[static_cast<size_t>(id)]; }
    // The cell at a position now (kNone while a block carries it) and the cells' table.
    int cellAt(pro::IntVec2 pos) const;
    const Cell& cell(int id) const { return _cells[static_cast<size_t>(id)]; }
    // Every swap the board offers, best first (the board's own ranking, ties included).
    void rankedSwaps(std::vector<SwapOption>& out);
    // The current hint: its pieces' cells, the moving piece first (empty: none).
    std::vector<pro::IntVec2> hintCells() const;
    const pro::Random& random() const { return _random; }
    const Setup& setup() const { return _setup; }

    // ---- events ----
    void recordEvents(bool on) { _recording = on; }
    const std::vector<Event>& events() const { return _events; }
    void clearEvents() { _events.clear(); }

private:
    // ---- Game.cpp: construction, pieces, cells, the clock ----
    void buildCells();
    void buildBlocks();
    void resetNeighbours();
    void fill();
    int spawn(CandyKind kind, int extraValue);
    void returnToPool(int id);
    int placeNew(int row, int col, CandyKind kind, int extraValue);
    int getCell(int row, int col) const;
    int getPiece(int row, int col) const;
    int pieceOfCell(int cellId) const;
    bool inside(int row, int col) const {
        return row >= 0 && row < _setup.rows && col >= 0 && col < _setup.cols;
    }
    Piece& p(int id) { return _pieces[static_cast<size_t>(id)]; }
    const Piece& p(int id) const { return _pieces[static_cast<size_t>(id)]; }
    Cell& c(int id) { return _cells[static_cast<size_t>(id)]; }
    const Cell& c(int id) const { return _cells[static_cast<size_t>(id)]; }
    int newGroup();
    Group& g(int id) { return _groups[static_cast<size_t>(id)]; }
    void deleteGroup(int id);
    bool isDirty(int piece) const;
    void emit(Event e);
    bool recording() const { return _recording; }

    // The clock: tracks are named by a kind and an id (trackOf).
    enum TrackKind : std::int8_t {
        PieceTrack,
        LayoutTrack,
        BoardTrack,
        BlockTrack,
        NoticeTrack,
        OneShotTrack
    };
    Track* trackOf(int kind, int id);
    bool isLive(const Track& t) const;
    // Starts an animation of `seconds` on a track; the frame it ends in.
    std::int64_t animate(int trackKind, int trackId, double seconds);
    // Starts an animation of `seconds` that does `kind` when it ends.
    void schedule(int trackKind, int trackId, double seconds, TimerKind kind, int piece = kNone,
                  int a = 0, int b = 0, int c = 0);
    // A layout animation of `frames` with an end (or none: -1 plays a loop) on a piece.
    void playAnimation(int piece, int frames, TimerKind kind, int a = 0);
    // Stops every animation of a track (its timers never fire).
    void stopAll(int trackKind, int trackId);
    bool timerLive(const Timer& t);
    void fire(const Timer& t);
    void beginFrame();
    // What the turn cycle's step does in a frame with nothing else happening.
    enum class Quiet : std::uint8_t { Acts, Waits, Delays, BonusTimer, HintTimer };
    Quiet quietStep() const;
    std::int64_t skippableFrames() const;
    void skip(std::int64_t frames);
    std::int64_t nextTimerFrame() const;

    // ---- pieces' answers ----
    static bool isFixed(CandyType t);
    static bool isExplodable(CandyType t);
    static bool isMovable(CandyType t);
    static bool isExplodableByNeighbour(CandyType t);
    static bool isEffectiveToNeighbours(CandyType t);
    static bool isConveyable(CandyType t);
    static bool isGoldBlockable(CandyType t);
    static bool isOnlyBySpecials(CandyType t);
    static bool isLayout(CandyType t);

    // ---- Explosions.cpp ----
    int explodeCandies();
    int explodeGroup(int groupId);
    int explodeByFunction(int piece, ExplosionReason reason, ConvertTo convertTo, int source,
                          int score);
    void explodeOne(int piece, ExplosionReason reason, int score, ConvertTo convertTo, int source,
                    bool hitCellAsSelf);
    int convert(int piece, ConvertTo convertTo, int value);
    int explodeSpecialPair(int groupId, int groupScore);
    int explodeBeams(int five, int partner, ExplosionReason reason, int groupId, int score,
                     ConvertTo convertTo);
    // A piece's own hit (CandySprite::explode and its kinds); true when it counted.
    bool hitPiece(int piece, ExplosionReason reason, int score, int by);
    void killPiece(int piece, bool silent, int score, int by);
    void deathEnds(int piece, int score);
    // Cells passing hits on.
    void cellHitByPiece(int cellId, ExplosionReason r);
    void cellHitAsArea(int cellId, bool all);
    void goldHit(int cellId);
    void neighbourHit(int cellId);
    void hitNeighbours(int cellId);
    bool hitFixed(int cellId, int fixed, ExplosionReason reason);
    void addScore(int points);
    void acquire(CandyKind kind);

    // ---- Matching.cpp: matches, swaps, areas ----
    int canBeBroken(pro::IntVec2 pos, Group* group, bool reserve, int* hint);
    int canBeBroken(int row, int col);
    bool neighbourPos(pro::IntVec2 pos, Direction dir, pro::IntVec2* out) const;
    int canSwap(pro::IntVec2 pos, Direction dir, int* partner, bool queueGroups, bool pocketMoves,
                int* hint, int* target);
    void swapPieces(int a, int b);
    void swapPieceToCell(int a, int cellId);
    void queueMatchGroups();
    void clearReserved();
    int judgeSwaps(int* values);
    int addAliveAt(int row, int col, std::vector<int>& list);
    void aliveAtRow(int row, int col, std::vector<int>& list, bool centre);
    void aliveAtCol(int row, int col, std::vector<int>& list, bool centre);
    void aliveAtFlame(int row, int col, std::vector<int>& list, bool centre);
    void aliveAtBigFlame(int r1, int c1, int r2, int c2, std::vector<int>& list);
    template <class Pred>
    void alive(Pred pred, std::vector<int>& list) const;
    void cellsAtRow(int row, int col, std::vector<int>& list, bool centre);
    void cellsAtCol(int row, int col, std::vector<int>& list, bool centre);
    void cellsAtFlame(int row, int col, std::vector<int>& list, bool centre);
    void cellsOfPieces(const std::vector<int>& pieces, std::vector<int>& cells);
    void addCellAt(int row, int col, std::vector<int>& list);

    // ---- Falling.cpp ----
    void resetSources();
    bool drop();
    void endMove(int piece, int cellId);
    void startMove(int piece);
    int pieceAbove(int piece, bool& atTop);

    // ---- TurnCycle.cpp ----
    void update(float dt);
    int checkEnd();
    void newTurn();
    bool worldStep();
    bool butterfliesClimb();
    void fail(FailReason why);

    // ---- Shuffle.cpp ----
    int findHint();
    void showHint();
    void clearHint(bool forget);
    void shake(bool byBooster);
    void shuffleOut(bool byBooster);
    void shuffleSwap(bool byBooster);
    int shuffleable(std::vector<int>& list) const;
    void sortByRow(std::vector<int>& list) const;

    // ---- BonusTime.cpp ----
    void startBonusTime();
    void endBonusTime();
    void updateBonusTime(float dt);
    void stepBonusTime(float dt);
    void boosterTurnGoesOn();

    Setup _setup;
    Timings _timings;
    pro::Random _random;
    std::vector<Piece> _pieces;
    std::vector<int> _pool[kCandyTypeCount];  // dead pieces by type, last in first out
    Cell _cells[kCellCount];
    int _grid[kMaxRows][kMaxCols];       // the cell at each position
    int _pieceGrid[kMaxRows][kMaxCols];  // the movable piece of each position
    std::vector<Block> _blocks;
    std::vector<Group> _groups;
    std::vector<int> _pending;  // groups waiting to explode, in order
    LevelState _level;
    PlayState _play;
    TurnCounters _turn;
    float _hintTimer = 0.0f;
    bool _hintShown = false;
    bool _hintAutomatic = true;
    std::vector<int> _hint;  // the hint's pieces, the moving piece first
    bool _bonusConvertedLast = false;
    int _busy = 0;
    int _dying = 0;
    bool _boosterMode = false;
    // The swap in progress (between the touch and the end of its animation).
    int _selected = kNone;
    int _partner = kNone;
    FailReason _failReason = FailReason::NoMoves;

    // The clock.
    std::int64_t _frame = 0;
    Phase _phase = Phase::Turn;
    bool _frameOpen = false;  // a command began the next frame
    std::uint32_t _seq = 0;
    std::uint32_t _order = 0;
    std::uint32_t _firingSeq = 0;  // the track whose timer fires now
    std::vector<Timer> _timers;    // a heap, soonest on top
    std::vector<Track> _oneShots;  // tracks of effects made for one animation (beams, copies)
    Track _boardTrack;
    Track _noticeTrack;  // the screen's notices (its effects' node: animated from the start)
    bool _lastCountdownIdle = false;  // the last frame counted delays down and exploded nothing

    bool _recording = false;
    std::vector<Event> _events;
};

// Appends every live piece for which pred(id) holds, row by row.
template <class Pred>
void Game::alive(Pred pred, std::vector<int>& list) const {
    for (int i = 0; i < _setup.rows; ++i)
        for (int j = 0; j < _setup.cols; ++j) {
            const int q = _pieceGrid[i][j];
            if (q != kNone && !p(q).dying && pred(q))
                list.push_back(q);
        }
}

}  // namespace rules
