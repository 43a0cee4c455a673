/*
 * Draws the edge of one block cell as child sprites or, for a block the player drags, as one
 * looping cloud. initWithInfo turns the side mask and four diagonal flags into parts through
 * layout, builds a sprite for each and scales the node to the cell. Part positions count 256 units
 * to a cell from its centre. initWithInfo must run before the node enters the scene, since onEnter
 * reads the type and cloud body it sets.
 */
#include "game/board/BlockBorder.h"

#include "game/board/ArtLoader.h"
#include "game/foundation/Direction.h"
#include "game/foundation/Math.h"

namespace {
const char* const kManualLayout = "elems/block_manual_bg.csb";
}

BlockBorder* BlockBorder::create() {
    return engine::createAutoreleased<BlockBorder>();
}

// A side set in the mask is an edge of the block; a clear one means the block goes on there. An
// automatic cell with all four sides set gives nine parts: the centre, four edges and four
// corners. A manual block gets an empty list.
std::vector<BlockBorder::Part> BlockBorder::layout(BlockType type, int mask, bool upLeft,
                                                   bool lowerLeft, bool lowerRight, bool upRight) {
    const bool top = hasSide(mask, Direction::Up);
    const bool left = hasSide(mask, Direction::Left);
    const bool bottom = hasSide(mask, Direction::Down);
    const bool right = hasSide(mask, Direction::Right);
    std::vector<Part> out;
    auto add = [&out](const char* image, float x, float y, float rotation = 0.0f,
                      engine::Vec2 scale = {1.0f, 1.0f}) {
        out.push_back({image, {x, y}, rotation, scale});
    };

    if (type == BlockType::Blackhole) {
        // Each edge image is stretched four times along its side, and a corner is added only where
        // two set sides meet: Up and Left together give three parts.
        if (top)
            add("blackhole_edge_top.png", 0, 120, 0, {4, 1});
        if (bottom)
            add("blackhole_edge_bottom.png", 0, -120, 0, {4, 1});
        if (left)
            add("blackhole_edge_left.png", -120, 0, 0, {1, 4});
        if (right)
            add("blackhole_edge_right.png", 120, 0, 0, {1, 4});
        if (top && left)
            add("blackhole_edge_bottomright_inverted.png", -72, 72);
        if (left && bottom)
            add("blackhole_edge_topright_inverted.png", -72, -72);
        if (bottom && right)
            add("blackhole_edge_topleft_inverted.png", 72, -72);
        if (top && right)
            add("blackhole_edge_bottomleft_inverted.png", 72, 72);
        return out;
    }
    if (type != BlockType::Auto)
        return out;

    add("autob_center.png", 0, 0);
    if (top) {
        add("autob_right.png", 0, 96, -90);
        if (left)
            add("autob_lb.png", -96, 96, 90);
        // With the right side open the top edge runs on over the seam, unless the upper right cell
        // is in the block too: then the next cell is open at its top and draws a concave corner
        // there.
        if (right)
            add("autob_lb.png", 96, 96, 180);
        else if (!upRight)
            add("autob_right.png", 128, 96, -90);
    } else {
        add("autob_center.png", 0, 128);
        if (!left && !upLeft)
            add("autob_lt_concave.png", -128, 128);
        if (!right && !upRight)
            add("autob_lt_concave.png", 128, 128, 90);
    }
    if (bottom) {
        add("autob_right.png", 0, -96, 90);
        if (left)
            add("autob_lb.png", -96, -96);
        if (right)
            add("autob_lb.png", 96, -96, -90);
        else if (!lowerRight)
            add("autob_right.png", 128, -96, 90);
    } else {
        if (!left && !lowerLeft)
            add("autob_lt_concave.png", -128, -128, -90);
        if (!right && !lowerRight)
            add("autob_lt_concave.png", 128, -128, -180);
    }
    // Horizontal edges are continued only to the right and vertical ones only downwards, so two
    // neighbours do not both draw the same seam.
    if (left) {
        add("autob_right.png", -96, 0, 180);
        if (!bottom && !lowerLeft)
            add("autob_right.png", -96, -128, 180);
    } else {
        add("autob_center.png", -128, 0);
        if (!top && upLeft)
            add("autob_center.png", -128, 128);
    }
    if (right) {
        add("autob_right.png", 96, 0);
        if (!bottom && !lowerRight)
            add("autob_right.png", 96, -128);
    }
    return out;
}

bool BlockBorder::initWithInfo(BlockType t, const engine::Size& cellSize, int mask, bool upLeft,
                               bool lowerLeft, bool lowerRight, bool upRight) {
    type = t;
    if (type == BlockType::Manual) {
        manualBody = ArtLoader::loadLayoutChild(kManualLayout, "body");
        addChild(manualBody);
        engine::Size size = manualBody->getContentSize();
        float sx = size.width > 0.0f ? cellSize.width / size.width : 1.0f;
        float sy = size.height > 0.0f ? cellSize.height / size.height : 1.0f;
        setScale(sx * 1.38f, sy * 1.38f);
        return true;
    }
    parts = layout(type, mask, upLeft, lowerLeft, lowerRight, upRight);
    for (const Part& part : parts) {
        engine::Node* sprite = ArtLoader::createSprite("images/board/" + part.image);
        sprite->setPosition(part.position);
        sprite->setRotation(part.rotation);
        sprite->setScale(part.scale.x, part.scale.y);
        addChild(sprite);
    }
    // In a 78 point cell an automatic edge at 96 lands 96 × 78 / 256 × 1.11, about 32 points, from
    // the centre.
    float f = type == BlockType::Auto ? 1.11f : 1.0f;
    setScale(cellSize.width / 256.0f * f, cellSize.height / 256.0f * f);
    return true;
}

void BlockBorder::onEnter() {
    engine::Node::onEnter();
    if (type != BlockType::Manual || !manualBody)
        return;
    // The cloud pulses from a random frame, drawn each time it enters the scene.
    int frame = pro::Math::presentation().range(0, ArtLoader::timelineDuration(kManualLayout));
    // The border stands where the layout's root stood, so the timeline's tracks
    // ("body/puff") find their nodes from it.
    ArtLoader::playTimeline(this, kManualLayout, "", true, nullptr, frame);
}
