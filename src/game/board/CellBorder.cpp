/*
 * Turns masks of outlined sides into a list of placed edge and corner images, then builds one
 * sprite per entry. The layout step is pure arithmetic on 128-point art with the cell's centre as
 * origin and y pointing up. initWithInfo stores that list, adds the sprites in the same order and
 * scales the whole node to the real cell size.
 */
#include "game/board/CellBorder.h"

#include "game/board/ArtLoader.h"
#include "game/foundation/Direction.h"

CellBorder* CellBorder::create() {
    return engine::createAutoreleased<CellBorder>();
}

std::vector<CellBorder::Part> CellBorder::layout(int mask, bool outer, int rightMask,
                                                 int belowMask) {
    // Half of the 128-point cell is 64, so outer edges lie 4 points outside the cell and inner
    // edges 4 points inside. Corners sit 8 points nearer the centre than the edges on both axes.
    const float c = outer ? 68.0f : 60.0f;
    const float b = outer ? 60.0f : 52.0f;
    const float stretch = outer ? 3.0f : 2.5f;
    const std::string prefix = "images/board/board_edge_";
    const bool top = hasSide(mask, Direction::Up);
    const bool left = hasSide(mask, Direction::Left);
    const bool bottom = hasSide(mask, Direction::Down);
    const bool right = hasSide(mask, Direction::Right);
    const engine::Vec2 alongX(stretch, 1.0f), alongY(1.0f, stretch), one(1.0f, 1.0f);

    std::vector<Part> out;
    if (top) {
        out.push_back({prefix + "top.png", {0.0f, c}, alongX});
        // For an outer cell with top and left set and a right neighbour that also has top, the
        // list is top at (0, 68), top again at (68, 68), left at (-68, 0) and topleft at (-60,
        // 60).
        if (hasSide(rightMask, Direction::Up))
            out.push_back({prefix + "top.png", {c, c}, alongX});
    }
    if (bottom) {
        out.push_back({prefix + "bottom.png", {0.0f, -c}, alongX});
        if (hasSide(rightMask, Direction::Down))
            out.push_back({prefix + "bottom.png", {c, -c}, alongX});
    }
    if (left) {
        out.push_back({prefix + "left.png", {-c, 0.0f}, alongY});
        if (hasSide(belowMask, Direction::Left))
            out.push_back({prefix + "left.png", {-c, -c}, alongY});
    }
    if (right) {
        out.push_back({prefix + "right.png", {c, 0.0f}, alongY});
        if (hasSide(belowMask, Direction::Right))
            out.push_back({prefix + "right.png", {c, -c}, alongY});
    }
    if (top && left)
        out.push_back({prefix + "topleft.png", {-b, b}, one});
    if (left && bottom)
        out.push_back({prefix + "bottomleft.png", {-b, -b}, one});
    if (bottom && right)
        out.push_back({prefix + "bottomright.png", {b, -b}, one});
    if (top && right)
        out.push_back({prefix + "topright.png", {b, b}, one});
    return out;
}

bool CellBorder::initWithInfo(int mask, bool outer, int rightMask, int belowMask,
                              const engine::Size& cellSize) {
    parts = layout(mask, outer, rightMask, belowMask);
    for (const Part& part : parts) {
        engine::Node* sprite = ArtLoader::createSprite(part.image);
        sprite->setPosition(part.position);
        sprite->setScale(part.scale.x, part.scale.y);
        addChild(sprite);
    }
    // A 64-point cell gives a scale of 0.5, which brings an outer edge from 68 to 34 points off
    // centre.
    setScale(cellSize.width / 128.0f, cellSize.height / 128.0f);
    return true;
}
