// The opening of every level of the pack: before the player's first move the board only
// settles. Nothing scores, no target moves and no special gem appears, whatever the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/bot/BoardPlayoutDriver.h"
#include "game/level/Level.h"
#include "game/level/LevelManager.h"

namespace {

// Sky, flame and star gems and hypercubes: the pieces a match makes.
int specialCount(const Board& board) {
    int n = 0;
    for (int r = 0; r < board.rows; ++r)
        for (int c = 0; c < board.cols; ++c)
            if (const CandySprite* p = board.pieces[r][c]) {
                const CandyType t = p->kind.type;
                n += t == CandyType::SkyGem || t == CandyType::FlameGem ||
                     t == CandyType::StarGem || t == CandyType::Hypercube;
            }
    return n;
}

// Whether the pieces whose colour the level fixes line up three in a row by themselves.
bool fixedPiecesLineUp(const Level& level) {
    auto color = [&](int r, int c) {
        if (r >= level.rows || c >= level.cols || level.cells[r][c].isBlank)
            return CandyColor::None;
        return pieceKindOfCode(level.cells[r][c].pieceCode, CandyColor::None).color;
    };
    for (int r = 0; r < level.rows; ++r)
        for (int c = 0; c < level.cols; ++c) {
            const CandyColor k = color(r, c);
            if (k != CandyColor::None && ((color(r, c + 1) == k && color(r, c + 2) == k) ||
                                          (color(r + 1, c) == k && color(r + 2, c) == k)))
                return true;
        }
    return false;
}

// Levels of the pack that place lines of sky gems of one fixed colour: they would match at
// once by the level's own design, whatever the fill does. The level generator no longer
// makes them (it leaves out a sky gem that would complete a line), so the list is empty; a
// level named here is only checked to be what the list says.
const std::set<int> kFixedMatchLevels = {};

}  // namespace

TEST(LevelOpening, NothingScoresAndNoSpecialAppearsBeforeTheFirstMove) {
    engine::FileUtils::getInstance()->setSearchPaths(
        {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
    BoardPlayoutDriver driver;
    const int levels = pro::LevelManager::getInstance()->getLevelCount();
    ASSERT_GT(levels, 0);
    std::ostringstream faults;
    int faultCount = 0;
    for (int level = 1; level <= levels; ++level) {
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            std::string error;
            ASSERT_TRUE(driver.startLevel(level, seed, &error)) << error;
            const Board& board = *driver.board();
            const Level& play = *board.level;
            if (kFixedMatchLevels.count(level)) {
                EXPECT_TRUE(fixedPiecesLineUp(play)) << "level " << level << " is clean now";
                break;
            }
            LevelTarget targets[Level::kMaxTargets];
            std::copy(std::begin(play.workTargets), std::end(play.workTargets), targets);
            const int specials = specialCount(board);
            for (int frames = 0; frames < 600 && !driver.isReadyForInput(); ++frames)
                driver.stepFrame();
            std::string what;
            if (!driver.isReadyForInput())
                what += " never took input;";
            if (play.score != 0)
                what += " scored " + std::to_string(play.score) + ";";
            for (int t = 0; t < Level::kMaxTargets; ++t)
                if (!(play.workTargets[t] == targets[t]))
                    what += " target " + std::to_string(t + 1) + " went from " +
                            std::to_string(targets[t].remaining) + " to " +
                            std::to_string(play.workTargets[t].remaining) + ";";
            if (specialCount(board) != specials)
                what += " a special gem appeared;";
            if (!what.empty() && ++faultCount <= 20)
                faults << "level " << level << " seed " << seed << ":" << what << "\n";
        }
    }
    EXPECT_EQ(faultCount, 0) << faults.str();
}
