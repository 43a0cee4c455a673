// CandyPath: a piece's planned fall (rules::FallPath) played back as actions.
//
// Gravity's plan (game/rules/Gravity.h) gives every moving piece its steps, last movement
// first; makeAction replays them from the end into one action list, each step as long as
// the rules say, followed by the landing squash. A piece owns its pending path until it
// starts moving.
#pragma once

#include <functional>
#include <vector>

#include "game/rules/FallPath.h"

namespace engine {
class FiniteTimeAction;
}
class Board;

class CandyPath : public rules::FallPath {
public:
    CandyPath() = default;
    explicit CandyPath(const rules::FallPath& path) : rules::FallPath(path) {}

    // Appends the actions of the steps, last step first, then the landing squash around
    // onArrive: scale (1.15 P, 0.82 P), onArrive, (0.82 P, 1.15 P), (P, P), 0.08 s each,
    // where P is the board's piece scale.
    void makeAction(std::vector<engine::FiniteTimeAction*>& actions, const Board* board,
                    const std::function<void()>& onArrive) const;
};
