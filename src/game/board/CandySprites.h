// The piece classes, one per family of CandyType. Each answers the match engine's
// questions with constants (the table below reads across a class's predicates) and
// overrides only the steps its kind does differently:
//
//   class        fixed explodable movable byNeighbour toNeighbours conveyable goldBlockable
//   Fixed/Crystal  y      y          -        -            -           -           -
//   Wall           y      y          -        -            -           -           -   (areas only)
//   Gold, Pocket   y      -          -        -            -           -           -
//   Color family   -      y          y        -            y           y           -
//   Tied           -      y          -        -            -           -           -
//   Hyper/Dark     -      y          y        -            y           y           -
//   Rock           -      y          -        y            -           y           y
//   Blackhole      -      -          -        -            -           -           y
//   Jetstream      -      -          -        -            -           y           y
//   Icebomb        -      y          y        -            -           y           -
//
// Ranged pieces (rocks, crystals, walls) lose one strength per hit by stepping their type
// down within the family and redrawing; only the weakest dies. Gold turns to lead on the
// first hit and to gold on the second, and stays in its cell for the rest of the level.
#pragma once

#include "game/board/CandySprite.h"

class FixedCandySprite : public CandySprite {
public:
    bool isFixed() const override { return true; }
    // The cell's own piece exploding does not reach it; only an area explosion of the
    // cell does.
    virtual bool isExplodableOnlyBySpecials() const { return false; }

protected:
    // Steps the type down by one within its family and redraws.
    void stepDown();
};

class CrystalCandySprite : public FixedCandySprite {
public:
    static CrystalCandySprite* create();
    bool explode(ExplosionReason reason, int score, CandySprite* by) override;
};

class WallCandySprite : public FixedCandySprite {
public:
    static WallCandySprite* create();
    bool isExplodableOnlyBySpecials() const override { return true; }
    bool explode(ExplosionReason reason, int score, CandySprite* by) override;
};

class GoldCandySprite : public FixedCandySprite {
public:
    static GoldCandySprite* create();
    int hitCount = 0;
    bool initWithKind(CandyKind k, int extraValue, Board* b) override;
    bool isExplodable() const override { return false; }
    bool explode(ExplosionReason reason, int score, CandySprite* by) override;
    void playExplosionAnimation(const std::function<void()>& callback, CandySprite* by) override;
    void onDeath(bool silent, int score, engine::Vec2 position) override;
};

class PocketCandySprite : public FixedCandySprite {
public:
    static PocketCandySprite* create();
    bool isExplodable() const override { return false; }
};

class ColorCandySprite : public CandySprite {
public:
    static ColorCandySprite* create();
    bool isMovable() const override { return true; }
    bool isEffectiveToNeighbors() const override { return true; }
    bool isConveyable() const override { return true; }
};

// A sky gem shares its body with the primary gem of its colour and wears small wings
// behind it (the child "wings"), so players can spot the gems a sky-gem target counts.
class SkyCandySprite : public ColorCandySprite {
public:
    static SkyCandySprite* create();
    // Rebuilds the body, then keeps exactly one "wings" child while the piece is a sky
    // gem (and none once it is something else).
    void updateImage() override;
};

class ButterflyCandySprite : public ColorCandySprite {
public:
    static ButterflyCandySprite* create();
    int urgency = 0;  // 0 far from the exit, 1 just below it, 2 on it
    bool initWithKind(CandyKind k, int extraValue, Board* b) override;
    void onEndMove() override { updateState(); }
    // Re-reads the urgency from the cell and switches the animation when it changed.
    void updateState();
};

class FlameCandySprite : public ColorCandySprite {
public:
    static FlameCandySprite* create();
};

class StarCandySprite : public ColorCandySprite {
public:
    static StarCandySprite* create();
};

class TiedCandySprite : public ColorCandySprite {
public:
    static TiedCandySprite* create();
    bool isMovable() const override { return false; }
    bool isEffectiveToNeighbors() const override { return false; }
    bool isConveyable() const override { return false; }
};

class HypercubeCandySprite : public CandySprite {
public:
    static HypercubeCandySprite* create();
    bool isMovable() const override { return true; }
    bool isEffectiveToNeighbors() const override { return true; }
    bool isConveyable() const override { return true; }
};

class DarksphereCandySprite : public CandySprite {
public:
    static DarksphereCandySprite* create();
    bool isMovable() const override { return true; }
    bool isEffectiveToNeighbors() const override { return true; }
    bool isConveyable() const override { return true; }
};

class RockCandySprite : public CandySprite {
public:
    static RockCandySprite* create();
    bool isExplodableByNeighbor() const override { return true; }
    bool isConveyable() const override { return true; }
    bool isGoldBlockable() const override { return true; }
    bool explode(ExplosionReason reason, int score, CandySprite* by) override;
};

// A blackhole swallows the other pieces of its block every few turns. Its counter runs
// down through the swallowing phase (positive) and up through the resting phase
// (negative); the label shows how many turns are left.
class BlackholeCandySprite : public CandySprite {
public:
    static BlackholeCandySprite* create();
    int swallowTurns = 1;
    int restTurns = 1;
    int counter = 1;
    engine::Node* label = nullptr;

    // The extra value packs the counters in decimal: hundreds the swallow turns, tens the
    // rest turns, units the starting point.
    bool initWithKind(CandyKind k, int extraValue, Board* b) override;
    bool isExplodable() const override { return false; }
    bool isGoldBlockable() const override { return true; }
    // One turn passes; true when the blackhole acts now (swallowNow: it swallows, else it
    // opens its block again).
    bool updateState(bool& swallowNow);
    // Starts the next phase: resting after a swallow, swallowing otherwise.
    void resetState(bool afterSwallow);
    void updateLabel();
};

class JetstreamCandySprite : public CandySprite {
public:
    static JetstreamCandySprite* create();
    bool isExplodable() const override { return false; }
    bool isConveyable() const override { return true; }
    bool isGoldBlockable() const override { return true; }
};

class IcebombCandySprite : public CandySprite {
public:
    static IcebombCandySprite* create();
    bool isMovable() const override { return true; }
    bool isConveyable() const override { return true; }
};
