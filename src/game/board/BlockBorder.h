// BlockBorder: the edge images of one cell of a block, in the style of the block's type.
//
// An automatic block is drawn with straight edges, rounded outer corners and concave
// inner corners worked out from the cell's inner outline and from which diagonal
// neighbours belong to the same block; a blackhole block with plain edges and inverted
// corners; a block the player drags with the soft cloud background of its layout, whose
// animation starts at a random frame so that neighbouring cells do not pulse together.
// Kept by its cell (Cell::blockBorder) and carried along when the block moves.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "game/foundation/Enums.h"

class BlockBorder : public engine::Node {
public:
    struct Part {
        std::string image;  // frame name under "images/board/"
        engine::Vec2 position;
        float rotation = 0.0f;
        engine::Vec2 scale{1.0f, 1.0f};
    };

    static BlockBorder* create();
    bool initWithInfo(BlockType type, const engine::Size& cellSize, int mask, bool upLeft,
                      bool lowerLeft, bool lowerRight, bool upRight);
    void onEnter() override;

    BlockType getType() const { return type; }
    const std::vector<Part>& getParts() const { return parts; }
    // The edge images of an automatic or blackhole block cell, without building nodes.
    static std::vector<Part> layout(BlockType type, int mask, bool upLeft, bool lowerLeft,
                                    bool lowerRight, bool upRight);

private:
    BlockType type = BlockType::Manual;
    std::vector<Part> parts;
    engine::Node* manualBody = nullptr;
};
