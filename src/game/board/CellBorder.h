// CellBorder: the edge images drawn around one cell, from a Direction mask of the sides
// that lie on an outline.
//
// The board draws two per cell: the outer style along the outline of the board surface
// and the inner style along block outlines. Straight edges are stretched along their
// length; an edge shared with the right or lower neighbour's outline is drawn once more
// half a cell on, so that the outline runs on without gaps. Corners go where two sides
// of the cell meet. The node is scaled from its 128-point art to the cell size.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"

class CellBorder : public engine::Node {
public:
    struct Part {
        std::string image;  // frame name
        engine::Vec2 position;
        engine::Vec2 scale;
    };

    static CellBorder* create();
    // mask: the cell's sides on the outline; rightMask / belowMask: those of the right
    // and lower neighbours (0 at the board's edges).
    bool initWithInfo(int mask, bool outer, int rightMask, int belowMask,
                      const engine::Size& cellSize);
    // The images placed, in order (what a reader would see).
    const std::vector<Part>& getParts() const { return parts; }

    // The parts for a mask, without building nodes.
    static std::vector<Part> layout(int mask, bool outer, int rightMask, int belowMask);

private:
    std::vector<Part> parts;
};
