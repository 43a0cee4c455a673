// Board: the node that shows and runs one level.
//
// The spine is a fixed 9 × 11 grid of Cells (owned) and of piece slots (`pieces`, the
// movable piece of each cell), the geometry that maps grid positions to board points
// (the board's origin is the grid's centre), and eleven drawing layers under `rootNode`
// (table in BoardLayer). initWithLevel lays out tiles, borders, belts, exit markers,
// fixed layers and cell effects, builds the blocks and fills the board.
//
// Board is one class whose methods are split over files by concern:
//   board/Board.cpp          construction, geometry, neighbours, placing pieces
//   board/BoardFill.cpp      the first fill
//   board/BoardGravity.cpp   gravity and refill (drop planning, sources, movement counts)
//   board/BoardBlocks.cpp    finding blocks, where a dragged block lands
//   board/BoardEffects.cpp   forwarding to the presentation (BoardEffects)
//   match/*.cpp              the match engine: swaps, explosions, the turn cycle, ...
//
// State is grouped by concern: `turn` (the turn cycle), `play` (ended, paused, bonus time),
// `bonus`, `hint`, `touch` and `drop` (gravity's plan); every board has its own, so two
// boards in one process share nothing. Counters the turn cycle waits on: `busyCount`
// (pieces moving along a path and other animations) and `dyingCount` (pieces playing their
// death). The board calls its screen through BoardScene and its presentation through
// BoardEffects; the match engine's own steps are private.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Scene.h"
#include "game/board/PlayState.h"
#include "game/foundation/CandyKind.h"
#include "game/foundation/Direction.h"
#include "game/foundation/Enums.h"
#include "game/foundation/IntVec2.h"
#include "game/foundation/List.h"
#include "game/match/CandyList.h"
#include "game/rules/Game.h"
#include "game/rules/Gravity.h"

class Block;
class BoardEffects;
class BoardScene;
class CandyPath;
class CandySource;
class CandySprite;
class Cell;
class Level;
class SpawnManager;

// z-orders of the drawing layers under the board's rootNode.
enum class BoardLayer : int {
    Tiles = 0,         // floor tiles; also the stencil of the piece clip
    CellBorders = 1,   // board outline and block outlines
    BlockBorders = 2,  // block edge images
    Conveyers = 3,     // conveyer belts
    Fixed = 4,         // fixed pieces: crystals, walls, gold, pockets
    CellEffects = 5,   // per-cell effect nodes
    Markers = 6,       // butterfly exits, the glove's selection
    Pieces = 7,        // holds the piece clip with the movable pieces
    Effects = 9,       // explosion and board effects
    Scores = 10,       // score labels
    Blocks = 11,       // blocks while they move
};

// The turn cycle's own state.
enum class TurnState : int {
    None = 0,          // before initWithLevel
    Start = 1,         // the level starts: startup boosters, then the first drop
    Explode = 2,       // an explode pass is next (queued groups explode first)
    Drop = 3,          // a drop pass is next
    AwaitingSwap = 4,  // settled: the board waits for the player
    Won = 5,           // the level is won: bonus time, then the end
};

struct Turn {
    TurnState state = TurnState::None;
    int count = 0;              // turns counted
    int idlePasses = 0;         // explode and drop passes in a row that changed nothing
    bool firstDone = false;     // the opening settle is over (it is not a turn)
    bool freeTurn = false;      // a booster's turn: not counted, no world step
    bool freeMove = false;      // a pocket move or a cloud drop: not counted
    bool startDone = false;     // this settle ran its world step
    bool idle = false;          // waiting for the player's swap
    bool shaking = false;       // a reshuffle plays
    int fruitlessShuffles = 0;  // automatic reshuffles in a row that left no swap
    bool skipFirstWorldStep = false;
    int cascade = 0;           // explosions in this turn's chain (raises the group score)
    int score = 0;             // points of this turn
    int settleExplosions = 0;  // explode passes that cleared something since the board waited
    // A settle that clears more often than this never ends (a colour set that matches
    // wherever it falls): the fault is logged and the level is lost.
    static constexpr int kMaxSettleExplosions = 200;
};

// The hint shown after the player waits; bonus time reuses the timer for its steps.
struct Hint {
    float timer = 0.0f;
    pro::List<CandySprite*> candies;  // the current hint, moving piece first
    bool shown = false;               // the hint pieces pulse now
    bool automatic = true;            // shown by itself after 3 idle seconds (a setting)
};

// Bonus time's phase: its steps alternate explosions and conversions.
struct BonusTimeStep {
    bool convertedLast = false;  // the last step converted (the next waits 0.8 s, else 0.3 s)
};

// The touch in progress and the pieces it concerns.
struct TouchState {
    engine::Vec2 start;  // in rootNode's coordinates
    pro::IntVec2 cell = pro::IntVec2::MINUS_ONE;
    long long time = 0;                   // Clock seconds when the touch began
    CandySprite* selected = nullptr;      // piece the touch started on
    CandySprite* partner = nullptr;       // piece at the swap target
    Cell* swapTarget = nullptr;           // target cell of the swap
    Block* block = nullptr;               // cloud under the touch, a pick-up candidate
    Block* draggedBlock = nullptr;        // cloud being carried
    engine::Node* gloveEffect = nullptr;  // the glove's selection mark
    bool listenerAdded = false;
};

class Board : public engine::Layer {
public:
    static constexpr int kMaxRows = 9;
    static constexpr int kMaxCols = 11;
    static constexpr float kCellPoints = 78.0f;
    static constexpr float kDesignHalfWidth = 360.0f;  // the board must fit the screen's width
    static constexpr int kLayerSlots = 12;             // indexed by z-order; 8 is unused
    // Automatic reshuffles in a row that leave no swap, after which the level is lost.
    static constexpr int kMaxFruitlessShuffles = 12;

    static Board* create();

    // ---- commands and queries: how the scene, the app and the bot talk to the board ----
    // Starts play afresh: not held, not over, no bonus time.
    void startPlay() {
        play = PlayState{};
        _rules.release();
    }
    // Holds play (a dialog, a tutorial, the failure sequence, the scene's pause): the board
    // ignores frames and touches until it is let go.
    void holdPlay() {
        play.paused = true;
        _rules.hold();
    }
    void releasePlay() {
        play.paused = false;
        _rules.release();
    }
    // Ends the level (lost, or given up), and lets play go so the end is seen.
    void endPlay() {
        play.ended = true;
        play.paused = false;
        _rules.end();
    }
    // The scene's booster selection is open: the turn cycle waits for the booster.
    void setBoosterMode(bool on) {
        boosterMode = on;
        _rules.setBoosterMode(on);
    }
    // Whether the hint shows by itself after the player waits (the player's setting).
    void setAutomaticHints(bool on) {
        hint.automatic = on;
        _rules.setAutomaticHints(on);
    }
    // Moves bought on the out-of-moves offer: the level plays on.
    void addMoves(int n);
    // Counts the level as won at the next check, or takes up to n of the moves left
    // (developer's shortcuts; tests start a level short of moves with the second).
    void forceWin(int atLeast = 0);
    void takeMoves(int n);
    // The rules' play of this level: it decides the score, the targets and the moves.
    const rules::Game& rulesGame() const { return _rules; }
    // The sprite showing the rules' piece `id` (null: none).
    CandySprite* spriteOf(int id) const;
    bool inBoosterMode() const { return boosterMode; }
    bool isHeld() const { return play.paused; }
    bool hasEnded() const { return play.ended; }
    bool inBonusTime() const { return play.bonusTime; }
    const PlayState& playState() const { return play; }
    // The turn has settled and waits for the player's swap (held or not).
    bool isAwaitingSwap() const { return turn.state == TurnState::AwaitingSwap && turn.idle; }
    // Nothing moves, dies, shuffles or waits to explode.
    bool isAtRest() const;
    // Explode and drop passes in a row that changed nothing.
    int idlePasses() const { return turn.idlePasses; }
    // A cell's centre in world coordinates; and the cell under a world point (false when
    // the point is off the board).
    engine::Vec2 cellToWorld(const pro::IntVec2& cell) const;
    bool worldToCell(const engine::Vec2& point, pro::IntVec2* cell) const;

    // ---- grid and geometry ----
    SpawnManager* spawnManager = nullptr;
    Level* level = nullptr;
    BoardScene* scene = nullptr;      // not owned; null plays without a screen
    BoardEffects* effects = nullptr;  // not owned; null runs without presentation
    engine::Node* rootNode = nullptr;
    engine::Node* layers[kLayerSlots] = {};
    engine::Node* pieceClip = nullptr;
    int rows = 0;
    int cols = 0;
    Cell* cells[kMaxRows][kMaxCols] = {};
    CandySprite* pieces[kMaxRows][kMaxCols] = {};
    pro::List<CandySource*> sources;
    engine::Node* cellEffects[kMaxRows][kMaxCols] = {};
    engine::Vec2 center;
    engine::Vec2 origin;
    engine::Size cellSize;
    engine::Size pieceSize;
    float scale = 1.0f;
    float pieceScale = 0.82f;
    float layerScale = 0.96f;
    pro::List<Block*> blocks;

    // ---- turn, play and bonus-time state (reset by initWithLevel) ----
    Turn turn;
    PlayState play;
    BonusTimeStep bonus;
    int busyCount = 0;
    int dyingCount = 0;
    bool boosterMode = false;  // the scene's booster selection is open

    // ---- construction and geometry (Board.cpp) ----
    // Builds the whole board for `lvl` (not owned) and fills it. Returns true.
    bool initWithLevel(Level* lvl, BoardScene* inScene);
    engine::Node* getLayer(BoardLayer z) const { return layers[static_cast<int>(z)]; }
    // Board point of the centre of cell pos.
    engine::Vec2 getCellPos(pro::IntVec2 pos) const;
    // The cell under board point p (written to out); true when it lies on the board.
    bool getInBoardPos(const engine::Vec2& p, pro::IntVec2* out) const;
    // Columns the board is centred for: its own, but a 10-column board with a belt in its
    // first column is centred as 11.
    int getShowingCols() const;
    // The largest scale at which the board and its outline fit the screen's width.
    float widthFitScale() const;
    // Places a new piece of `kind` from the pool in cell (row, col).
    CandySprite* addNewCandy(int row, int col, CandyKind kind, int extraValue);
    // Adds a piece to the piece clip.
    void addChildCandy(CandySprite* piece);
    // Appends the cells in use for which pred holds, row by row; returns how many.
    int getCells(const std::function<bool(const Cell*)>& pred, pro::List<Cell*>& out) const;
    // Relinks every cell with its neighbours (after blocks moved).
    void resetNeighborCells();
    // Whether pos lies in the rows and columns in use.
    bool isInside(const pro::IntVec2& pos) const {
        return pos.row >= 0 && pos.row < rows && pos.col >= 0 && pos.col < cols;
    }
    Cell* getCell(int row, int col) const;
    CandySprite* getCandy(int row, int col) const;
    // A dying piece leaves its slot.
    void notifyCandyDeath(int row, int col);

    // ---- gravity and refill (BoardGravity.cpp) ----
    // Plans every fall and refill at once and starts the movements; true when any
    // piece started to move.
    bool dropCandies();
    // The planning half of dropCandies: every piece that will move gets its pending
    // path and its destination cell's savedPiece; nothing moves yet.
    void planDrop();
    // The moving half: starts every planned move, bottom row first; true when any did.
    bool startPlannedMoves();
    // Recomputes which source cells spawn.
    void resetSourceCells();
    void notifyCandyMoveStart(CandySprite* piece, Cell* from);
    void notifyCandyMoveEnd(CandySprite* piece, Cell* to);
    // The movable piece just above p (a butterfly's climbing partner); atTop tells
    // whether p stands where butterflies escape.
    CandySprite* getJustTopCandy(CandySprite* p, bool& atTop);
    // The drop map of the last plan (for tests): 1 piece, 0 empty, -1 open hole, -2 blocked.
    int dropMapAt(int row, int col) const;
    // The last plan of gravity (game/rules/Gravity.h).
    rules::DropPlan drop;

    // ---- blocks (BoardBlocks.cpp) ----
    Block* getBlock(int number) const;
    // The block a dragged block would snap to, with the offset to it; null when none.
    Block* getAttachBlock(const Block* dragged, engine::Vec2& offset) const;

    // ---- presentation (BoardEffects.cpp) ----
    void showEffect(engine::Node* node, const engine::Vec2& position, float duration, float scale,
                    bool pooled, const std::function<void()>& done, float delay);
    void showCellEffect(int row, int col, const char* animation, bool loop);
    void showCellEffect(const Cell* cell, const char* animation, bool loop);
    // Counts `score` points for the level (the one place a score is added) and asks the
    // presentation, if any, for their label.
    void showScoreLabel(int score, const engine::Vec2& position, CandyColor color);
    void showLastTargetEffect(const engine::Vec2& position);
    void playSound(const char* file);

    // ---- match engine (src/game/match) ----
    // SwapJudge.cpp swaps and matches, AreaQueries.cpp the areas of explosions,
    // Explosions.cpp groups and specials, TurnCycle.cpp the per-frame cycle and the world
    // step, Hints.cpp hints and reshuffles, Boosters.cpp, BonusTime.cpp, Touch.cpp,
    // BoardPresentation.cpp score labels and board effects.
    CandyListQueue pendingLists;  // groups waiting to explode, owned
    Hint hint;
    TouchState touch;

    // Swaps and matches (SwapJudge.cpp).
    // Size of the match through pos (0: none); fills `list` (marking its pieces when
    // `reserve`) and the hint record's fields 0 to 5.
    int canBeBroken(pro::IntVec2 pos, CandyList* list, bool reserve, int* hint);
    int canBeBroken(int row, int col);
    // Match sizes of every cell and their ranking, largest first; returns rows × cols.
    int getExplosionPossibilities(int* sizes, int* order);
    // The neighbour of pos towards dir (written to out); false off the board.
    bool getNeighborPos(const pro::IntVec2& pos, Direction dir, pro::IntVec2* out) const;
    // -1 not a move, 0 no match, 10 a special pair, else the larger match size (1 for a
    // pocket move that matches nothing); queues the move's groups when asked.
    int canSwapCandies(const pro::IntVec2& pos, Direction dir, CandySprite** partnerOut,
                       bool queueGroups, bool pocketMoves, int* hint, Cell** targetCell);
    // Exchanges two pieces in the grid (a fixed b stays, a's slot empties).
    void swapCandiesInternal(CandySprite* a, CandySprite* b);
    void swapCandiesInternal(CandySprite* a, Cell* cell);
    // Queues every match group on the board, largest first, each piece in one group.
    void queueMatchGroups();

    // Explosions (Explosions.cpp).
    int explodeCandies();
    int explodeCandyList(CandyList& list);
    int explodeCandyByFunction(CandySprite* piece, ExplosionReason reason, ConvertTo convertTo,
                               CandySprite* source, int score);
    CandySprite* convertCandy(CandySprite* piece, ConvertTo convertTo, int value);

    // The turn cycle (TurnCycle.cpp).
    void update(float dt) override;
    void onEnterTransitionDidFinish() override;
    void onNewTurn();
    bool onBeforeTurnStart();
    bool onBeforeExplode();

    // Hints and reshuffle (Hints.cpp).
    int getSwapPossibilities(int* values, int* order);
    int checkAndGetHints();
    void showHints();
    void shakeCandiesLatter(const std::function<void()>& done);

    // Boosters (Boosters.cpp).
    bool canUseBooster(BoosterType type) const;
    bool useBooster(BoosterType type, CandySprite* first, CandySprite* second,
                    const std::function<void()>& done);
    void showGloveSelectedEffect(CandySprite* piece);
    void hideGloveSelectedEffect();

    // Bonus time (BonusTime.cpp).
    void startBonusTime();
    void stepBonusTime(float dt);

    // Touch (Touch.cpp); locations in world coordinates.
    static Direction getDirection(const engine::Vec2& delta);
    bool onTouchBegan(const engine::Vec2& location);
    void onTouchMoved(const engine::Vec2& location);
    void onTouchEnded(const engine::Vec2& location);

    // Presentation (BoardPresentation.cpp).
    void showEffect(engine::Node* node, const engine::Vec2& position, float effectScale,
                    engine::Action* action, float delay);
    void showEffect(const char* file, const engine::Vec2& position, float effectScale,
                    const std::function<void()>& done, float delay);
    void playSelfAnimation(BoardAnimationType type);
    void showHighScoreEffect(int score);
    // ---- end match engine ----

    // Gives the pieces back to the pool and deletes cells and sources; the destructor's
    // work, callable early.
    void teardown();

    Board();
    ~Board() override;

private:
    // The rules' play, stepped once a frame before the board's own cycle (TurnCycle.cpp);
    // the level's score, targets and moves follow it (syncLevel).
    rules::Game _rules;
    void syncLevel();
    // Playback (BoardPlayback.cpp): the rules' pieces and the sprites showing them. A piece
    // the rules placed waits for its sprite, a sprite the board made waits for its piece;
    // the two pair by cell and kind, in order.
    struct Placement {
        int piece;
        pro::IntVec2 cell;
        CandyKind kind;
    };
    struct Unnamed {
        CandySprite* sprite;
        pro::IntVec2 cell;
        CandyKind kind;
    };
    std::vector<CandySprite*> _spriteOfPiece;  // by the rules' piece id
    std::vector<Placement> _placements;
    std::vector<Unnamed> _unnamed;
    void resetPlayback();
    // Takes the rules' events of the last step and clears them.
    void playBackEvents();
    // A sprite made for the piece the rules placed in `cell` (none: off the grid).
    void nameSprite(CandySprite* sprite, pro::IntVec2 cell);
    void pairPlacements();
    void bindSprite(CandySprite* sprite, int piece);
    void forgetPiece(int piece);
    // The turn cycle's frame on the board's side.
    void runTurnCycle(float dt);
    // The board's own steps, in the files named above; the first fill (BoardFill.cpp).
    void initFill();
    void clearCandiesReserved();
    // Areas (AreaQueries.cpp); each appends and returns how many it appended.
    int addAliveCandyAt(int row, int col, pro::List<CandySprite*>& list, bool* stop, bool unique);
    int getAliveCandiesAtRow(int row, int col, pro::List<CandySprite*>& list, bool includeCentre,
                             bool* stop);
    int getAliveCandiesAtCol(int row, int col, pro::List<CandySprite*>& list, bool includeCentre,
                             bool* stop);
    int getAliveCandiesAtFlame(int row, int col, pro::List<CandySprite*>& list, bool includeCentre);
    int getAliveCandiesAtBigFlame(int row1, int col1, int row2, int col2,
                                  pro::List<CandySprite*>& list);
    int getAliveCandies(const std::function<bool(CandyKind)>& pred, pro::List<CandySprite*>& list);
    int getAliveCandies(CandyKind kind, pro::List<CandySprite*>& list);
    int getAliveCandies2(const std::function<bool(CandySprite*)>& pred,
                         pro::List<CandySprite*>& list);
    int addCellAt(int row, int col, pro::List<Cell*>& list, bool* blocked, bool unique);
    int getCellsAtRow(int row, int col, pro::List<Cell*>& list, bool includeCentre,
                      bool stopAtBlock);
    int getCellsAtCol(int row, int col, pro::List<Cell*>& list, bool includeCentre,
                      bool stopAtBlock);
    int getCellsAtFlame(int row, int col, pro::List<Cell*>& list, bool includeCentre);
    int getCellsAtList(const pro::List<CandySprite*>& list, pro::List<Cell*>& cellsOut);
    // Whether a queued group holds the piece.
    bool isDirty(CandySprite* piece) const;
    void explodeCandy(CandySprite* piece, ExplosionReason reason, int score, ConvertTo convertTo,
                      CandySprite* source, int value, bool hitCellAsSelf);
    int explodeSpecialCandies(CandyList& list, int groupScore);
    // Beams from a hypercube or darksphere to every piece of `list` (owned from here).
    int explodeFiveCandy(CandySprite* five, CandySprite* partnerPiece, ExplosionReason reason,
                         CandyList* list, int score, ConvertTo convertTo);
    int checkGameEnd();
    void applyStartupBoosters() {}
    // Plays a built-in effect of the scene; without a scene `done` runs at once.
    void showSceneEffect(const char* name, bool loop, const std::function<void()>& done);
    // Judges the swap right and the swap down of every cell into values (2 per cell, cell
    // by cell); returns how many.
    int judgeSwaps(int* values);
    void clearHints(bool forget);
    void shakeCandies(bool byBooster, const std::function<void()>& done);
    void shakeCandiesFormer(const std::function<void()>& done);
    // Live pieces a reshuffle may move.
    int getShuffleableCandies(pro::List<CandySprite*>& list);
    void explodeHyperBooster(CandySprite* piece, CandyList* group,
                             const std::function<void()>& done);
    void endBonusTime();
    void updateBonusTime(float dt);
    void playSwapAnimation(CandySprite* piece, Cell* target, const std::function<void()>& done);
    void playNoSwapAnimation(CandySprite* piece, CandySprite* partnerPiece,
                             const std::function<void()>& done);
    void buildCells();
    void buildCell(int i, int j);
};
