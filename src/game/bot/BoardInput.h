// BoardInput: what both playout drivers read from a board and how they touch it.
//
// The board accepts input in state 4 while idle; it is at rest when nothing moves, dies or
// waits to explode. The ranked swaps are the board's own ranking (getSwapPossibilities:
// every cell's swap to the right and downwards, best first). A swap is made as a finger
// makes it: a touch on the piece, moved 0.6 cell towards the neighbour (past the half cell
// at which the board takes it), lifted; all three are queued for the next frame. What the
// level pack said about the level being started reaches the bot's report through the two
// last helpers.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "game/bot/PlayoutDriver.h"

class Board;

namespace bot {

bool boardTakesInput(const Board& board);
// Nothing moves, dies, shakes or waits to explode.
bool boardAtRest(const Board& board);
// The board's swaps that are moves at all (judgement 0 or more), best-ranked first.
void rankedSwaps(Board& board, std::vector<SwapCandidate>& out);
// The centre of a cell on the screen, and the finger's way from there for a swap towards
// `dir` (tests drag with them too).
engine::Vec2 cellOnScreen(const Board& board, pro::IntVec2 cell);
engine::Vec2 swapDrag(const Board& board, Direction dir);
void queueSwapDrag(Board& board, const SwapCandidate& swap);
// Why level `level` could not be built, with the pack's reason when it gave one.
std::string levelRefusal(int level);
// The clamps the pack reported for the level last built.
std::vector<std::string> levelLoadWarnings();

}  // namespace bot
