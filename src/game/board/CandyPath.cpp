/*
 * Packs a piece's fall into steps and turns them into timed actions. The two readers,
 * durationToArrival and makeAction, both walk the list from its end and share stepDuration, so the
 * predicted arrival matches the time the actions take.
 */
#include "game/board/CandyPath.h"

#include <cmath>

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "game/board/Board.h"

void CandyPath::addStep(int code, int count) {
    // Merging also sets the timing: Fall 2 and Fall 1 kept apart would take 0.21 + 0.15 s, while
    // the merged Fall 3 takes 0.26 s as one drop.
    if (steps.count > 0 && codeOf(steps.items[steps.count - 1]) == code) {
        int& last = steps.items[steps.count - 1];
        last = pack(code, countOf(last) + count);
        return;
    }
    steps.add(pack(code, count));
}

void CandyPath::addPath(const CandyPath& other) {
    for (int i = 0; i < other.steps.count; ++i)
        addStep(other.steps.items[i]);
}

void CandyPath::copyTo(CandyPath& other) const {
    other.steps = steps;
}

static float stepDuration(int code, int n) {
    switch (code) {
        case CandyPath::Wait:
            return n * CandyPath::kStepTime;
        case CandyPath::Fall:
            // Time grows with the square root of the distance, as in free fall: 1 row takes 0.15
            // s, 4 rows take 0.30 s.
            return std::sqrt(static_cast<float>(n)) * CandyPath::kStepTime;
        case CandyPath::FromUpperRight:
        case CandyPath::FromUpperLeft:
            return std::sqrt(static_cast<float>(n)) * CandyPath::kStepTime *
                   CandyPath::kDiagonalFactor;
        default:
            return 0.0f;
    }
}

float CandyPath::durationToArrival() const {
    float total = 0.0f;
    for (int i = steps.count - 1; i >= 0; --i)
        total += stepDuration(codeOf(steps.items[i]), countOf(steps.items[i]));
    // Two wait units and a fall of 4 rows give 0.30 + 0.30 + 0.08 = 0.68 s.
    return total + kSquashTime;
}

void CandyPath::makeAction(std::vector<engine::FiniteTimeAction*>& actions, const Board* board,
                           const std::function<void()>& onArrive) const {
    const float w = board->cellSize.width;
    const float h = board->cellSize.height;
    for (int i = steps.count - 1; i >= 0; --i) {
        int code = codeOf(steps.items[i]);
        int n = countOf(steps.items[i]);
        float t = stepDuration(code, n);
        switch (code) {
            case Wait:
                actions.push_back(engine::DelayTime::create(t));
                break;
            case Fall:
                // Rows count downwards while y grows upwards, hence the minus.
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
    actions.push_back(engine::ScaleTo::create(kSquashTime, 1.15f * p, 0.82f * p));
    // The last two scalings play after the landing is reported; a new move may cut them short,
    // because resetBehaviour restores the piece scale.
    actions.push_back(engine::CallFunc::create(onArrive));
    actions.push_back(engine::ScaleTo::create(kSquashTime, 0.82f * p, 1.15f * p));
    actions.push_back(engine::ScaleTo::create(kSquashTime, p, p));
}
