// CandyPath: the planned fall of one piece, as a compact list of steps.
//
// Gravity plans on an integer map of the board, searching upwards from each empty cell,
// so a path is recorded backwards: its first step is the piece's last movement. A step
// packs a code in the high 16 bits and a count in the low 16 bits: 0 wait n × 0.15 s,
// 1 fall n rows straight down, 2 fall n cells diagonally from the upper right, 3 from the
// upper left. makeAction replays the steps from the end into one action list, followed
// by the landing squash. A piece owns its pending path until it starts moving.
#pragma once

#include <functional>
#include <vector>

#include "game/foundation/List.h"

namespace engine {
class FiniteTimeAction;
}
class Board;

class CandyPath {
public:
    enum Code { Wait = 0, Fall = 1, FromUpperRight = 2, FromUpperLeft = 3 };
    static constexpr float kStepTime = 0.15f;  // one row, or one wait unit
    static constexpr float kDiagonalFactor = 1.3f;
    static constexpr float kSquashTime = 0.08f;

    static constexpr int pack(int code, int count) { return (code << 16) | (count & 0xFFFF); }
    static constexpr int codeOf(int step) { return (step >> 16) & 0xFFFF; }
    static constexpr int countOf(int step) { return step & 0xFFFF; }

    pro::List<int> steps;

    // Adds count to the last step when it has the same code, else appends (code, count).
    void addStep(int code, int count);
    void addStep(int packed) { addStep(codeOf(packed), countOf(packed)); }
    // addStep of each of other's steps in order, so the junction merges.
    void addPath(const CandyPath& other);
    // `other` becomes an exact copy of this path.
    void copyTo(CandyPath& other) const;

    // Appends the actions of the steps, last step first, then the landing squash around
    // onArrive: scale (1.15 P, 0.82 P), onArrive, (0.82 P, 1.15 P), (P, P), 0.08 s each,
    // where P is the board's piece scale.
    void makeAction(std::vector<engine::FiniteTimeAction*>& actions, const Board* board,
                    const std::function<void()>& onArrive) const;
    // Seconds the replay takes until onArrive is called.
    float durationToArrival() const;
};
