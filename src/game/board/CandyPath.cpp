// CandyPath: the steps of a planned fall as moves and delays.
#include "game/board/CandyPath.h"

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "game/board/Board.h"

// Turns packed fall steps into a run of engine actions that the caller plays in sequence. Each
// step is unpacked into a code and a count, which give its duration and its displacement in cell
// sizes. With 60 by 60 cells, a FromUpperRight step of count 2 becomes one diagonal move of (-120,
// -120).
void CandyPath::makeAction(std::vector<engine::FiniteTimeAction*>& actions, const Board* board,
                           const std::function<void()>& onArrive) const {
    const float w = board->cellSize.width;
    const float h = board->cellSize.height;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const int code = codeOf(*it);
        const int n = countOf(*it);
        const float t = stepDuration(code, n);
        switch (code) {
            case Wait:
                actions.push_back(engine::DelayTime::create(t));
                break;
            case Fall:
                actions.push_back(engine::MoveBy::create(t, engine::Vec2(0.0f, -n * h)));
                break;
            case FromUpperRight:
                actions.push_back(engine::MoveBy::create(t, engine::Vec2(-n * w, -n * h)));
                break;
            case FromUpperLeft:
                actions.push_back(engine::MoveBy::create(t, engine::Vec2(n * w, -n * h)));
                break;
            default:  // codes of 4 and more are not movements
                break;
        }
    }
    const float p = board->pieceScale;
    // Arrival is reported between squash steps, so onArrive runs 0.08 s after the last fall step
    // and 0.16 s of scaling still follows it.
    actions.push_back(engine::ScaleTo::create(kSquashTime, 1.15f * p, 0.82f * p));
    actions.push_back(engine::CallFunc::create(onArrive));
    actions.push_back(engine::ScaleTo::create(kSquashTime, 0.82f * p, 1.15f * p));
    actions.push_back(engine::ScaleTo::create(kSquashTime, p, p));
}
