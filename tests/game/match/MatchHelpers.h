// Helpers of the match engine's tests: settling a board through the real Director, the
// screen point of a cell, a finger's drag, counting dead pieces, and where the board and
// the rules' play it owns disagree.
#pragma once

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/event/InputQueue.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/bot/BoardInput.h"
#include "game/level/Level.h"
#include "support/BoardFixture.h"

namespace match_test {

// A level without new pieces (no colours), so a test sees only the pieces it drew, and
// with a target nobody meets: "any gem" × 999 counts the dead coloured pieces.
inline BoardOptions quietBoard() {
    return BoardOptions().withColors(0).withTarget(8, 999).withoutArt();
}

// Where the board and its rules' play part, or "" while they agree.
inline std::string disagreement(const Board& board) {
    const rules::Game& game = board.rulesGame();
    std::ostringstream out;
    if (static_cast<int>(board.turn.state) != static_cast<int>(game.turnState()))
        out << "turn state " << static_cast<int>(board.turn.state) << " vs "
            << static_cast<int>(game.turnState()) << "; ";
    if (board.isAwaitingSwap() != game.isAwaitingSwap())
        out << "awaiting a swap " << board.isAwaitingSwap() << " vs " << game.isAwaitingSwap()
            << "; ";
    if (board.playState().ended != game.playState().ended)
        out << "ended " << board.playState().ended << " vs " << game.playState().ended << "; ";
    // Each sprite on the grid is named after its piece.
    for (int i = 0; i < board.rows; ++i)
        for (int j = 0; j < board.cols; ++j) {
            CandySprite* mine = board.pieces[i][j];
            if (mine && (mine->pieceId < 0 || board.spriteOf(mine->pieceId) != mine))
                out << "sprite at " << i << "," << j << " unnamed; ";
        }
    if (!board.isAwaitingSwap() || !game.isAwaitingSwap())
        return out.str();
    for (int i = 0; i < board.rows; ++i)
        for (int j = 0; j < board.cols; ++j) {
            const CandySprite* mine = board.pieces[i][j];
            const int id = game.pieceAt({i, j});
            const bool same = (mine == nullptr) == (id == rules::kNone) &&
                              (!mine || mine->kind == game.piece(id).kind) &&
                              (!mine || mine->pieceId == id);
            if (!same)
                out << "piece at " << i << "," << j << "; ";
        }
    return out.str();
}

inline int deaths(Level& level) {
    return 999 - level.workTargets[0].remaining;
}

// Steps frames until the board waits for the player (or the level ended); false when it
// did not within maxFrames.
inline bool settle(BoardFixture& f, int maxFrames = 4000) {
    for (int k = 0; k < maxFrames; ++k) {
        Board& b = f.board();
        if (b.play.ended && !b.play.bonusTime && b.busyCount == 0)
            return true;
        if (b.turn.state == TurnState::AwaitingSwap && b.turn.idle && b.busyCount == 0 &&
            b.pendingLists.count == 0 && !b.boosterMode && !b.turn.shaking)
            return true;
        f.step();
    }
    const Board& b = f.board();
    ADD_FAILURE() << "the board did not settle: state " << static_cast<int>(b.turn.state)
                  << ", busy " << b.busyCount << ", dying " << b.dyingCount << ", queued "
                  << b.pendingLists.count << ", idle passes " << b.turn.idlePasses;
    return false;
}

inline engine::Vec2 cellOnScreen(const Board& b, int row, int col) {
    return bot::cellOnScreen(b, {row, col});
}

inline engine::InputQueue& input() {
    return *engine::Director::getInstance()->getInputQueue();
}

// A finger on cell (row, col) dragged towards dir as the bot drags, then lifted, a frame
// between each.
inline void drag(BoardFixture& f, int row, int col, Direction dir) {
    const engine::Vec2 at = cellOnScreen(f.board(), row, col);
    const engine::Vec2 to = at + bot::swapDrag(f.board(), dir);
    input().touchBegan(at);
    f.step();
    input().touchMoved(to);
    f.step();
    input().touchEnded(to);
    f.step();
}

}  // namespace match_test

namespace match_test {

// Pieces that started to die (claimed against the "any gem" target), dead or not yet.
inline int started(Level& level) {
    return 999 - level.workTargets[0].unreserved;
}

// A rows × cols picture without any match: colour (row + 2 col) mod 5 + 1, so no two
// neighbours share a colour; `put` replaces the tokens of some cells.
inline std::vector<std::string> latin(int rows, int cols,
                                      const std::vector<std::tuple<int, int, std::string>>& put) {
    static const char* const kLetters[5] = {"M", "G", "B", "Y", "R"};
    std::vector<std::vector<std::string>> grid(rows, std::vector<std::string>(cols));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j)
            grid[i][j] = kLetters[(i + 2 * j) % 5];
    }
    for (const auto& [r, c, token] : put)
        grid[r][c] = token;
    std::vector<std::string> out;
    for (const auto& row : grid) {
        std::string line;
        for (const auto& t : row)
            line += (line.empty() ? "" : " ") + t;
        out.push_back(line);
    }
    return out;
}

// The picture with a row added at the bottom that always offers the player a move
// (W W O W ...: the O and the W after it exchange), so the board never has to reshuffle.
inline std::vector<std::string> withMove(std::vector<std::string> picture, int cols) {
    std::string row = "W W O W";
    for (int j = 4; j < cols; ++j)
        row += j % 2 ? " W" : " O";
    picture.push_back(row);
    return picture;
}

// Steps until the groups of the player's move have all exploded and the board is about to
// drop for the first time (before any piece falls into a new match).
inline bool runUntilFirstDrop(BoardFixture& f, int maxFrames = 600) {
    bool exploding = false;
    for (int k = 0; k < maxFrames; ++k) {
        Board& b = f.board();
        if (b.turn.state == TurnState::Explode)
            exploding = true;
        if (exploding && b.turn.state == TurnState::Drop && b.pendingLists.count == 0 &&
            b.busyCount == 0)
            return true;
        f.step();
    }
    return false;
}

inline int countType(BoardFixture& f, CandyType t) {
    int n = 0;
    for (int i = 0; i < f.board().rows; ++i) {
        for (int j = 0; j < f.board().cols; ++j) {
            const CandySprite* p = f.at(i, j);
            n += p && !p->isDying && p->kind.type == t;
        }
    }
    return n;
}

}  // namespace match_test
