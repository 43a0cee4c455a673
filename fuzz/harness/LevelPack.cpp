// Level pack: the bytes are the whole "levels.txt"; every level that loads is built, copied
// and played through the calls the board makes on a level.
#include <memory>

#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"
#include "game/level/Level.h"
#include "game/level/LevelManager.h"

namespace fuzz {

namespace {

// Cuts the work on packs with very many levels; the loader treats every entry alike.
constexpr int kMaxLevelsTouched = 64;

void playLevel(Level& level) {
    std::unique_ptr<Level::ConveyerPaths> paths(level.getConveyerList());
    for (int i = 0; i < paths->size(); ++i) {
        const Level::ConveyerPath& path = (*paths)[i];
        for (int j = 0; j < path.size(); ++j) {
            const CellInfo& cell = level.cellAt(path[j]);
            Level::getNextCellPos(cell);
            Level::getPrevCellPos(cell);
        }
    }
    for (int r = 0; r < level.rows && r < Level::kMaxRows; ++r) {
        for (int c = 0; c < level.cols && c < Level::kMaxCols; ++c) {
            const CellInfo& cell = level.cells[r][c];
            pieceKindOfCode(cell.pieceCode, level.getRandomColor());
        }
    }
    for (const pro::IntVec2& p : relicStarts(level))
        relicReachesExit(level, p);
    relicExits(level);
    mossRoom(level);
    countdownsAtOnce(level);
    fewestCountdownMoves(level);
    for (int t = 0; t < level.targetCount; ++t) {
        CandyKind k{CandyType::PrimaryGem, CandyColor(1 + t), 0};
        level.reserveTarget(k);
    }
    CandyKind fresh = level.generateNewCandy(false, CandyColor::None, CandyColor::None);
    level.onGenerateNewCandy(fresh);
    level.onInitCandySpawn(fresh);
    level.generateNewColor(CandyColor(1), CandyColor(2));
    LevelTarget met[Level::kMaxTargets] = {};
    level.follow(level.scores[2], level.remainMove - 1, met);
    level.getStar();
    level.isSuccess();
    level.fillAllcolor();
    level.resetfillcolor();
    level.reset();
}

}  // namespace

void fuzzLevelPack(const std::uint8_t* data, std::size_t size) {
    prepareEnvironment();
    // A fresh manager per run: a parsed document's memory pool only grows while it is reused,
    // and the game parses its pack once per run.
    pro::LevelManager* manager = pro::LevelManager::getInstance();
    struct Drop {
        ~Drop() { pro::LevelManager::destroyInstance(); }
    } drop;
    if (!manager->loadFromText(asText(data, size), "fuzz levels.txt"))
        return;
    const int count = manager->getLevelCount();
    for (int i = 0; i < count && i < kMaxLevelsTouched; ++i) {
        std::unique_ptr<Level> level(manager->getLevel(i));
        if (level)
            playLevel(*level);
    }
    // The map's way through the pack: current level, restart, next.
    if (manager->setCurrentLevel(1)) {
        manager->setCurrentLevel(1);
        for (int i = 0; i < 3 && manager->gotoNextLevel(); ++i) {
        }
    }
    manager->setCurrentLevel(-1);  // drops the current level
    manager->getLevel(count);
}

}  // namespace fuzz
