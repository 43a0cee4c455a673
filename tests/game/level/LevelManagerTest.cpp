/*
 * Runs LevelManager against small packs written to a temporary directory. The FileUtils search
 * path is set before the first LevelManager::getInstance, so the manager finds the test's own
 * levels.txt, or finds none. Both are process-wide singletons, so each test destroys them at its
 * end and the next one starts with a new manager and its own path.
 */
#include "game/level/LevelManager.h"

#include <gtest/gtest.h>

#include "LevelBuilder.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "support/TempDir.h"

using pro::LevelManager;

namespace {

// Gives each entry its own move count, so a test can tell from moveCount which level it received:
// {11, 22, 33} makes level 2 the one with 22 moves.
std::string packOfMoves(std::initializer_list<int> moves) {
    std::vector<std::string> entries;
    for (int m : moves) {
        LevelBuilder b;
        b.movecount = m;
        entries.push_back(b.json());
    }
    return LevelBuilder::pack(entries);
}

}  // namespace

TEST(LevelManager, CurrentLevelIsResetForTheSameNumberAndReplacedForAnother) {
    TempDir dir;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->writeStringToFile(packOfMoves({11, 22, 33}), dir.path() + "levels.txt"));
    files->setSearchPaths({dir.path()});

    LevelManager* m = LevelManager::getInstance();
    EXPECT_EQ(LevelManager::getInstance(), m);
    ASSERT_EQ(m->getLevelCount(), 3);
    EXPECT_EQ(m->getCurrentLevel(), nullptr);
    EXPECT_EQ(m->getLevel(-1), nullptr);
    EXPECT_EQ(m->getLevel(3), nullptr);
    // getLevel takes an index from 0 and hands the level to the caller, while level numbers start
    // at 1: index 2 is level 3 with 33 moves.
    std::unique_ptr<Level> own(m->getLevel(2));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->number, 3);
    EXPECT_EQ(own->moveCount, 33);

    EXPECT_FALSE(m->gotoNextLevel()) << "no current level yet";
    ASSERT_TRUE(m->setCurrentLevel(2));
    Level* second = m->getCurrentLevel();
    EXPECT_EQ(second->moveCount, 22);
    // Spoils the running level with 500 points and 21 moves left, so the restart below has
    // something to undo. Passing its own workTargets leaves the targets as they are.
    second->follow(500, second->remainMove - 1, second->workTargets);
    ASSERT_TRUE(m->setCurrentLevel(2));
    EXPECT_EQ(m->getCurrentLevel(), second) << "the same number reuses the level";
    EXPECT_EQ(second->score, 0);
    EXPECT_EQ(second->remainMove, 22);

    ASSERT_TRUE(m->gotoNextLevel());
    EXPECT_EQ(m->getCurrentLevel()->number, 3);
    EXPECT_FALSE(m->gotoNextLevel()) << "the pack ends at level 3";
    EXPECT_EQ(m->getCurrentLevel()->number, 3);

    EXPECT_FALSE(m->setCurrentLevel(4));
    EXPECT_EQ(m->getCurrentLevel(), nullptr) << "a failed start leaves no current level";
    EXPECT_FALSE(m->setCurrentLevel(0));

    LevelManager::destroyInstance();
    EXPECT_NE(LevelManager::getInstance(), nullptr) << "a new manager after destruction";
    LevelManager::destroyInstance();
    engine::FileUtils::destroyInstance();
}

TEST(LevelManager, MissingPackGivesNoLevelsAndOneLine) {
    TempDir dir;
    engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
    // The capture has to be open before the manager is created, or a line logged during loading
    // would be missed.
    engine::LogCapture log;
    LevelManager* m = LevelManager::getInstance();
    EXPECT_EQ(m->getLevelCount(), 0);
    EXPECT_FALSE(m->setCurrentLevel(1));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("levels.txt")) << log.lines()[0].message;
    LevelManager::destroyInstance();
    engine::FileUtils::destroyInstance();
}
