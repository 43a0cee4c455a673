// TargetBar: the top strip of the in-level screen: moves left, the score with a radial
// star meter and three stars, and up to two targets with icon, count and check mark.
//
// A plain object held by GamePlayScene; every node it touches belongs to the scene graph
// ("top" of "scene/GameScene.csb"). It has no game logic: the scene wires the level's
// change listeners to updateTarget, updateMoveTime and updateScore. initWithLevel also
// writes the screen position of each target icon into the level, so that collected pieces
// can fly to it.
#pragma once

namespace engine {
class Node;
class ProgressTimer;
class Sprite;
}  // namespace engine

class Level;

class TargetBar {
public:
    // Share of the meter of each star's segment, then of the overflow above three stars.
    static constexpr float kSegmentWeights[3] = {55.0f, 15.0f, 15.0f};
    static constexpr float kOverflowWeight = 15.0f;

    TargetBar() = default;
    ~TargetBar() = default;

    // Fills the bar in `top` for `level` (not owned). True.
    bool initWithLevel(Level* level, engine::Node* top);
    void updateMoveTime();
    void updateMove();
    // Target slot 0 or 1 has `remaining` pieces to go (below 1: met, the check shows).
    void updateTarget(int index, int remaining);
    void updateScore(int score);

    // What the bar shows, for tests.
    float getMeterPercent() const;
    int getStarsShown() const { return _starsShown; }
    engine::Node* getStar(int i) const { return _stars[i]; }
    engine::Node* getScoreLabel() const { return _scoreLabel; }
    engine::Node* getMoveLabel() const { return _moveLabel; }
    engine::Node* getTargetCount(int i) const { return _targetCounts[i]; }
    engine::Node* getTargetCheck(int i) const { return _targetChecks[i]; }

private:
    Level* _level = nullptr;
    engine::Node* _moveLabel = nullptr;
    engine::Sprite* _targetIcons[2] = {};
    engine::Node* _targetChecks[2] = {};
    engine::Node* _targetCounts[2] = {};
    engine::ProgressTimer* _starMeter = nullptr;
    engine::Node* _scoreLabel = nullptr;
    engine::Node* _stars[3] = {};
    int _starSteps[3] = {0, 0, 0};
    int _starsShown = 0;
};
