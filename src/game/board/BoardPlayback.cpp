// The board's side of its rules' play: which sprite shows which of the rules' pieces.
//
// The rules name a piece when it appears (Placed: the first fill and the sources' new pieces;
// Converted: a conversion's new piece) and let it go when its death ends (Died) or it is
// converted (a butterfly flying off: Escaped). The board makes its sprites at the same moments, a
// fraction of a frame before or after; each side's newcomers wait in order until the other side's
// newcomer of the same cell and kind arrives.
#include <algorithm>

#include "game/board/Board.h"
#include "game/board/CandySprite.h"

void Board::resetPlayback() {
    _spriteOfPiece.clear();
    _placements.clear();
    _unnamed.clear();
}

CandySprite* Board::spriteOf(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= _spriteOfPiece.size())
        return nullptr;
    return _spriteOfPiece[static_cast<size_t>(id)];
}

void Board::playBackEvents() {
    for (const rules::Event& e : _rules.events()) {
        switch (e.type) {
            case rules::EventType::Placed:
                _placements.push_back({e.piece, e.cell, e.kind});
                break;
            case rules::EventType::Converted:
                forgetPiece(e.piece);
                _placements.push_back({e.other, e.cell, e.kind});
                break;
            case rules::EventType::Died:
            case rules::EventType::Escaped:  // a butterfly flying off leaves without a death
                forgetPiece(e.piece);
                break;
            default:
                break;
        }
    }
    _rules.clearEvents();
    pairPlacements();
}

void Board::nameSprite(CandySprite* sprite, pro::IntVec2 cell) {
    if (!sprite)
        return;
    // A pooled sprite may still be named for the piece it showed before.
    if (sprite->pieceId != -1 && spriteOf(sprite->pieceId) == sprite)
        _spriteOfPiece[static_cast<size_t>(sprite->pieceId)] = nullptr;
    sprite->pieceId = -1;
    _unnamed.push_back({sprite, cell, sprite->kind});
    pairPlacements();
}

void Board::pairPlacements() {
    for (auto u = _unnamed.begin(); u != _unnamed.end();) {
        const auto placed = std::find_if(
            _placements.begin(), _placements.end(),
            [&](const Placement& p) { return p.cell == u->cell && p.kind == u->kind; });
        if (placed == _placements.end()) {
            ++u;
            continue;
        }
        bindSprite(u->sprite, placed->piece);
        _placements.erase(placed);
        u = _unnamed.erase(u);
    }
}

void Board::bindSprite(CandySprite* sprite, int piece) {
    if (piece < 0)
        return;
    if (static_cast<size_t>(piece) >= _spriteOfPiece.size())
        _spriteOfPiece.resize(static_cast<size_t>(piece) + 1, nullptr);
    CandySprite*& slot = _spriteOfPiece[static_cast<size_t>(piece)];
    if (slot && slot != sprite && slot->pieceId == piece)
        slot->pieceId = -1;
    slot = sprite;
    sprite->pieceId = piece;
}

void Board::forgetPiece(int piece) {
    // A piece gone before its sprite came needs none.
    _placements.erase(std::remove_if(_placements.begin(), _placements.end(),
                                     [&](const Placement& p) { return p.piece == piece; }),
                      _placements.end());
    CandySprite* sprite = spriteOf(piece);
    if (!sprite)
        return;
    if (sprite->pieceId == piece)
        sprite->pieceId = -1;
    _spriteOfPiece[static_cast<size_t>(piece)] = nullptr;
}
