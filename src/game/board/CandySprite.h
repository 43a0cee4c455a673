// CandySprite: everything that occupies a cell, from the gems the player swaps to the
// obstacles only explosions break.
//
// A piece is a node that knows its kind, its cell and its board, draws itself from one
// image or layout file (`body`), and answers the fixed questions the match engine asks:
// may it move, may it explode, does a neighbour's explosion hit it, does it stop line
// effects, do belts carry it. Kinds differ only in these answers and in three steps:
// how a hit lands (explode), how the piece shows its death (playExplosionAnimation) and
// how it ends (onDeath). Subclasses are in CandySprites.h.
//
// The pool (SpawnManager) creates, retains and recycles pieces: spawn → initWithKind →
// placed by the board → hits → explodeSelf → death animation → onDeath → back to the pool.
// Gravity gives a piece a pending CandyPath, which startMove replays as one action.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "game/foundation/CandyKind.h"
#include "game/foundation/Enums.h"

class Board;
class Cell;
class CandyPath;

class CandySprite : public engine::Node {
public:
    CandyKind kind;
    // The rules' id of the piece it shows (-1: none; Board::spriteOf the other way).
    int pieceId = -1;
    Cell* cell = nullptr;
    bool isNewlyConverted = false;
    bool isDying = false;
    bool isMoving = false;
    Board* board = nullptr;
    ExplosionAnimType explosionAnim = ExplosionAnimType::Default;
    engine::Node* body = nullptr;
    // Holds a layout body where the layout's root stood, so that the layout's animations,
    // whose tracks name nodes from that root ("body/gem"), run on it.
    engine::Node* animRoot = nullptr;
    std::string imageName;
    CandyPath* path = nullptr;     // pending fall, owned until the move starts
    std::string currentAnimation;  // last animation played with playAnim

    ~CandySprite() override;

    // Prepares a pooled piece for use: stores the kind and board, clears the flags and
    // draws the body. The extra value is read only by the blackhole.
    virtual bool initWithKind(CandyKind k, int extraValue, Board* b);
    // One hit; returns whether it counted (for a fixed piece: whether the cell pops it).
    virtual bool explode(ExplosionReason reason, int score, CandySprite* by);
    // Starts the piece's death; silent deaths skip the animation, score and target.
    virtual void explodeSelf(bool silent, int score, CandySprite* by);
    virtual bool isFixed() const { return false; }
    virtual bool isExplodable() const { return true; }
    virtual bool isMovable() const { return false; }
    virtual bool isExplodableByNeighbor() const { return false; }
    virtual bool isEffectiveToNeighbors() const { return false; }
    virtual bool isConveyable() const { return false; }
    virtual bool isGoldBlockable() const { return false; }
    // Rebuilds the body from the kind.
    virtual void updateImage();
    // Shows the death, then calls callback.
    virtual void playExplosionAnimation(const std::function<void()>& callback, CandySprite* by);
    // Ends the death: reports the kind and the score and goes back to the pool.
    virtual void onDeath(bool silent, int score, engine::Vec2 position);
    // The piece landed after a move.
    virtual void onEndMove() {}

    // Unless moving: stops the actions (when asked), restores the piece scale and snaps
    // the piece back onto its cell.
    void resetBehaviour(bool stopActions);
    // Shows an effect node at the piece through the board, or gives a pooled effect
    // back when the piece is not on screen.
    void showEffect(engine::Node* effect, float duration, float scale, bool returnIfHidden,
                    const std::function<void()>& done);
    // Plays a named animation of the piece's layout (only for pieces drawn from one).
    void playAnim(const std::string& name, bool loop, const std::function<void()>& onEnd);
    bool isLayoutImage() const;

    // ---- movement (gravity) ----
    // Replays the pending path towards `to`; false when there is none.
    bool startMove(Cell* to);
    // Leaves the cell slot and counts as moving.
    void startMove();
    // Lands in `to`.
    void endMove(Cell* to);
    // Drops the pending path.
    void resetForMove();
    // Takes ownership of a new pending path (the old one is deleted).
    void setPath(CandyPath* p);

protected:
    CandySprite() = default;
    // Scales the body to cover a cell (78 × 78 points), by type.
    void fitBody();
};
