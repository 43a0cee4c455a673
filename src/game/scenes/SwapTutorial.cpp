// Level 1's hand showing the first swap.
#include "game/scenes/SwapTutorial.h"

#include <new>

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "engine/ui/Text.h"
#include "game/board/ArtLoader.h"
#include "game/board/Board.h"
#include "game/level/Level.h"
#include "game/services/GameData.h"

namespace {

constexpr float kDragSeconds = 0.7f;
constexpr float kRestSeconds = 0.5f;
constexpr float kTextWidth = 600.0f;  // design points: wraps inside the board's width
// The hand's fingertip sits at the top left of its picture.
const engine::Vec2 kFingertip(0.3f, 0.85f);

}  // namespace

// The move count at creation is the baseline update compares with to notice the first swap. A null
// level gives 0 here, and update then does nothing.
SwapTutorial* SwapTutorial::create(Board* board, Level* level, GameData* data) {
    auto* t = new (std::nothrow) SwapTutorial();
    if (!t || !t->init()) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    t->_board = board;
    t->_level = level;
    t->_data = data;
    t->_movesAtStart = level ? level->remainMove : 0;
    t->scheduleUpdate();
    return t;
}

bool SwapTutorial::hintDrag(Board& board, pro::IntVec2* from, pro::IntVec2* to) {
    // Room for two swaps per cell, one to the right and one down, on the largest board.
    int values[2 * Board::kMaxRows * Board::kMaxCols];
    int order[2 * Board::kMaxRows * Board::kMaxCols];
    const int n = board.getSwapPossibilities(values, order);
    // The hint is the first of the highest judgements, as the board's own hint takes it.
    int best = 0;
    // The strict comparison keeps the earliest of equal values.
    for (int k = 1; k < n; ++k) {
        if (values[k] > values[best])
            best = k;
    }
    // The test for n comes first because with no candidates values[0] was never filled.
    if (n == 0 || values[best] <= 0)
        return false;
    // An index is cell × 2 plus the direction. With 8 columns, 37 is cell 18, so row 2, column 2;
    // being odd it means Down, and the neighbour is row 3, column 2.
    const pro::IntVec2 start((best / 2) / board.cols, (best / 2) % board.cols);
    const Direction dir = best % 2 ? Direction::Down : Direction::Right;
    const pro::IntVec2 next(start.row + (dir == Direction::Down ? 1 : 0),
                            start.col + (dir == Direction::Right ? 1 : 0));
    int hint[7] = {};
    board.canSwapCandies(start, dir, nullptr, false, false, hint, nullptr);
    // hint[6] == 0: the match forms at `start`, so the piece at `next` moves into it.
    const bool nextMoves = hint[6] == 0;
    *from = nextMoves ? next : start;
    *to = nextMoves ? start : next;
    return true;
}

engine::Vec2 SwapTutorial::cellHere(const pro::IntVec2& cell) const {
    const engine::Vec2 world = _board->cellToWorld(cell);
    return getParent() ? getParent()->convertToNodeSpace(world) : world;
}

void SwapTutorial::update(float) {
    if (!_board || !_level)
        return;
    if (_level->remainMove < _movesAtStart) {
        finish();  // the player swapped: the lesson is learnt
        return;
    }
    if (_hand || !_board->isAwaitingSwap() || _board->busyCount != 0)
        return;
    pro::IntVec2 from, to;
    if (hintDrag(*_board, &from, &to))
        show(from, to);
}

void SwapTutorial::show(const pro::IntVec2& from, const pro::IntVec2& to) {
    const engine::Vec2 a = cellHere(from), b = cellHere(to);
    _hand = ArtLoader::createSprite("images/ui/common/hand.png");
    _hand->setName(kHandName);
    _hand->setAnchorPoint(kFingertip);
    _hand->setPosition(a);
    addChild(_hand, 2);
    // One round lasts 1.65 s: 0.15 in, 0.7 drag, 0.15 hold, 0.15 out, 0.5 rest. Place brings the
    // hand back to the start while it is faded out.
    _hand->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::Place::create(a), engine::FadeIn::create(0.15f),
        engine::MoveTo::create(kDragSeconds, b), engine::DelayTime::create(0.15f),
        engine::FadeOut::create(0.15f), engine::DelayTime::create(kRestSeconds))));

    auto* text = engine::Text::create("", "fonts/DejaVuSans-Bold.ttf", 30);
    text->setName(kTextName);
    text->setTextAreaSize(engine::Size(kTextWidth, 0));
    text->setTextHorizontalAlignment(engine::TextHAlignment::Center);
    text->enableOutline(engine::Color4B(60, 30, 90, 255), 3);
    // The line is centred 1.6 cell heights above the middle cell of row 0.
    const float above = _board->cellSize.height * 1.6f;
    const engine::Vec2 top = cellHere({0, _board->cols / 2});
    text->setPosition(engine::Vec2(top.x, top.y + above));
    addChild(text, 1);
    _text = text;
    // The text was created empty; filling it here means the first showing and a language change
    // share one path.
    onLanguageChanged();
}

void SwapTutorial::onLanguageChanged() {
    // _text is null before show and after finish, and the cast then gives null, so a language
    // change at those times does nothing.
    if (auto* text = dynamic_cast<engine::Text*>(_text))
        text->setString(pro::Localization::getInstance()->getString(kTextKey));
}

void SwapTutorial::finish() {
    unscheduleUpdate();
    if (_data)
        _data->setSwapTutorialShown(true);
    // Cleared before the children go, since these pointers do not own the nodes and would dangle.
    _hand = _text = nullptr;
    // Gone at once; the node itself leaves with the next action step, outside this update.
    removeAllChildren();
    runAction(engine::RemoveSelf::create());
}
