// Level play state: targets, moves, score, stars and the colours of new pieces.
#include <algorithm>

#include "game/foundation/Math.h"
#include "game/level/Level.h"

// ---- targets ----

int Level::reserveTarget(const CandyKind& k) {
    for (int i = 0; i < targetCount; ++i) {
        if (workTargets[i].unreserved > 0 && workTargets[i].reserve(k))
            return i;
    }
    return -1;
}

bool Level::isAllTargetsReserved() const {
    for (int i = 0; i < targetCount; ++i) {
        if (workTargets[i].unreserved > 0)
            return false;
    }
    return true;
}

void Level::onCandyAcquired(const CandyKind& k) {
    for (int i = 0; i < targetCount; ++i) {
        if (workTargets[i].remaining > 0 && workTargets[i].accept(k)) {
            if (onTargetChanged)
                onTargetChanged(i, workTargets[i].remaining);
            return;
        }
    }
}

bool Level::isSuccess() const {
    if (forceSuccess)
        return true;
    for (int i = 0; i < targetCount; ++i) {
        if (workTargets[i].remaining > 0)
            return false;
    }
    return true;
}

int Level::getStar() const {
    if (score >= scores[2])
        return 3;
    if (score >= scores[1])
        return 2;
    if (score >= scores[0])
        return 1;
    return 0;
}

// ---- moves and score ----

void Level::addScore(int n) {
    score += n;
    if (onScoreChanged)
        onScoreChanged(score);
}

void Level::onNewTurn() {
    if (remainMove <= 0)
        return;
    --remainMove;
    if (onRemainChanged)
        onRemainChanged(remainMove);
}

int Level::decRemainMove(int n) {
    // A negative request takes nothing (it must never hand moves back).
    int taken = std::max(0, std::min(n, remainMove));
    remainMove -= taken;
    if (onRemainChanged)
        onRemainChanged(remainMove);
    return taken;
}

void Level::incRemainMove(int n) {
    if (n <= 0)
        return;
    remainMove += n;
    if (onRemainChanged)
        onRemainChanged(remainMove);
}

void Level::reset() {
    isFailed = false;
    butterflyEscaped = false;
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
    if (colorCount <= 0)
        return CandyColor::None;
    return colors[pro::Math::random(colorCount)];
}

CandyColor Level::generateNewColor(CandyColor a, CandyColor b) const {
    if (colorCount <= 0)
        return CandyColor::None;
    bool anyOther =
        std::any_of(colors, colors + colorCount, [&](CandyColor c) { return c != a && c != b; });
    // A set of one or two colours can exclude itself (two same-coloured gems above, two
    // of the other colour to the left). Then no colour avoids a line; one plain draw from
    // the set keeps the fill random and unbiased instead of drawing forever.
    if (!anyOther)
        return getRandomColor();
    CandyColor c;
    do {
        c = colors[pro::Math::random(colorCount)];
    } while (c == a || c == b);
    return c;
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
