// Every board of the pack, with its outline, lies inside the screen and between the
// in-level screen's top bar and booster ribbon, as the in-level screen places it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "engine/render/Sprite.h"
#include "game/board/Board.h"
#include "game/bot/ScenePlayoutDriver.h"
#include "game/level/LevelManager.h"

namespace {

struct Bounds {
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
};

// The union of the screen rectangles of every sprite under `node`.
void addSprites(engine::Node* node, Bounds& b) {
    if (!node->isVisible())
        return;
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        const engine::Size s = sprite->getContentSize();
        for (engine::Vec2 corner : {engine::Vec2(0, 0), engine::Vec2(s.width, s.height)}) {
            const engine::Vec2 p = sprite->convertToWorldSpace(corner);
            b.left = std::min(b.left, p.x), b.right = std::max(b.right, p.x);
            b.bottom = std::min(b.bottom, p.y), b.top = std::max(b.top, p.y);
        }
    }
    for (engine::Node* child : node->getChildren())
        addSprites(child, b);
}

}  // namespace

TEST(BoardBounds, EveryBoardOfThePackFitsTheScreenWithItsOutline) {
    engine::FileUtils::getInstance()->setSearchPaths(
        {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
    ScenePlayoutDriver driver;
    const int levels = pro::LevelManager::getInstance()->getLevelCount();
    ASSERT_GT(levels, 0);
    std::ostringstream faults;
    for (int level = 1; level <= levels; ++level) {
        std::string error;
        ASSERT_TRUE(driver.startLevel(level, 1, &error)) << error;
        Board* board = driver.board();
        ASSERT_TRUE(board);
        Bounds b;
        addSprites(board->getLayer(BoardLayer::Tiles), b);
        addSprites(board->getLayer(BoardLayer::CellBorders), b);
        // The top bar ends at 1060 and the booster ribbon at 170 (design points).
        if (b.left < 0.0f || b.right > 720.0f || b.bottom < 170.0f || b.top > 1060.0f)
            faults << "level " << level << ": x " << b.left << " to " << b.right << ", y "
                   << b.bottom << " to " << b.top << "\n";
    }
    EXPECT_EQ(faults.str(), "");
}
