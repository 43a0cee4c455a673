// CandyList: a group of pieces that explode together.
//
// A match, a special piece's area, a booster's target or a blackhole's catch: the board
// queues groups on `Board::pendingLists` and the explode phase sets each off once its
// delay has run out. The group refers to its pieces (it never owns them) and may hold null
// entries for pieces converted while it waited; `extraCells` are cells hit as areas when
// it explodes. Whoever holds the pointer owns the group; once queued the board does.
#pragma once

#include <functional>

#include "game/foundation/Enums.h"
#include "game/foundation/List.h"
#include "game/rules/MatchShape.h"

class CandySprite;
class Cell;

// The special piece a match group makes (game/rules/MatchShape.h).
using MatchShape = rules::MatchShape;

class CandyList {
public:
    float delay = 0.0f;     // seconds left before the group explodes
    bool fromSwap = false;  // found judging the player's swap: the special comes from piece 0
    ExplosionReason reason = ExplosionReason::Match;
    MatchShape shape = MatchShape::None;
    pro::List<CandySprite*> candies;
    pro::List<Cell*> extraCells;
    bool hitAllLayers = false;  // how extraCells are hit (Cell::onSelfExplosion)
    std::function<void()> onExploded;

    // Room for `capacity` pieces (8 when it is 0 or less).
    explicit CandyList(int capacity) : candies(capacity), extraCells(8) {}
    CandyList(const CandyList&) = delete;
    CandyList& operator=(const CandyList&) = delete;

    // Forgets pieces, cells and shape, for reuse.
    void clear() {
        candies.removeAll();
        extraCells.removeAll();
        shape = MatchShape::None;
    }
};

// The board's queue of groups: owns them and deletes those still queued when it goes.
class CandyListQueue : public pro::List<CandyList*> {
public:
    CandyListQueue() : pro::List<CandyList*>(16) {}
    ~CandyListQueue() { deleteAll(); }
    CandyListQueue(const CandyListQueue&) = delete;
    CandyListQueue& operator=(const CandyListQueue&) = delete;
    void deleteAll() {
        removeAll([](CandyList*& l) { delete l; });
    }
};
