// BoardPlayoutDriver: plays a level of the pack on the real board, headless.
//
// The level comes from the level pack (pro::LevelManager), the board is built with
// initWithLevel and runs its real turn cycle, presentation and pooled effects in a scene
// of the Director, drawn by the NullRenderer, with NullAudio for sound and a fixed step
// of 1/60 s. Swaps are made as a finger would: a touch on the piece dragged 0.6 cell
// towards its neighbour, queued before the frame that handles it. The level ends as the
// board ends it: a win once bonus time is over (moves left are those at the win, before
// bonus time spends them); with the moves spent and the board at rest, the bot quits (the
// offer of more moves is not shown here).
//
// The board is played on its own, without the in-level screen around it (target bar,
// dialogs). Asset search paths must be set before the first driver is made; one driver
// per process (it owns the Director's scene and the shared pools while it lives).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/bot/PlayoutDriver.h"

class Board;
class BoardPresentation;
class Level;
namespace engine {
class NullRenderer;
}

class BoardPlayoutDriver : public PlayoutDriver {
public:
    BoardPlayoutDriver();
    ~BoardPlayoutDriver() override;
    BoardPlayoutDriver(const BoardPlayoutDriver&) = delete;
    BoardPlayoutDriver& operator=(const BoardPlayoutDriver&) = delete;

    bool startLevel(int level, std::uint32_t seed, std::string* error) override;
    std::vector<std::string> levelWarnings() const override;
    void stepFrame() override;
    bool isReadyForInput() const override;
    bool isSettled() const override;
    void candidateSwaps(std::vector<SwapCandidate>& out) override;
    void performSwap(const SwapCandidate& swap) override;
    void quitLevel() override { _quit = true; }
    bool isLevelOver() const override;
    bool isWon() const override;
    int movesLeft() const override;
    int score() const override;
    int stars() const override;
    long frames() const override { return _frames; }

    // For the benchmarks: the board in play (null before a level starts) and the renderer
    // that counts its draw calls.
    Board* board() const { return _board; }
    engine::NullRenderer* renderer() const { return _renderer; }

private:
    void removeBoard();

    engine::NullRenderer* _renderer = nullptr;
    BoardPresentation* _presentation = nullptr;
    Board* _board = nullptr;
    Level* _level = nullptr;  // the level manager's current level
    long _frames = 0;
    int _movesAtWin = -1;  // moves left when the last target was met; -1 before
    bool _quit = false;
};
