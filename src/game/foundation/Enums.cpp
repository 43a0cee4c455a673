/*
 * Looks up the board's wobble; both queries go through one filter, so they agree on which types
 * can play.
 */
#include "game/foundation/Enums.h"

#include "game/foundation/Math.h"

namespace {

const BoardAnimation* playableAnimation(BoardAnimationType t) {
    int v = static_cast<int>(t);
    if (v < 0 || v > static_cast<int>(BoardAnimationType::FlameStar))
        return nullptr;
    const BoardAnimation& a = gBoardAnimations[v];
    return (a.angle > 0.0f && a.odds > 0) ? &a : nullptr;
}

}  // namespace

bool boardAnimationPlays(BoardAnimationType t) {
    const BoardAnimation* a = playableAnimation(t);
    // With odds 6 the draw is 0 to 5, so FlameStar plays about one time in six; a null entry stops
    // before drawing.
    return a && pro::Math::presentation().range(0, a->odds) == 1;
}

float boardAnimationAngle(BoardAnimationType t) {
    const BoardAnimation* a = playableAnimation(t);
    return a ? a->angle : 0.0f;
}
