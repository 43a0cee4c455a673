// FakePlayoutDriver: a scripted level for the bot's tests.
//
// Each level has a number of moves and a target score; every swap takes some frames to
// settle and scores its judgement times 100 plus a seeded draw, so runs differ by seed and
// repeat with it. The offered swaps are best first, with some that do not match mixed in.
// Level 99 is not in the pack; level 13 crashes its process.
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
        m_rng.seed(seed + static_cast<unsigned>(level) * 7919u);
        m_moves = moves + level % 3;
        m_score = 0;
        m_frames = 0;
        m_busy = 30;  // the level's opening
        m_over = m_won = false;
        return true;
    }
    void stepFrame() override {
        ++m_frames;
        if (m_busy > 0 && !neverSettles && --m_busy == 0 && m_score >= targetScore)
            m_over = m_won = true;
    }
    bool isReadyForInput() const override { return isSettled() && !m_over && m_moves > 0; }
    bool isSettled() const override { return m_busy == 0; }
    void candidateSwaps(std::vector<SwapCandidate>& out) override {
        out.clear();
        int best = 3 + static_cast<int>(m_rng() % 3);
        for (int j = best; j >= -1; --j)
            out.push_back({{j + 1, 2}, Direction::Right, j});
    }
    void performSwap(const SwapCandidate& swap) override {
        chosenJudgements.push_back(swap.judgement);
        --m_moves;
        m_score += swap.judgement * 100 + static_cast<int>(m_rng() % 50);
        m_busy = 10 + swap.judgement;
    }
    void quitLevel() override { m_over = true; }
    bool isLevelOver() const override { return m_over; }
    bool isWon() const override { return m_won; }
    int movesLeft() const override { return m_moves; }
    int score() const override { return m_score; }
    int stars() const override { return m_won ? 1 + (m_moves >= 2) + (m_moves >= 4) : 0; }
    long frames() const override { return m_frames; }

private:
    std::mt19937 m_rng;
    int m_moves = 0, m_score = 0, m_busy = 0;
    long m_frames = 0;
    bool m_over = false, m_won = false;
};
