// The conveyer step.
#include "game/rules/Conveyers.h"

#include <cstdlib>

namespace rules {

std::vector<ConveyerMove> planConveyers(const ConveyerBoard& board,
                                        const std::vector<std::vector<pro::IntVec2>>& chains) {
    std::vector<ConveyerMove> moves;
    for (const std::vector<pro::IntVec2>& chain : chains) {
        bool rides = true;
        for (const pro::IntVec2& pos : chain) {
            const ConveyerBoard::Cell* c = board.at(pos);
            // One refusing piece, pocket or absent tile holds back the whole chain; an empty tile
            // does not, whatever its rides flag says.
            if (!c || c->pocket || (c->piece && !c->rides)) {
                rides = false;
                break;
            }
        }
        if (!rides)
            continue;
        for (const pro::IntVec2& pos : chain) {
            const ConveyerBoard::Cell* c = board.at(pos);
            // A tile whose belt leads nowhere usable is skipped alone, and the rest of its chain
            // still moves.
            if (!c->piece || !board.grid.contains(c->next.row, c->next.col) || !board.at(c->next))
                continue;
            const pro::IntVec2 d = c->next - pos;
            // From (2,5) to (2,0) the distances add up to 5, so it wraps.
            moves.push_back({pos, c->next, std::abs(d.row) + std::abs(d.col) != 1});
        }
    }
    return moves;
}

}  // namespace rules
