// FallPath: the planned fall of one piece, as a compact list of steps with their times.
//
// Gravity plans upwards from each empty cell, so a path is recorded backwards: its first
// step is the piece's last movement, and it is replayed from the end. A step packs a code in
// the high 16 bits and a count in the low 16 bits: 0 wait n × 0.15 s, 1 fall n rows straight
// down in √n × 0.15 s, 2 and 3 fall n cells diagonally from the upper right or left in
// √n × 0.15 × 1.3 s; codes of 4 and more are no movement and take no time. The landing
// squash follows the last step: the piece counts as arrived 0.08 s into it.
#pragma once

#include <vector>

namespace rules {

struct FallPath {
    enum Code { Wait = 0, Fall = 1, FromUpperRight = 2, FromUpperLeft = 3 };
    static constexpr float kStepTime = 0.15f;  // one row, or one wait unit
    static constexpr float kDiagonalFactor = 1.3f;
    static constexpr float kSquashTime = 0.08f;

    static constexpr int pack(int code, int count) { return (code << 16) | (count & 0xFFFF); }
    static constexpr int codeOf(int step) { return (step >> 16) & 0xFFFF; }
    static constexpr int countOf(int step) { return step & 0xFFFF; }
    // Seconds that a step of `code` over `count` takes (0 for a code that is no movement).
    static float stepDuration(int code, int count);

    std::vector<int> steps;  // packed, last movement first

    // Adds count to the last step when it has the same code, else appends (code, count).
    void addStep(int code, int count);
    void addStep(int packed) { addStep(codeOf(packed), countOf(packed)); }
    // addStep of each of other's steps in order, so the junction merges.
    void addPath(const FallPath& other);
    // Seconds from the start of the replay until the piece arrives in its cell.
    float durationToArrival() const;

    bool operator==(const FallPath&) const = default;
};

}  // namespace rules
