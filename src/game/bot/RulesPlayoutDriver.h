// RulesPlayoutDriver: plays a level of the pack on the rules alone (game/rules/Game.h).
//
// No Director, node, label, texture, sound or file lookup per playout: the driver reads
// each level's definition from the pack once (rulesSetupOf), takes the durations of the
// art once (ArtLoader::rulesTimings), and starts every playout as a fresh rules::Game of
// that definition with the rules' sequence seeded by the playout's seed. The play is the
// in-level screen's: a lost level is held for the screen's offer of more moves, which the
// bot declines by quitting; a won one ends when bonus time is over, judged by the moves
// left at the win. Frames are counted as the screen counts them (its first frame, in which
// the level's screen enters, included), but the game jumps over those in which nothing
// happens.
//
// The asset search paths must be set before the first level starts (the pack and the
// layouts are found through them). Drivers share nothing: each may run on its own thread.
// A level that is not in the pack (one drawn in the level editor) is handed over as its
// definition (useLevel); a driver given the durations of the art reads no file at all.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/bot/PlayoutDriver.h"
#include "game/rules/Game.h"

class RulesPlayoutDriver : public PlayoutDriver {
public:
    RulesPlayoutDriver();
    // A driver with durations read before (ArtLoader::rulesTimings on another thread).
    explicit RulesPlayoutDriver(const rules::Timings& timings);

    // Plays `setup` whenever level `level` starts, in place of the pack's entry; `warnings`
    // are what loading it clamped.
    void useLevel(int level, rules::Setup setup, std::vector<std::string> warnings = {});

    bool startLevel(int level, std::uint32_t seed, std::string* error) override;
    std::vector<std::string> levelWarnings() const override { return _warnings; }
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

    // The play in progress (a default one before the first level).
    const rules::Game& game() const { return _game; }

private:
    struct Loaded {
        rules::Setup setup;
        std::vector<std::string> warnings;
    };
    // The level's definition, read from the pack on its first start.
    const Loaded* load(int level, std::string* error);

    rules::Timings _timings;
    std::map<int, Loaded> _levels;
    rules::Game _game;
    std::vector<rules::SwapOption> _options;
    std::vector<std::string> _warnings;
    long _frames = 0;
    int _movesAtWin = -1;
    bool _quit = false;
    bool _started = false;
};
