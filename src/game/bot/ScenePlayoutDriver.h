// ScenePlayoutDriver: plays a level of the pack in the game's own in-level screen, headless.
//
// The driver starts the whole game once (GameApplication, its singletons, the level map as
// the root scene) on the Director with the NullRenderer (or, for the bot, no drawing at
// all) and NullAudio, the clock fixed and
// the player's data in a private folder of its own, so the bot never touches a player's
// progress. Each playout pushes a GamePlayScene for the level over the map the way
// `--level N` does (no energy spent), with the game's random sequence seeded first, and
// steps it by 1/60 s. Swaps are made through the board's touch listener (BoardInput.h).
// The level ends as the screen ends it: a win once bonus time is over (moves left counted
// at the win), or, with the moves spent, the failure sequence and its offer of more moves,
// which the bot declines by quitting.
//
// One driver per process: it owns the Director and the game's singletons while it lives.
// Playouts leave nothing behind that the next one sees, so a driver plays any number of
// them in a row, each a function of its level and seed alone.
// The asset search paths must be set before it is made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/board/PlayState.h"
#include "game/bot/PlayoutDriver.h"

class Board;
class GameApplication;
class GamePlayScene;
class Level;
namespace engine {
class NullRenderer;
}

class ScenePlayoutDriver : public PlayoutDriver {
public:
    // Without drawFrames the Director only updates the frames (the bot needs no picture).
    explicit ScenePlayoutDriver(bool drawFrames = true);
    ~ScenePlayoutDriver() override;
    ScenePlayoutDriver(const ScenePlayoutDriver&) = delete;
    ScenePlayoutDriver& operator=(const ScenePlayoutDriver&) = delete;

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

    // For the benchmarks: the in-level screen's board (null outside a level) and the
    // renderer that counts the screen's draw calls.
    Board* board() const;
    engine::NullRenderer* renderer() const { return _renderer; }
    // The board's play state as of the last frame (all false before a level).
    const PlayState& play() const { return _play; }
    // The driver's own folder for the player's data (removed with the driver).
    const std::string& writableFolder() const { return _writable; }
    // Loads what the in-level screen reads on first use (the pieces' and effects' layout
    // files, the backgrounds, the bitmap fonts' pages, the particles' textures), so that a
    // measured playout measures playing, not loading. The bot does without: a worker loads
    // only what its levels use, once.
    void warmCaches();

private:
    GamePlayScene* scene() const;

    std::string _writable;  // the driver's own folder for the player's data
    std::unique_ptr<GameApplication> _app;
    engine::NullRenderer* _renderer = nullptr;
    GamePlayScene* _scene = nullptr;  // the screen of the playout, owned by the Director
    Level* _level = nullptr;
    long _frames = 0;
    int _movesAtWin = -1;
    bool _quit = false;
    PlayState _play;  // the board's as of the last frame (the screen goes once the level ends)
};
