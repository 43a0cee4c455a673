// PlayFixture: a play of the rules alone (rules::Game) built from a small picture of the
// board, as the board's own tests draw it:
//
//   PlayFixture f({"R G B R",
//                  "G R# . B"});
//
// One token per cell: M G B Y R O W (or 1 to 7) a gem of that colour, * a gem the first
// fill colours, a colour (or *) followed by s f x b t for a sky, flame, star, butterfly or
// tied gem, H hypercube, D darksphere, K1-K5 rock, @ blackhole (with its counters, "@320"),
// . an empty playable cell, # a closed hole, _ an open hole; marks after it: # ## ###
// crystal, = == === wall, U pocket cell, ^ butterfly exit, $ butterfly start, :n block n,
// ~n conveyer tile n. The topmost playable cell of each column (under open holes only)
// sends new pieces, as a level's would; a level without colours sends none, so a test sees
// only the pieces it drew. Nothing here draws, times or loads anything: the play runs in
// frames of its own clock.
#pragma once

#include <string>
#include <vector>

#include "game/rules/Game.h"

struct PlayOptions {
    std::vector<CandyColor> colours;  // of new pieces; none by default (a quiet board)
    std::vector<std::pair<int, int>> targets = {{8, 999}};  // "any gem" counts the dead
    std::vector<rules::BlockSetup> blocks;
    int moves = 20;
    long seed = 1;
    bool butterflies = false;
    float butterflyRate = 1.0f;
    bool goldTarget = false;
    rules::Timings timings;

    PlayOptions& withColours(int count) {
        colours.clear();
        for (int k = 1; k <= count; ++k)
            colours.push_back(static_cast<CandyColor>(k));
        return *this;
    }
    PlayOptions& withTarget(int code, int count) {
        if (targets.size() == 1 && targets[0] == std::pair<int, int>{8, 999})
            targets.clear();
        targets.emplace_back(code, count);
        return *this;
    }
    PlayOptions& withMoves(int n) {
        moves = n;
        return *this;
    }
    PlayOptions& withSeed(long s) {
        seed = s;
        return *this;
    }
    PlayOptions& withBlock(int number, int next) {
        blocks.push_back({number, next});
        return *this;
    }
    PlayOptions& withButterflies() {
        butterflies = true;
        return *this;
    }
    PlayOptions& withGold() {
        goldTarget = true;
        return *this;
    }
};

// The setup a picture describes; false (with the reason) when a token cannot be read.
bool setupOf(const std::vector<std::string>& picture, const PlayOptions& options,
             rules::Setup* setup, std::string* error);

class PlayFixture {
public:
    explicit PlayFixture(const std::vector<std::string>& picture, PlayOptions options = {});

    rules::Game game;

    // Runs frames until the board waits for the player, is held or the level is over
    // (false when that did not happen within maxFrames).
    bool settle(std::int64_t maxFrames = 100000);
    // The player's swap, then settle.
    bool swap(int row, int col, Direction dir);
    // Runs frames until the explosions of the move just made are over and the board is about
    // to drop for the first time (before anything falls into new matches).
    bool untilFirstDrop(int maxFrames = 2000);
    // The pieces as a picture: colour letter plus type letter per piece (as in the input),
    // "." for an empty playable cell, "#" for a hole.
    std::vector<std::string> pieces() const;
    std::string at(int row, int col) const;
    int count(CandyType type) const;
    // Pieces that died and counted for the "any gem" target (when their deaths ended).
    int cleared() const;
    // Coloured pieces that started to die, by the events recorded so far.
    int startedToDie() const;
    // Layers left in a cell (crystals, walls, gold, pocket).
    int layers(int row, int col) const;
    const rules::LevelState& level() const { return game.level(); }
};

// A rows × cols picture without any match: colour (row + 2 col) mod 5 + 1, so no two
// neighbours share a colour; `put` replaces the tokens of some cells.
std::vector<std::string> latin(int rows, int cols,
                               const std::vector<std::tuple<int, int, std::string>>& put);
// The picture with a row added at the bottom that always offers a move (W W O W ...).
std::vector<std::string> withMove(std::vector<std::string> picture, int cols);
