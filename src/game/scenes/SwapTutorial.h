// SwapTutorial: level 1's first lesson, a hand that shows how to swap two gems.
//
// On the player's first visit to level 1 the in-level scene adds one. As soon as the board
// waits for a move, a hand drags the first hint's moving piece onto its neighbour, again
// and again, under a line of text; it neither holds play nor takes touches. The player's
// first swap (a move spent) ends it and stores that it was shown, so it never comes back.
#pragma once

#include "engine/core/Node.h"
#include "game/foundation/IntVec2.h"
#include "game/services/Localization.h"

class Board;
class GameData;
class Level;

class SwapTutorial : public engine::Node, public pro::ILocalized {
public:
    static constexpr const char* kHandName = "swap_tutorial_hand";
    static constexpr const char* kTextName = "swap_tutorial_text";
    static constexpr const char* kTextKey = "tutorial_swap";

    static SwapTutorial* create(Board* board, Level* level, GameData* data);

    // The drag of the board's first hint: the piece that moves and the cell it moves to.
    // False when the board offers no swap.
    static bool hintDrag(Board& board, pro::IntVec2* from, pro::IntVec2* to);

    void update(float dt) override;
    void onLanguageChanged() override;
    bool isShowing() const { return _hand != nullptr; }

private:
    SwapTutorial() = default;
    void show(const pro::IntVec2& from, const pro::IntVec2& to);
    void finish();
    engine::Vec2 cellHere(const pro::IntVec2& cell) const;

    Board* _board = nullptr;
    Level* _level = nullptr;
    GameData* _data = nullptr;
    int _movesAtStart = 0;
    engine::Node* _hand = nullptr;
    engine::Node* _text = nullptr;
};
