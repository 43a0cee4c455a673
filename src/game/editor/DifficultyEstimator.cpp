/*
 * Folds finished playouts into win rates, a most-missed target and the move count that comes
 * nearest a wanted win rate.
 */
#include "game/editor/DifficultyEstimator.h"

#include <cmath>

#include "game/bot/AutoplayReport.h"

PolicyEstimate EstimateTally::summary() const {
    PolicyEstimate s;
    s.runs = runs();
    int movesWon = 0, lost = 0;
    int unmet[2] = {0, 0};
    for (const EstimatePlayout& p : _playouts) {
        if (p.won) {
            ++s.wins;
            movesWon += p.movesLeft;
            continue;
        }
        ++lost;
        // Bits 0 and 1 are the two target slots; a value of 3 counts against both.
        for (int k = 0; k < 2; ++k)
            unmet[k] += (p.unmetSlots >> k) & 1;
    }
    if (s.runs == 0)
        return s;
    s.winRate = double(s.wins) / s.runs;
    s.interval = wilsonInterval(s.wins, s.runs);
    s.movesLeftWhenWon = s.wins ? double(movesWon) / s.wins : 0;
    if (lost > 0 && (unmet[0] > 0 || unmet[1] > 0)) {
        // Slot 0 wins a tie: 3 misses each in 4 lost playouts give slot 0 and a share of 0.75.
        s.failingSlot = unmet[1] > unmet[0] ? 1 : 0;
        s.failingShare = double(unmet[s.failingSlot]) / lost;
    }
    return s;
}

double EstimateTally::winRateWith(int moves) const {
    if (_playouts.empty())
        return 0;
    int wins = 0;
    for (const EstimatePlayout& p : _playouts)
        wins += p.won && p.movesNeeded <= moves ? 1 : 0;
    return double(wins) / double(_playouts.size());
}

int EstimateTally::movesFor(double wanted, int playedWith) const {
    if (_playouts.empty() || playedWith < 1)
        return 0;
    int best = 1;
    // Larger than any gap between two rates, so one move is the first candidate. The margin below
    // keeps rounding noise from replacing it.
    double bestGap = 2;
    for (int m = 1; m <= playedWith; ++m) {
        const double gap = std::fabs(winRateWith(m) - wanted);
        if (gap < bestGap - 1e-12) {
            bestGap = gap;
            best = m;
        }
    }
    return best;
}
