// Board construction and geometry: the grid, the layers, the floor and its decorations,
// neighbour links and placing pieces.
#include "game/board/Board.h"

#include <algorithm>
#include <cassert>

#include "engine/platform/Log.h"
#include "game/board/ArtLoader.h"
#include "game/board/Block.h"
#include "game/board/BlockBorder.h"
#include "game/board/CandySource.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/board/CellBorder.h"
#include "game/board/SpawnManager.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/level/LevelRules.h"

namespace {

// Board scale by the number of columns and of rows in use (index = count).
constexpr float kColumnFactor[12] = {1.5f,  1.5f, 1.5f,  1.5f, 1.4f, 1.4f,
                                     1.25f, 1.1f, 1.05f, 1.0f, 1.0f, 1.0f};
// initWithLevel clamps rows to 1..9 and cols to 1..11 before it reads these tables, so entry 0
// only keeps index and count equal.
constexpr float kRowFactor[10] = {1.5f, 1.5f, 1.5f, 1.5f, 1.4f, 1.4f, 1.25f, 1.1f, 1.05f, 1.0f};

// A layer missing from this list would leave its slot in `layers` null, and getLayer would return
// that null to whoever adds a child to it.
constexpr BoardLayer kLayers[] = {
    BoardLayer::Tiles,   BoardLayer::CellBorders, BoardLayer::BlockBorders, BoardLayer::Conveyers,
    BoardLayer::Fixed,   BoardLayer::CellEffects, BoardLayer::Markers,      BoardLayer::Pieces,
    BoardLayer::Effects, BoardLayer::Scores,      BoardLayer::Blocks,
};

// Belt art and its rotation (degrees, clockwise) by ConveyerType.
const char* beltLayout(ConveyerType t) {
    int v = static_cast<int>(t);
    if (v >= 1 && v <= 4)
        return "elems/conveyer_l2r.csb";
    if (v >= 5 && v <= 8)
        return "elems/conveyer_ccw.csb";
    // Every value outside 1 to 8 ends here, so the caller must already have checked that the cell
    // has a belt.
    return "elems/conveyer_cw.csb";
}
// Each group of four types shares one layout and differs only in its turn: type 6 is
// conveyer_ccw.csb turned by 90 degrees.
constexpr float kBeltRotation[13] = {0, 0, -180, 90, -90, 0, 90, 180, 270, 0, 90, 180, 270};

}  // namespace

Board* Board::create() {
    return engine::createAutoreleased<Board>();
}

// The pool is fetched here and not in initWithLevel, so teardown has it whenever the destructor
// runs.
Board::Board() : sources(8), blocks(8) {
    spawnManager = SpawnManager::getInstance();
}

Board::~Board() {
    teardown();
}

// Every slot is nulled and every list emptied on the way, so the destructor finds nothing left to
// do after an early call.
void Board::teardown() {
    // Pieces still on the board go back to the pool for the next level.
    for (int i = 0; i < kMaxRows; ++i) {
        for (int j = 0; j < kMaxCols; ++j) {
            if (Cell* c = cells[i][j]) {
                for (FixedCandySprite* f : c->layers) {
                    // The sprite leaves this board's tree before the pool gets it, so it has no
                    // parent when it is handed out again.
                    f->removeFromParent();
                    spawnManager->returnCandySprite(f);
                }
                c->layers.removeAll();
            }
            if (CandySprite* p = pieces[i][j]) {
                p->removeFromParent();
                // The cells are deleted further down; a pooled piece must not keep pointing at
                // one.
                p->cell = nullptr;
                spawnManager->returnCandySprite(p);
                pieces[i][j] = nullptr;
            }
        }
    }
    for (CandySource* s : sources)
        delete s;
    sources.removeAll();
    // Blocks are nodes held by the Blocks layer, so the list is only emptied here, while the
    // sources above are plain objects the board deletes itself.
    blocks.removeAll();
    // Cells carried off the grid by a packed block are still the board's.
    for (int i = 0; i < kMaxRows; ++i) {
        for (int j = 0; j < kMaxCols; ++j) {
            delete cells[i][j];
            cells[i][j] = nullptr;
        }
    }
}

// The steps depend on each other: the scale needs the clamped size, getCellPos needs the origin,
// buildCell looks up the blocks, and the first fill needs all of them, so it comes last.
bool Board::initWithLevel(Level* lvl, BoardScene* inScene) {
    assert(lvl && "a board needs a level");
    engine::Layer::init();
    level = lvl;
    scene = inScene;
    {
        // The rules' play starts from the game's sequence as it stands: the board's own
        // first fill draws the same colours next. Without a screen nothing holds play or
        // shows a notice, so the rules wait for none.
        rules::Timings timings = ArtLoader::rulesTimings();
        timings.screen = scene != nullptr;
        if (!scene)
            timings.noMoreSwaps = timings.scrambling = std::nullopt;
        // The rules record what they decide from the first fill on, for the sprites to play
        // back (the bot plays the rules alone and records nothing).
        _rules = rules::Game(rulesSetupOf(*level), timings, pro::Math::sequence(), true);
        resetPlayback();
        // No sprite exists yet, so the pieces placed by the rules' first fill wait until
        // addNewCandy names the sprites made for them.
        playBackEvents();
    }
    rows = std::clamp(level->rows, 1, kMaxRows);
    cols = std::clamp(level->cols, 1, kMaxCols);

    // Geometry.
    center = engine::Vec2(0.0f, 0.0f);
    // The smallest limit wins. A board of 7 columns and 9 rows gets min(1.1, 1.0, 1.28) = 1.0 and
    // cells of 78 points; one of 11 columns and 9 rows is held by the width, about 0.825, and gets
    // cells of about 64 points.
    scale = std::min({kColumnFactor[cols], kRowFactor[rows], widthFitScale()});
    pieceScale = scale * 0.82f;
    layerScale = scale * 0.96f;
    cellSize = engine::Size(kCellPoints * scale, kCellPoints * scale);
    pieceSize = engine::Size(kCellPoints * pieceScale, kCellPoints * pieceScale);

    // Layers.
    rootNode = ArtLoader::loadLayoutChild("effects/board_effect.csb", "root");
    addChild(rootNode);
    for (BoardLayer z : kLayers) {
        engine::Node* layer = engine::Node::create();
        rootNode->addChild(layer, static_cast<int>(z));
        layers[static_cast<int>(z)] = layer;
    }
    // Pieces show only over floor tiles, so one coming in from above the board stays hidden until
    // it reaches a tile. The Tiles layer is still empty here; buildCell fills it later and the
    // clip follows, because it holds the layer itself.
    pieceClip = ArtLoader::createClippingNode(getLayer(BoardLayer::Tiles));
    getLayer(BoardLayer::Pieces)->addChild(pieceClip);

    buildCells();
    // The centre of cell (0, 0), the top left one; y grows upwards while rows count downwards.
    // With 9 × 9 cells of 78 points it is (-312, 312). A 10-column board centred as 11 starts five
    // cell widths left of the centre.
    origin = engine::Vec2(center.x - cellSize.width * (getShowingCols() - 1) * 0.5f,
                          center.y + (rows - 1) * cellSize.height * 0.5f);
    // buildCells made the sources before the origin was known, so their positions are worked out
    // only now.
    for (CandySource* s : sources)
        s->resetPos();
    resetNeighborCells();

    for (const BlockInfo& info : level->blocks) {
        Block* block = Block::create();
        block->initWithInfo(info, this);
        // A block that found no cells joins neither the layer nor the list, so getBlock cannot be
        // expected to find every number a level names.
        if (block->cells.count > 0) {
            getLayer(BoardLayer::Blocks)->addChild(block);
            blocks.add(block);
        }
    }

    // Only the rows and columns in use are drawn, although buildCells made a cell for each of the
    // 9 × 11 slots.
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j)
            buildCell(i, j);
    }

    turn.state = TurnState::Start;
    turn.count = 0;
    turn.idlePasses = 0;
    turn.fruitlessShuffles = 0;
    turn.firstDone = turn.freeTurn = turn.freeMove = turn.startDone = turn.idle = turn.shaking =
        false;
    boosterMode = false;
    turn.skipFirstWorldStep = true;
    hint.timer = 0.0f;
    turn.cascade = turn.score = turn.settleExplosions = busyCount = dyingCount = 0;
    touch.draggedBlock = nullptr;

    initFill();
    return true;
}

// The rules own the count of moves; syncLevel then brings the level into line with it. Changing
// the level alone would leave the rules with the old count.
void Board::addMoves(int n) {
    _rules.addMoves(n);
    syncLevel();
}

void Board::forceWin(int atLeast) {
    _rules.forceWin(atLeast);
    // The level is null until initWithLevel has run.
    if (level)
        level->forceSuccess = true;
    syncLevel();
}

void Board::takeMoves(int n) {
    _rules.takeMoves(n);
    syncLevel();
}

// Fills the whole grid, also past the rows and columns in use, so that code bounded by kMaxRows
// and kMaxCols finds a cell in each slot. The board owns the cells and teardown deletes them.
void Board::buildCells() {
    for (int i = 0; i < kMaxRows; ++i) {
        for (int j = 0; j < kMaxCols; ++j) {
            Cell* cell = new Cell(level->cells[i][j], this);
            // Row and column are set before the source is made, because the source is initialised
            // from this cell.
            cell->row = i;
            cell->col = j;
            cells[i][j] = cell;
            if (cell->isSource) {
                auto* source = new CandySource();
                source->initWithCell(cell, this, level);
                cell->source = source;
                // The list owns the source; the cell only points to it.
                sources.add(source);
            }
        }
    }
}

// Builds everything that stands still in one cell, from the floor up. It needs the origin, the
// scales and the blocks to be ready. A blank cell gets the outlines, and a floor tile only when it
// has a block number.
void Board::buildCell(int i, int j) {
    Cell* cell = cells[i][j];
    const CellInfo& info = level->cells[i][j];
    const engine::Vec2 p = getCellPos({i, j});
    Block* block = cell->blockNumber != 0 ? getBlock(cell->blockNumber) : nullptr;

    // Floor tile.
    if (!cell->isBlank || cell->blockNumber != 0) {
        // Outside blocks the floor is a chequerboard: cell (0, 0) takes tile1 and (0, 1) takes
        // tile2. Block cells all take tile2.
        bool odd = (i + j) % 2 == 1;
        engine::Node* tile = ArtLoader::createSprite(block || odd ? "images/board/tile2.png"
                                                                  : "images/board/tile1.png");
        // A block's tile is nearly invisible at 5, but it has to be there: the layer is also the
        // stencil of the piece clip, and without a tile the block's pieces would not show.
        tile->setOpacity(block ? 5 : (odd ? 160 : 50));
        engine::Size art = tile->getContentSize();
        // A tile outside blocks overlaps its neighbours by a point on every side.
        float w = block ? cellSize.width : cellSize.width + 2.0f;
        float h = block ? cellSize.height : cellSize.height + 2.0f;
        tile->setScale(art.width > 0.0f ? w / art.width : 1.0f,
                       art.height > 0.0f ? h / art.height : 1.0f);
        tile->setPosition(p);
        getLayer(BoardLayer::Tiles)->addChild(tile);
    }

    if (!cell->isBlank) {
        if (cell->isButterflyExit && !cell->isButterflySpawn) {
            engine::Node* marker = ArtLoader::loadLayout("elems/butterfly_out.csb");
            // For a 78 point cell this is 11.7 up and 20 down, so the marker sits about 8 points
            // below the cell's centre.
            marker->setPosition(p.x, p.y + 0.15f * cellSize.height - 20.0f);
            marker->setScale(scale - 0.1f);
            ArtLoader::playTimeline(marker, "elems/butterfly_out.csb", "", true);
            getLayer(BoardLayer::Markers)->addChild(marker);
        }
        // Lays one fixed piece on the cell. The pool may answer with nothing or with a piece of
        // another class; the cast then gives null and the cell gets no layer.
        auto layFixed = [&](CandyType type) {
            CandySprite* piece =
                spawnManager->spawnCandySprite(CandyKind{type, CandyColor::None, 0}, 0, this);
            auto* fixed = dynamic_cast<FixedCandySprite*>(piece);
            if (!fixed)
                return;
            fixed->setPosition(p);
            fixed->setScale(layerScale);
            fixed->cell = cell;
            getLayer(BoardLayer::Fixed)->addChild(fixed);
            cell->layers.add(fixed);
        };
        // Gold is laid first, so it comes before the level's own layer in `layers` and is drawn
        // under it. Cells with a block number get none.
        if (level->hasGoldTarget && cell->blockNumber == 0)
            layFixed(CandyType::Gold);
        CandyType layerType = layerTypeOfCode(info.layerCode);
        if (layerType != CandyType::None)
            layFixed(layerType);

        // A belt needs a next cell that is on the board and not blank. Otherwise neither the link
        // nor the art is set, and the cell does not carry pieces on to a hole.
        if (isConveyerTile(cell->conveyer) && isInside(info.conveyerNext) &&
            cells[info.conveyerNext.row][info.conveyerNext.col] &&
            !cells[info.conveyerNext.row][info.conveyerNext.col]->isBlank) {
            cell->conveyerNext = info.conveyerNext;
            const char* file = beltLayout(cell->conveyer);
            engine::Node* belt = ArtLoader::loadLayout(file);
            belt->setPosition(p);
            // Belt art is scaled as 128 units to a cell: a 78 point cell gives about 0.61.
            belt->setScale(cellSize.width / 128.0f, cellSize.height / 128.0f);
            belt->setRotation(kBeltRotation[static_cast<int>(cell->conveyer)]);
            ArtLoader::playTimeline(belt, file, "", true);  // runs once the belt is on screen
            getLayer(BoardLayer::Conveyers)->addChild(belt);
        }

        engine::Node* effect = ArtLoader::loadLayout("effects/cell_effect.csb");
        effect->setPosition(p);
        effect->setScale(scale);
        getLayer(BoardLayer::CellEffects)->addChild(effect);
        // Stored before showCellEffect is called, which is told only the row and column. Blank
        // cells keep a null slot.
        cellEffects[i][j] = effect;
        // "normal" is the resting pose of the cell effect: shown once, not looped.
        showCellEffect(i, j, "normal", false);
    }

    // Board outline, then block outline.
    auto maskAt = [&](int r, int c, bool board) {
        // Only the cells to the right and below are asked for, so there is no test for negative
        // indices; past the last row or column the mask is 0.
        if (r >= rows || c >= cols)
            return 0;
        const CellInfo& n = level->cells[r][c];
        return board ? n.boardOutline : n.blockOutline;
    };
    CellBorder* outer = CellBorder::create();
    outer->initWithInfo(info.boardOutline, true, maskAt(i, j + 1, true), maskAt(i + 1, j, true),
                        cellSize);
    outer->setPosition(p);
    getLayer(BoardLayer::CellBorders)->addChild(outer);
    // A blackhole's cell gets no block outline; its edge images come from the BlockBorder below.
    if (!(block && block->type == BlockType::Blackhole)) {
        CellBorder* inner = CellBorder::create();
        inner->initWithInfo(info.blockOutline, false, maskAt(i, j + 1, false),
                            maskAt(i + 1, j, false), cellSize);
        inner->setPosition(p);
        getLayer(BoardLayer::CellBorders)->addChild(inner);
    }

    if (!cell->isBlank && block) {
        auto sameBlock = [&](int r, int c) {
            // A neighbour that is off the board or blank counts as outside the block, so the
            // border is closed towards it.
            if (!isInside({r, c}))
                return false;
            const Cell* n = cells[r][c];
            return n && !n->isBlank && n->blockNumber == cell->blockNumber;
        };
        BlockBorder* border = BlockBorder::create();
        // The four diagonals go round from the upper left by way of the lower left. They are all
        // plain bools, so a swapped pair would compile and only show as wrong corners.
        border->initWithInfo(block->type, cellSize, info.blockInnerOutline, sameBlock(i - 1, j - 1),
                             sameBlock(i + 1, j - 1), sameBlock(i + 1, j + 1),
                             sameBlock(i - 1, j + 1));
        border->setPosition(p);
        getLayer(BoardLayer::BlockBorders)->addChild(border);
        cell->blockBorder = border;
    }
}

// There is no range check: row -1 gives the point one cell above the top row.
engine::Vec2 Board::getCellPos(pro::IntVec2 pos) const {
    return engine::Vec2(origin.x + pos.col * cellSize.width, origin.y - pos.row * cellSize.height);
}

bool Board::getInBoardPos(const engine::Vec2& p, pro::IntVec2* out) const {
    // Cells are centred on their points, hence the half added before the cut to an integer. With
    // 78 point cells and the origin at (-312, 312), the point (-280, 230) gives 1.55 and 0.91,
    // thus row 1, column 0.
    int row = static_cast<int>((origin.y - p.y) / cellSize.height + 0.5f);
    int col = static_cast<int>((p.x - origin.x) / cellSize.width + 0.5f);
    // Written even when the answer is false, so a caller must test the result before using it as
    // an index.
    if (out)
        *out = pro::IntVec2(row, col);
    return row >= 0 && row < rows && col >= 0 && col < cols;
}

engine::Vec2 Board::cellToWorld(const pro::IntVec2& cell) const {
    // The cells are laid out in rootNode's space; a board not yet built has only its own.
    const engine::Node* space = rootNode ? rootNode : this;
    return space->convertToWorldSpace(getCellPos(cell));
}

bool Board::worldToCell(const engine::Vec2& point, pro::IntVec2* cell) const {
    // Before the board is built this is false and `cell` stays untouched.
    return rootNode && getInBoardPos(rootNode->convertToNodeSpace(point), cell);
}

bool Board::isAtRest() const {
    return busyCount == 0 && dyingCount == 0 && !turn.shaking && pendingLists.count == 0;
}

int Board::getShowingCols() const {
    if (cols != 10 || !level)
        return cols;
    for (int r = 0; r < kMaxRows; ++r) {
        const CellInfo& c = level->cells[r][0];
        if (!c.isBlank && c.conveyer != ConveyerType::None)
            return 11;
    }
    return 10;
}

float Board::widthFitScale() const {
    // The columns reach half a cell past the outermost centres, the outline 12/128 of a
    // cell further; the frame of getShowingCols() columns is centred on the board.
    const int showing = getShowingCols();
    // A 10-column board centred as 11 reaches 5.5 cells to the left but 4.5 to the right; the
    // wider side decides. That gives 360 / (78 × 5.59), about 0.825, against 0.906 when it is
    // centred as 10.
    const float halfSpan = std::max(showing * 0.5f, cols - showing * 0.5f) + 12.0f / 128.0f;
    return kDesignHalfWidth / (kCellPoints * halfSpan);
}

// The slot must be free: an earlier piece would be overwritten without going back to the pool.
// Returns null off the grid or when the pool gives no piece.
CandySprite* Board::addNewCandy(int row, int col, CandyKind kind, int extraValue) {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        return nullptr;
    CandySprite* piece = spawnManager->spawnCandySprite(kind, extraValue, this);
    if (!piece)
        return nullptr;
    piece->setPosition(getCellPos({row, col}));
    piece->setScale(pieceScale);
    piece->cell = cells[row][col];
    addChildCandy(piece);
    pieces[row][col] = piece;
    // Comes last, when the sprite stands in its slot: the rules' piece is paired with it by cell
    // and kind.
    nameSprite(piece, {row, col});
    return piece;
}

void Board::addChildCandy(CandySprite* piece) {
    pieceClip->addChild(piece);
}

int Board::getCells(const std::function<bool(const Cell*)>& pred, pro::List<Cell*>& out) const {
    int added = 0;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            if (pred(cells[i][j])) {
                out.add(cells[i][j]);
                ++added;
            }
        }
    }
    return added;
}

void Board::resetNeighborCells() {
    for (int i = 0; i < kMaxRows; ++i) {
        for (int j = 0; j < kMaxCols; ++j) {
            Cell* c = cells[i][j];
            if (!c)
                continue;
            // The tests below only set links and do not clear one, so the cell's own reset has to
            // run first. A slot can be empty while a packed block's cells are off the grid.
            c->resetNeighborCells();
            if (i > 0) {
                c->up = cells[i - 1][j];
                // Of the diagonals only the two upper ones are linked.
                if (j > 0)
                    c->upLeft = cells[i - 1][j - 1];
                if (j < cols - 1)
                    c->upRight = cells[i - 1][j + 1];
            }
            if (j > 0)
                c->left = cells[i][j - 1];
            if (j < cols - 1)
                c->right = cells[i][j + 1];
            if (i < rows - 1)
                c->down = cells[i + 1][j];
        }
    }
}

// Bounded by the whole grid and not by the size in use, so on a smaller board it also returns
// cells past the last row or column.
Cell* Board::getCell(int row, int col) const {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        return nullptr;
    return cells[row][col];
}

CandySprite* Board::getCandy(int row, int col) const {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        return nullptr;
    return pieces[row][col];
}

// Only empties the slot; the sprite stays in the tree and is not given back to the pool here.
void Board::notifyCandyDeath(int row, int col) {
    if (row >= 0 && row < kMaxRows && col >= 0 && col < kMaxCols)
        pieces[row][col] = nullptr;
}
