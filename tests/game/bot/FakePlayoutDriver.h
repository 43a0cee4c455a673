// FakePlayoutDriver: a scripted level for the bot's tests.
//
// Each level has a number of moves and a target score; every swap takes some frames to
// settle and scores its judgement times 100 plus a seeded draw, so runs differ by seed and
// repeat with it. The offered swaps are best first, with some that do not match mixed in.
// Level 99 is not in the pack; level 13 crashes its process; level 77 never settles.
#pragma once

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game/bot/PlayoutDriver.h"

class FakePlayoutDriver : public PlayoutDriver {
public:
    int moves = 12;
    int targetScore = 2500;
    bool neverSettles = false;
    std::vector<int> chosenJudgements;  // every swap made, over all runs

    bool startLevel(int level, std::uint32_t seed, std::string* error) override {
        if (level == 99) {
            *error = "level 99 is not in the level pack";
            return false;
        }
        if (level == 13)
            std::abort();
        _rng.seed(seed + static_cast<unsigned>(level) * 7919u);
        _moves = moves + level % 3;
        _score = 0;
        _frames = 0;
        _busy = 30;  // the level's opening
        _stuck = neverSettles || level == 77;
        _over = _won = false;
        return true;
    }
    void stepFrame() override {
        ++_frames;
        if (_busy > 0 && !_stuck && --_busy == 0 && _score >= targetScore)
            _over = _won = true;
    }
    bool isReadyForInput() const override { return isSettled() && !_over && _moves > 0; }
    bool isSettled() const override { return _busy == 0; }
    void candidateSwaps(std::vector<SwapCandidate>& out) override {
        out.clear();
        int best = 3 + static_cast<int>(_rng() % 3);
        for (int j = best; j >= -1; --j)
            out.push_back({{j + 1, 2}, Direction::Right, j});
    }
    void performSwap(const SwapCandidate& swap) override {
        chosenJudgements.push_back(swap.judgement);
        --_moves;
        _score += swap.judgement * 100 + static_cast<int>(_rng() % 50);
        _busy = 10 + swap.judgement;
    }
    void quitLevel() override { _over = true; }
    bool isLevelOver() const override { return _over; }
    bool isWon() const override { return _won; }
    int movesLeft() const override { return _moves; }
    int score() const override { return _score; }
    int stars() const override { return _won ? 1 + (_moves >= 2) + (_moves >= 4) : 0; }
    long frames() const override { return _frames; }

private:
    std::mt19937 _rng;
    int _moves = 0, _score = 0, _busy = 0;
    bool _stuck = false;
    long _frames = 0;
    bool _over = false, _won = false;
};
