// Level play state: targets, moves, score, stars and the colours of new pieces.
#include <algorithm>

#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/rules/Colours.h"

// ---- targets ----

int Level::reserveTarget(const CandyKind& k) {
    return rules::reserveTarget(workTargets, targetCount, k);
}

bool Level::isAllTargetsReserved() const {
    return rules::allTargetsReserved(workTargets, targetCount);
}

bool Level::isSuccess() const {
    return forceSuccess || rules::allTargetsMet(workTargets, targetCount);
}

int Level::getStar() const {
    return rules::starsFor(score, scores);
}

// ---- moves and score ----

void Level::follow(int newScore, int moves, const LevelTarget* decided) {
    if (newScore != score) {
        score = newScore;
        if (onScoreChanged)
            onScoreChanged(score);
    }
    for (int k = 0; k < targetCount; ++k) {
        if (decided[k].remaining == workTargets[k].remaining)
            continue;
        workTargets[k].remaining = decided[k].remaining;
        if (onTargetChanged)
            onTargetChanged(k, workTargets[k].remaining);
    }
    if (moves != remainMove) {
        remainMove = moves;
        if (onRemainChanged)
            onRemainChanged(remainMove);
    }
}

void Level::reset() {
    isFailed = false;
    butterflyEscaped = false;
    countdownRanOut = false;
    remainMove = moveCount;
    score = 0;
    for (int i = 0; i < targetCount; ++i) {
        workTargets[i].code = targets[i].code;
        workTargets[i].remaining = targets[i].remaining;
        workTargets[i].unreserved = targets[i].remaining;
    }
    generatedTotal = 0;
    std::fill(std::begin(generatedByType), std::end(generatedByType), 0);
    onTargetChanged = nullptr;
    onScoreChanged = nullptr;
    onRemainChanged = nullptr;
}

// ---- colours and new pieces ----

CandyColor Level::getRandomColor() const {
    return rules::drawColour({colors, colorCount}, pro::Math::sequence());
}

CandyColor Level::generateNewColor(CandyColor a, CandyColor b) const {
    // A set of one or two colours can exclude itself (two same-coloured gems above, two of
    // the other colour to the left): then one plain draw keeps the fill random and unbiased
    // instead of drawing forever (rules/Colours.h).
    return rules::drawColourAvoiding({colors, colorCount}, a, b, pro::Math::sequence());
}

CandyKind Level::generateNewCandy(bool /*unused*/, CandyColor a, CandyColor b) {
    CandyKind kind;
    if (colorCount > 0) {
        kind.type = CandyType::PrimaryGem;
        kind.color = generateNewColor(a, b);
    }
    onGenerateNewCandy(kind);
    return kind;
}

void Level::onGenerateNewCandy(const CandyKind& k) {
    int t = toInt(k.type);
    if (t <= 0 || t >= kCandyTypeCount)
        return;
    ++generatedTotal;
    ++generatedByType[t];
}

void Level::onInitCandySpawn(const CandyKind& /*k*/) {}

void Level::fillAllcolor() {
    savedColorCount = colorCount;
    colorCount = kMaxColors;
    for (int k = 0; k < kMaxColors; ++k)
        colors[k] = static_cast<CandyColor>(k + 1);
}

void Level::resetfillcolor() {
    std::copy(std::begin(colorBackup), std::end(colorBackup), std::begin(colors));
    colorCount = savedColorCount;
}
