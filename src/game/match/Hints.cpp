// Hints and reshuffles: ranking every swap on the board, remembering the best one as the
// hint the board pulses after three idle seconds, and reshuffling a board that has no
// swap left (or on the scrambler booster's request).
#include "engine/core/Action.h"
#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/match/MatchScratch.h"

// Judges each cell's swap to the right and downwards, which covers every neighbouring pair once,
// and builds both the hint and the reshuffle around the board's pieces. checkAndGetHints turns the
// best judgement into a list of pieces, showHints pulses them and clearHints stops the pulse. A
// reshuffle runs in timed stages, from shakeCandies through shakeCandiesFormer to
// shakeCandiesLatter, with turn.shaking true from the first stage until just before the caller's
// callback.
int Board::judgeSwaps(int* values) {
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const int k = i * cols + j;
            values[2 * k] =
                canSwapCandies({i, j}, Direction::Right, nullptr, false, false, nullptr, nullptr);
            values[2 * k + 1] =
                canSwapCandies({i, j}, Direction::Down, nullptr, false, false, nullptr, nullptr);
        }
    }
    return 2 * rows * cols;
}

// Both arrays are supplied by the caller; `values` needs room for 2 × rows × cols entries, two for
// each cell.
int Board::getSwapPossibilities(int* values, int* order) {
    const int n = judgeSwaps(values);
    rules::rankByValue(values, order, n);
    return n;
}

// Returns 1 with hint.candies filled, or 0 with it empty when no swap is judged above zero.
int Board::checkAndGetHints() {
    hint.candies.removeAll();
    // The hint is the best-ranked swap: the first of the highest judgements.
    int values[kScratchSize];
    const int n = judgeSwaps(values);
    int best = 0;
    for (int k = 1; k < n; ++k) {
        if (values[k] > values[best])
            best = k;
    }
    if (values[best] <= 0)
        return 0;
    // Undoes the numbering of judgeSwaps. With 9 columns, entry 43 is cell 21, so row 2, column 3,
    // and being odd it means the swap downwards.
    const pro::IntVec2 start((best / 2) / cols, (best / 2) % cols);
    const Direction dir = best % 2 ? Direction::Down : Direction::Right;
    pro::IntVec2 next;
    getNeighborPos(start, dir, &next);
    // Judges the winning swap a second time, now asking for the details of its match.
    int record[7] = {};
    canSwapCandies(start, dir, nullptr, false, false, record, nullptr);

    auto add = [this](const pro::IntVec2& p) {
        if (CandySprite* piece = getCandy(p.row, p.col))
            hint.candies.add(piece);
    };
    // Here the two swapped pieces are the whole hint, with no surrounding match to add.
    if (record[6] == 2) {
        add(start);
        add(next);
        return 1;
    }
    // R is where the match forms; the piece that moves into it is listed first.
    const pro::IntVec2 r = record[6] == 0 ? start : next;
    add(record[6] == 0 ? next : start);
    const int up = record[2], left = record[3], down = record[4], right = record[5];
    // The match's own cell is skipped, because the piece there now is the one that moves away.
    // With r at column 4, left 1 and right 2, columns 3, 5 and 6 are added.
    for (int c = r.col - left; c <= r.col + right; ++c) {
        if (c != r.col)
            add({r.row, c});
    }
    for (int row = r.row - up; row <= r.row + down; ++row) {
        if (row != r.row)
            add({row, r.col});
    }
    // A 2 × 2 square: two adjacent extents of one, the other two none.
    const int ones = (up == 1) + (left == 1) + (down == 1) + (right == 1);
    const int zeros = (up == 0) + (left == 0) + (down == 0) + (right == 0);
    // A line of three centred on r also has two ones and two zeros, but its ones are opposite, so
    // no branch below applies. With up and left both 1 and r at (4, 4), the corner (3, 3) is
    // added.
    if (ones == 2 && zeros == 2) {
        if (up == 1 && left == 1)
            add({r.row - 1, r.col - 1});
        else if (left == 1 && down == 1)
            add({r.row + 1, r.col - 1});
        else if (down == 1 && right == 1)
            add({r.row + 1, r.col + 1});
        else if (right == 1 && up == 1)
            add({r.row - 1, r.col + 1});
    }
    return 1;
}

void Board::showHints() {
    if (hint.shown || hint.candies.count == 0)
        return;
    hint.shown = true;
    const float s = pieceScale;
    for (CandySprite* p : hint.candies) {
        p->runAction(engine::Repeat::create(
            engine::Sequence::create(
                engine::EaseSineOut::create(engine::ScaleTo::create(0.2f, 1.2f * s)),
                engine::EaseSineIn::create(engine::ScaleTo::create(0.2f, s))),
            3));
    }
    // Three pulses of 0.2 s up and 0.2 s down last 1.2 s, so this runs as they end. The pieces are
    // kept, and the same hint can be shown again.
    runAction(engine::Sequence::create(engine::DelayTime::create(1.2f),
                                       engine::CallFunc::create([this]() { clearHints(false); })));
}

// Puts the pieces back to normal before dropping them. Pass true when the board is about to
// change, so that no pointer to a vanished piece remains.
void Board::clearHints(bool forget) {
    for (CandySprite* p : hint.candies)
        p->resetBehaviour(true);
    if (forget)
        hint.candies.removeAll();
    hint.shown = false;
}

namespace {
bool isSpecialOrButterfly(CandyType t) {
    return t == CandyType::FlameGem || t == CandyType::StarGem || t == CandyType::Hypercube ||
           t == CandyType::Darksphere || t == CandyType::Butterfly;
}
}  // namespace

int Board::getShuffleableCandies(pro::List<CandySprite*>& list) {
    return getAliveCandies2(
        [](CandySprite* p) {
            // The cell is tested first because the next test reads through it. Specials and
            // butterflies keep their places.
            return p->cell && !p->cell->isPocketCell && p->kind.color != CandyColor::None &&
                   p->isMovable() && !isSpecialOrButterfly(p->kind.type);
        },
        list);
}

void Board::shakeCandies(bool byBooster, const std::function<void()>& done) {
    turn.shaking = true;
    showSceneEffect(byBooster ? "scrambling" : "no_more_swaps", false,
                    [this, done]() { shakeCandiesFormer(done); });
}

namespace {
// Top row first, so that the bottom row, which waits least, vanishes first.
void sortByRow(pro::List<CandySprite*>& list) {
    list.sort([](CandySprite* a, CandySprite* b) { return a->cell->row > b->cell->row; });
}
}  // namespace

void Board::shakeCandiesFormer(const std::function<void()>& done) {
    pro::List<CandySprite*> list;
    if (getShuffleableCandies(list) == 0) {
        // Nothing can move: outside a booster turn the level is lost at the next settle.
        if (!turn.freeTurn && level)
            level->isFailed = true;
        // With nothing to shuffle, the second stage is skipped, so the flag is cleared and the
        // callback run here instead.
        turn.shaking = false;
        if (done)
            done();
        return;
    }
    sortByRow(list);
    for (CandySprite* p : list) {
        p->runAction(
            engine::Sequence::create(engine::DelayTime::create((rows - p->cell->row - 1) * 0.15f),
                                     engine::ScaleTo::create(0.25f, 0.0f)));
    }
    // With 9 rows the top row starts after 1.2 s and is gone at 1.45 s; this fires at 1.5 s, when
    // all the pieces have shrunk.
    runAction(engine::Sequence::create(
        engine::DelayTime::create((rows + 1) * 0.15f),
        engine::CallFunc::create([this, done]() { shakeCandiesLatter(done); })));
}

void Board::shakeCandiesLatter(const std::function<void()>& done) {
    pro::List<CandySprite*> list;
    const int n = getShuffleableCandies(list);
    // With a single piece the loop does not run, which matters because the search below for a
    // different second index would never end.
    for (int k = 0; k < n - 1; ++k) {
        const int a = pro::Math::random(n);
        int b = pro::Math::random(n);
        while (b == a)
            b = pro::Math::random(n);
        swapCandiesInternal(list.items[a], list.items[b]);
    }
    // Sorted again, since the exchanges have given the pieces new rows.
    sortByRow(list);
    for (CandySprite* p : list) {
        // The exchanges changed cells, not sprite positions, so each piece is placed at its new
        // cell while still shrunk to nothing and then grows back.
        p->runAction(
            engine::Sequence::create(engine::DelayTime::create((rows - p->cell->row - 1) * 0.15f),
                                     engine::Place::create(getCellPos(p->cell->pos())),
                                     engine::ScaleTo::create(0.25f, pieceScale)));
    }
    runAction(engine::Sequence::create(engine::DelayTime::create((rows + 1) * 0.15f),
                                       engine::CallFunc::create([this, done]() {
                                           // Cleared before the callback, so the caller continues
                                           // with the shuffle already over.
                                           turn.shaking = false;
                                           if (done)
                                               done();
                                       })));
}
